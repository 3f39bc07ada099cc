#pragma once
// The message editor on a recording link: frames sent, pauses and decoded frames recorded, boxes and input
// boxes answered, a host standing in for the main window, and the settings in a sandbox.
#include "scripting/MsgEditorWindow.h"

#include "bus/BusOptions.h"
#include "frame/OneInstanceWindow.h"
#include "frame/ProgramState.h"
#include "link/LinkState.h"

#include "support/FakeWindowHost.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingLogSink.h"
#include "support/RecordingRequester.h"
#include "support/SettingsSandbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

namespace qmtest {

class MsgEditorTest : public ::testing::Test {
protected:
    MsgEditorTest() {
        qm::app::CurrentLanguage = QStringLiteral("EN");
        qm::app::BusProtocol = qm::app::ProtocolIK;
        qm::app::DebugMode = qm::app::VerboseDebugMode = false;
        qm::setWindowRequester(&link);
    }
    ~MsgEditorTest() override {
        delete qm::MsgEditorWindow::loaded();
        qm::setWindowRequester(nullptr);
    }

    qm::MsgEditorWindow& editor() { return *qm::MsgEditorWindow::instance(); }

    // A key pressed while `target` has the focus: the window sees it first, then the control.
    static void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &e);
    }

    static QStringList hexList(const QList<QByteArray>& frames) {
        QStringList l;
        for (const QByteArray& f : frames) l.append(QString::fromLatin1(f.toHex(' ').toUpper()));
        return l;
    }

    const ProgramStateGuard state_;
    const SettingsSandbox settings_;
    RecordingLogSink log;
    RecordingDialogs dialogs;
    FakeWindowHost host;
    RecordingRequester link;
    QList<QByteArray>& shown = link.frames.shown;  // the frames Decode shows
};

}  // namespace qmtest
