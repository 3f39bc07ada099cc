#pragma once
// The emulator windows on the window bench: every frame sent is recorded as hex text. Mouse and key helpers drive
// the real controls.
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "link/LinkState.h"

#include "support/WindowBench.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

namespace qmtest {

// The frame of sender, receiver and data (hex) in I/K form, checksum added.
inline QString ikFrame(const QString& hex) {
    const QByteArray bytes = qm::HexToBytes(hex);
    return qm::BytesToHex(qm::buildSerialPacket(quint8(bytes.at(0)), quint8(bytes.at(1)), bytes.mid(2), qm::app::ProtocolIK));
}

class EmulatorTest : public WindowBench {
protected:
    EmulatorTest() { qm::app::BusProtocol = qm::app::ProtocolIK; }

    QStringList sent() const {
        QStringList l;
        for (const QByteArray& f : link.sent) l.append(qm::BytesToHex(f));
        return l;
    }
    QStringList takeSent() {
        const QStringList l = sent();
        link.sent.clear();
        link.sentByScriptFlags.clear();
        return l;
    }

    static void mouseDown(QWidget* w, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(w, b); }
    static void mouseUp(QWidget* w, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(w, b); }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Space on a control: the keyboard's click.
    static void spaceKey(QWidget* w) {
        QTest::keyPress(w, Qt::Key_Space);
        QTest::keyRelease(w, Qt::Key_Space);
    }
    static void key(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers mods, bool autoRepeat = false) {
        QKeyEvent e(type, key, mods, QString(), autoRepeat);
        QApplication::sendEvent(target, &e);
    }
};

}  // namespace qmtest
