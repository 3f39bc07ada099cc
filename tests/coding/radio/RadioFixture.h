#pragma once
// The radio windows under test: English texts, a sandboxed settings store, recorded boxes, log lines and
// requests, and an owner standing in for the main window.
#include "bus/Frame.h"
#include "frame/ByteText.h"
#include "frame/Language.h"
#include "frame/MainWindowHost.h"
#include "frame/OneInstanceWindow.h"
#include "frame/ProgramState.h"
#include "support/FakeWindowHost.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingLogSink.h"
#include "support/RecordingRequester.h"
#include "support/SettingsSandbox.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>

namespace qmtest {

inline QString T(int id, int part = 1) { return qm::LoadResString(QStringLiteral("EN"), id, part); }

// Runs a hook before answering each request.
class HookRequester : public RecordingRequester {
public:
    QByteArray request(const qm::BusRequest& r) override {
        if (onRequest) onRequest(r);
        return RecordingRequester::request(r);
    }
    std::function<void(const qm::BusRequest&)> onRequest;
};

class RadioWindowTest : public ::testing::Test {
protected:
    RadioWindowTest() {
        qm::app::CurrentLanguage = QStringLiteral("EN");
        qm::setMainWindow(&main_);
        qm::setWindowRequester(&link);
        dialogs.questionsAnswerNo = true;
    }
    ~RadioWindowTest() override {
        qm::setMainWindow(nullptr);
        qm::setWindowRequester(nullptr);
    }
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

    const ProgramStateGuard state_;
    const SettingsSandbox settings_;
    RecordingDialogs dialogs;
    RecordingLogSink log;
    HookRequester link;
    FakeWindowHost host;
    QWidget main_;
};

}  // namespace qmtest
