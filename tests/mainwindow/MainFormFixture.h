#pragma once
// A main window in a clean world: temporary program folder with a language file, empty settings, a data folder of
// its own, message boxes answered by a recorder, and service hooks that record what the load asks of them.
#include "mainwindow/MainWindow.h"
#include "mainwindow/Services.h"

#include "frame/core/DialogPresenter.h"
#include "frame/core/Paths.h"
#include "frame/core/ProgramState.h"
#include "frame/core/Settings.h"
#include "platform/PortCatalog.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingDialogs.h"
#include "support/SettingsSandbox.h"
#include "support/TempProgramDir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>

#include <memory>

namespace qmtest {

// The texts the main window's tests read; ids not listed show the "Lng Text" marker.
QStringList mainWindowTexts();

class MainFormTest : public ::testing::Test {
protected:
    MainFormTest();
    ~MainFormTest() override;

    // A new window (not yet loaded) with the given command line.
    qm::QuillmarMainForm& makeForm(const QString& commandLine = {});
    qm::QuillmarMainForm& loadForm(const QString& commandLine = {});

    QAction* item(const QString& name) const { return form->menuItem(name); }
    // Items without a command stay disabled; these get one that does nothing, so their state logic shows.
    void giveStandInCommands(const QStringList& names) const;
    // The English language file of the temporary program folder, with these texts.
    void writeTexts(const QStringList& lines) const;
    QStringList startupLogLines() const;
    QStringList logFiles() const;

    ProgramStateGuard state_;
    SettingsSandbox settings_;
    TempProgramDir program_;
    QTemporaryDir data_;
    QByteArray previousData_;
    RecordingDialogs dialogs;
    QStringList calls;
    int programEnds = 0;
    std::unique_ptr<qm::QuillmarMainForm> form;
};

}  // namespace qmtest
