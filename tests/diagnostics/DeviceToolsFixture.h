#pragma once
// The device tool windows under test: English texts and locale, a sandboxed settings store, recorded boxes, log
// lines and requests, and an owner standing in for the main window.
#include "frame/ByteText.h"
#include "frame/MainWindowHost.h"
#include "frame/OneInstanceWindow.h"
#include "frame/ProgramState.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingLogSink.h"
#include "support/RecordingRequester.h"
#include "support/SettingsSandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QWidget>

namespace qmtest {

inline QByteArray hexBytes(const char* text) { return qm::HexToBytes(QString::fromLatin1(text)); }

class DeviceToolsTest : public ::testing::Test {
protected:
    DeviceToolsTest() : locale_(QLocale()) {
        qm::app::CurrentLanguage = QStringLiteral("EN");
        qm::app::BusProtocol = 1;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        qm::setMainWindow(&main_);
        qm::setWindowRequester(&link);
    }
    ~DeviceToolsTest() override {
        qm::setMainWindow(nullptr);
        qm::setWindowRequester(nullptr);
        QLocale::setDefault(locale_);
    }
    // Closes a window and lets Qt delete it.
    static void closeAndDelete(QWidget* w) {
        if (w) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const ProgramStateGuard state_;
    QLocale locale_;
    const SettingsSandbox settings_;
    RecordingDialogs dialogs;
    RecordingLogSink log;
    RecordingRequester link;
    QWidget main_;
};

}  // namespace qmtest
