#pragma once
// The telephone window under test: English texts, a sandboxed settings store, recorded boxes, log lines and
// requests, and an owner standing in for the main window.
#include "coding/tel/TelWindow.h"

#include "frame/ByteText.h"
#include "frame/LocaleFont.h"
#include "frame/MainWindowHost.h"
#include "frame/OneInstanceWindow.h"
#include "frame/ProgramState.h"
#include "frame/ProgressLogWindow.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingLogSink.h"
#include "support/RecordingRequester.h"
#include "support/SettingsSandbox.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qmtest {

inline QByteArray hex(const char* text) { return qm::HexToBytes(QString::fromLatin1(text)); }

class TelWindowTest : public ::testing::Test {
protected:
    TelWindowTest() {
        qm::app::CurrentLanguage = QStringLiteral("EN");
        qm::setMainWindow(&main_);
        qm::setWindowRequester(&link);
        link.simulating = true;  // canned identities answer; a test of a real bus switches it off
        dialogs.questionsAnswerNo = true;  // no error report
    }
    ~TelWindowTest() override {
        delete qm::TelWindow::loaded();
        if (qm::ProgressLogWindow* p = qm::ProgressLogWindow::loaded()) delete p;
        qm::setMainWindow(nullptr);
        qm::setWindowRequester(nullptr);
    }
    qm::TelWindow& window() { return *qm::TelWindow::instance(); }

    // The data of every request sent, in order.
    std::vector<QByteArray> sentData() const {
        std::vector<QByteArray> out;
        for (const qm::BusRequest& r : link.requests) out.push_back(r.data);
        return out;
    }
    // True when any request wrote to the unit (09, 1C, 41).
    bool wroteAnything() const {
        for (const qm::BusRequest& r : link.requests) {
            const quint8 command = r.data.isEmpty() ? 0 : quint8(r.data[0]);
            if (command == 0x09 || command == 0x1C || command == 0x41) return true;
        }
        return false;
    }
    QStringList boxTexts() const {
        QStringList texts;
        for (const auto& m : dialogs.messages) texts.append(m.text);
        return texts;
    }

    const ProgramStateGuard state_;
    const SettingsSandbox settings_;
    RecordingDialogs dialogs;
    RecordingLogSink log;
    RecordingRequester link;
    QWidget main_;
};

}  // namespace qmtest
