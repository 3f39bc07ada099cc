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
#include <optional>

namespace qmtest {

// The texts the main window's tests read; ids not listed show the "Lng Text" marker.
QStringList mainWindowTexts();

// What the main window asks of the subsystems it starts, recording, installed while it lives, with no
// diagnostics jobs until a test installs them; what was in force before is put back at its end. The update
// check, the script load event, the live-data session and the program's end are noted in `calls` (the end
// counted in `programEnds`) and go no further; the rest is real unless a switch below says otherwise.
class RecordingMainServices : public qm::MainServices, public qm::LiveDataOpener {
public:
    RecordingMainServices();
    ~RecordingMainServices() override;
    RecordingMainServices(const RecordingMainServices&) = delete;
    RecordingMainServices& operator=(const RecordingMainServices&) = delete;

    void checkForUpdatesIfDue(qm::QuillmarMainForm& form) override;
    void loadStartupScript(qm::QuillmarMainForm& form) override;
    int scriptEventCount(qm::QuillmarMainForm& form) override;
    void setScriptingState(qm::QuillmarMainForm& form, bool turnedOn) override;
    void executeOnEvent(qm::QuillmarMainForm& form, qint16 kind) override;
    void readBinFile(qm::QuillmarMainForm& form, const QString& binFilename) override;
    void readLogFile(qm::QuillmarMainForm& form, const QString& logFilename, qint16 mode,
                     const QString& outputFilename) override;
    void endProgram(qm::QuillmarMainForm& form) override;
    void newLiveDataSession(qm::QuillmarMainForm& form) override;

    QStringList calls;
    int programEnds = 0;
    // Set: the loaded script has this many events, and the scripting switch is played on the menu alone.
    std::optional<int> scriptEvents;
    // Not 0: the start-up script's load raises this error.
    qint32 startupScriptError = 0;
    // The capture replay and the log export are noted in `calls` instead of run.
    bool recordFileJobs = false;

private:
    qm::MainServices* previousServices_;
    qm::LiveDataOpener* previousOpener_;
    qm::DiagnosticsJobs* previousJobs_;
};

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
    RecordingMainServices services;
    QStringList& calls = services.calls;
    int& programEnds = services.programEnds;
    std::unique_ptr<qm::QuillmarMainForm> form;
};

}  // namespace qmtest
