#pragma once
// The telephone window under test on the window bench, canned identities answering.
#include "coding/tel/TelWindow.h"

#include "frame/core/ByteText.h"
#include "frame/widgets/ProgressLogWindow.h"
#include "support/WindowBench.h"
#include "support/Frames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qmtest {

class TelWindowTest : public WindowBench {
protected:
    TelWindowTest() {
        link.simulating = true;  // canned identities answer; a test of a real bus switches it off
        dialogs.questionsAnswerNo = true;  // no error report
    }
    ~TelWindowTest() override {
        delete qm::TelWindow::loaded();
        if (qm::ProgressLogWindow* p = qm::ProgressLogWindow::loaded()) delete p;
    }
    qm::TelWindow& window() { return *qm::TelWindow::instance(); }

    // The data of every request sent, in order.
    std::vector<QByteArray> sentData() const {
        std::vector<QByteArray> out;
        for (const qm::BusRequest& r : link.requests) out.push_back(r.data);
        return out;
    }
    // The data of every request that wrote to the unit (09, 1C, 41), in order.
    std::vector<QByteArray> writes() const {
        std::vector<QByteArray> out;
        for (const qm::BusRequest& r : link.requests) {
            const quint8 command = r.data.isEmpty() ? 0 : quint8(r.data[0]);
            if (command == 0x09 || command == 0x1C || command == 0x41) out.push_back(r.data);
        }
        return out;
    }
    bool wroteAnything() const { return !writes().empty(); }
    QStringList boxTexts() const {
        QStringList texts;
        for (const auto& m : dialogs.messages) texts.append(m.text);
        return texts;
    }
};

}  // namespace qmtest
