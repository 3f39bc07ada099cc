#pragma once
// The real link in simulation mode with the windows' requester set to it: what a window sends comes back as its
// echo, is logged and reaches the frame listeners.
#include "link/LinkFixture.h"

#include "frame/OneInstanceWindow.h"
#include "link/LinkState.h"

namespace qmtest {

class SimulatedLinkTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        qm::app::SimulationMode = true;
        engine().BusIdleTime = 1000;
        engine().startBusTimers();
        qm::setWindowRequester(&engine());
    }
    // A fixture deletes its windows first, then calls this.
    void TearDown() override {
        qm::setWindowRequester(nullptr);
        LinkTest::TearDown();
    }
};

}  // namespace qmtest
