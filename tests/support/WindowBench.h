#pragma once
// A window under test on a recording link: English texts, the program font at size 9, a sandboxed settings store
// and the program state restored afterwards, recorded boxes, log lines and requests, and an owner standing in for
// the main window. A fixture deletes its window in its own destructor, before this bench goes.
#include "frame/widgets/LocaleFont.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/widgets/OneInstanceWindow.h"
#include "frame/core/ProgramState.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingLogSink.h"
#include "support/RecordingRequester.h"
#include "support/SettingsSandbox.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace qmtest {

class WindowBench : public ::testing::Test {
protected:
    WindowBench() {
        qm::app::CurrentLanguage = QStringLiteral("EN");
        qm::app::AppFont.Size = 9;
        qm::setMainWindow(&main_);
        qm::setWindowRequester(&link);
    }
    ~WindowBench() override {
        qm::app::AppFont = font_;
        qm::setMainWindow(nullptr);
        qm::setWindowRequester(nullptr);
    }

    const ProgramStateGuard state_;
    const qm::FontInfo font_ = qm::app::AppFont;
    const SettingsSandbox settings_;
    RecordingDialogs dialogs;
    RecordingLogSink log;
    RecordingRequester link;
    QWidget main_;
};

}  // namespace qmtest
