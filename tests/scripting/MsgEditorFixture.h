#pragma once
// The message editor on the window bench: frames sent, pauses and decoded frames recorded, boxes and input boxes
// answered, and the viewer's host standing in.
#include "scripting/MsgEditorWindow.h"

#include "bus/BusOptions.h"
#include "link/LinkState.h"

#include "support/FakeWindowHost.h"
#include "support/WindowBench.h"

#include <QApplication>
#include <QKeyEvent>

namespace qmtest {

class MsgEditorTest : public WindowBench {
protected:
    MsgEditorTest() {
        qm::app::BusProtocol = qm::app::ProtocolIK;
        qm::app::DebugMode = qm::app::VerboseDebugMode = false;
    }
    ~MsgEditorTest() override { delete qm::MsgEditorWindow::loaded(); }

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

    FakeWindowHost host;
    QList<QByteArray>& shown = link.frames.shown;  // the frames Decode shows
};

}  // namespace qmtest
