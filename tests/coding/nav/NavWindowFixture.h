#pragma once
// The navigation coding window under test: English texts, a sandboxed settings store, recorded boxes, log lines
// and requests, and an owner standing in for the main window.
#include "coding/nav/NavCodingWindow.h"

#include "frame/core/ByteText.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/widgets/ProgressLogWindow.h"
#include "support/WindowBench.h"
#include "support/Frames.h"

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

class NavWindowTest : public WindowBench {
protected:
    ~NavWindowTest() override {
        delete qm::NavCodingWindow::loaded();
        if (qm::ProgressBarWindow* p = qm::ProgressBarWindow::loaded()) delete p;
        delete qm::ProgressLogWindow::loaded();
    }
    qm::NavCodingWindow& window() { return *qm::NavCodingWindow::instance(); }
    // Closes the window and lets Qt delete it.
    void closeWindow() {
        window().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

}  // namespace qmtest
