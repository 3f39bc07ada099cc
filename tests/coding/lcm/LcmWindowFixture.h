#pragma once
// The light-module window under test: English texts, a sandboxed settings store, recorded boxes, log lines,
// host calls and requests, and an owner standing in for the main window.
#include "coding/lcm/LcmWindow.h"

#include "frame/core/ByteText.h"
#include "support/FakeWindowHost.h"
#include "support/WindowBench.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

namespace qmtest {

class LcmWindowTest : public WindowBench {
protected:
    LcmWindowTest() {
        qm::lcm::LastLcmTab = 0;
        dialogs.questionsAnswerNo = true;
        link.simulating = true;  // every request answered by its canned reply unless the test answers it
    }
    ~LcmWindowTest() override { delete qm::LcmWindow::loaded(); }
    qm::LcmWindow& window() { return *qm::LcmWindow::instance(); }
    void closeWindow() {
        window().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStringList boxTexts() const {
        QStringList texts;
        for (const auto& m : dialogs.messages) texts.append(m.text);
        return texts;
    }
    // The data of every request asked, in order.
    QList<QByteArray> asked() const {
        QList<QByteArray> data;
        for (const qm::BusRequest& r : link.requests) data.append(r.data);
        return data;
    }
    int writesAsked() const {
        int n = 0;
        for (const qm::BusRequest& r : link.requests) n += !r.data.isEmpty() && r.data[0] == '\x09';
        return n;
    }

    FakeWindowHost host;
};

}  // namespace qmtest
