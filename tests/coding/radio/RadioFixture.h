#pragma once
// The radio and TV windows on the window bench, with the viewer's host standing in and no error report.
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "support/FakeWindowHost.h"
#include "support/Frames.h"
#include "support/WindowBench.h"

#include <QCoreApplication>

namespace qmtest {

inline QString T(int id, int part = 1) { return qm::LoadResString(QStringLiteral("EN"), id, part); }

class RadioWindowTest : public WindowBench {
protected:
    RadioWindowTest() { dialogs.questionsAnswerNo = true; }
    // The frame a request goes out as.
    static QString frameOf(const qm::BusRequest& r) {
        return qm::BytesToHex(qm::buildSerialPacket(r.sender, r.receiver, r.data, 1));
    }
    QStringList sentFrames() const {
        QStringList frames;
        for (const qm::BusRequest& r : link.requests) frames.append(frameOf(r));
        return frames;
    }
    QStringList logged(const QString& start) const { return log.lines.filter(start); }

    FakeWindowHost host;
};

}  // namespace qmtest
