#pragma once
// A window against devices on a pseudo-terminal: the real link on COM3 with short reply waits, set as the
// windows' requester, a main window and a window host standing in; each device answers from the table its test
// puts on the bus. The test deletes its windows before TearDown.
#include "link/LinkFixture.h"

#include "frame/MainWindowHost.h"
#include "frame/OneInstanceWindow.h"
#include "support/FakeWindowHost.h"

#include <QWidget>

namespace qmtest {

class PtyWindowTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        qm::setMainWindow(&main_);
        engine().startBusTimers();
        engine().BusIdleTime = 1000;
        qm::setWindowRequester(&engine());
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qm::setWindowRequester(nullptr);
        qm::setMainWindow(nullptr);
        LinkTest::TearDown();
    }
    // A fresh bus on COM3 with nothing answered yet; the link closes the one before.
    PtyBus& freshBus() { return openBus(3); }

    FakeWindowHost host;
    QWidget main_;
};

}  // namespace qmtest
