// The windows reach the main window through the installed host; a test installs the recording fake.
#include "frame/core/QmError.h"
#include "frame/widgets/WindowHost.h"

#include "support/FakeWindowHost.h"

#include <gtest/gtest.h>

using namespace qm;

// windowHost() throws while no host is installed, so the two throws around the block show that the
// fake's lifetime alone installs it and takes it out.
TEST(WindowHost, TheFakeIsInstalledWhileItLivesAndRecordsWhatTheWindowsAsk) {
    EXPECT_THROW(windowHost(), QmError) << "no host before the main window";
    {
        qmtest::FakeWindowHost host;
        host.deviceAnswer = "104";
        EXPECT_EQ(windowHost().getDevice(1), "104");
        windowHost().ViewAsciiText("Scan", "text");
        // One switch must show in both answers, the open log and the checked menu entry, and be
        // recorded once.
        windowHost().setBusLogging(true);
        EXPECT_TRUE(windowHost().isBusLogOpen());
        EXPECT_TRUE(windowHost().isLogMenuChecked());
        EXPECT_EQ(host.deviceRequests, QList<int>{1});
        ASSERT_EQ(host.shown.size(), 1);
        EXPECT_EQ(host.shown[0].title, "Scan");
        EXPECT_EQ(host.loggingSwitches, QList<bool>{true});
    }
    EXPECT_THROW(windowHost(), QmError) << "taken out again";
}
