#pragma once
// The navigation coding window under test: English texts, a sandboxed settings store, recorded boxes, log lines
// and requests, and an owner standing in for the main window.
#include "coding/nav/NavCodingWindow.h"

#include "frame/ByteText.h"
#include "frame/LocaleFont.h"
#include "frame/MainWindowHost.h"
#include "frame/OneInstanceWindow.h"
#include "frame/ProgramState.h"
#include "frame/ProgressBarWindow.h"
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
#include <QRadioButton>

namespace qmtest {

inline QByteArray hex(const char* text) { return qm::HexToBytes(QString::fromLatin1(text)); }

class NavWindowTest : public ::testing::Test {
protected:
    NavWindowTest() {
        qm::app::CurrentLanguage = QStringLiteral("EN");
        qm::app::AppFont.Size = 9;
        qm::setMainWindow(&main_);
        qm::setWindowRequester(&link);
    }
    ~NavWindowTest() override {
        delete qm::NavCodingWindow::loaded();
        if (qm::ProgressBarWindow* p = qm::ProgressBarWindow::loaded()) delete p;
        delete qm::ProgressLogWindow::loaded();
        qm::app::AppFont = font_;
        qm::setMainWindow(nullptr);
        qm::setWindowRequester(nullptr);
    }
    qm::NavCodingWindow& window() { return *qm::NavCodingWindow::instance(); }
    // Closes the window and lets Qt delete it.
    void closeWindow() {
        window().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
