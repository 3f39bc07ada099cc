#pragma once
// A window against devices on a pseudo-terminal: the window bench with the real link on COM3 (short reply waits)
// as the windows' requester; each device answers from the table its test puts on the bus. The test deletes its
// windows before the fixture goes.
#include "support/FakeWindowHost.h"
#include "support/PtyLink.h"
#include "support/WindowBench.h"

#include <QCoreApplication>
#include <QEvent>

namespace qmtest {

class PtyWindowTest : public WindowBench {
protected:
    ~PtyWindowTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The bus on COM3, with nothing answered yet.
    PtyBus& freshBus() { return link_.bus; }

    FakeWindowHost host;
    PtyLink link_{{.comTimeoutMs = 80, .retries = 2}};
};

}  // namespace qmtest
