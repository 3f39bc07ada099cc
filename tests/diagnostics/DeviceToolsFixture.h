#pragma once
// The device tool windows under test on the window bench, with the English (United Kingdom) locale and the I/K bus.
#include "frame/core/ByteText.h"
#include "frame/core/ProgramState.h"
#include "support/Frames.h"
#include "support/WindowBench.h"

#include <QCoreApplication>
#include <QLocale>
#include <QWidget>

namespace qmtest {

class DeviceToolsTest : public WindowBench {
protected:
    DeviceToolsTest() {
        qm::app::BusProtocol = 1;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    ~DeviceToolsTest() override { QLocale::setDefault(locale_); }
    // Closes a window and lets Qt delete it.
    static void closeAndDelete(QWidget* w) {
        if (w) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const QLocale locale_ = QLocale();
};

}  // namespace qmtest
