// Scan and status items with no COM port open and simulation off: no port is an expected condition, so the user
// gets the plain message that says so, never the unexpected-error box with its report offer.
#include "ScanTestSupport.h"

#include "diagnostics/ScanSimulation.h"
#include "diagnostics/ScanWindow.h"
#include "diagnostics/StatusReadout.h"
#include "frame/widgets/OneInstanceWindow.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "link/LinkEngine.h"
#include "platform/PortCatalog.h"
#include "support/EventWait.h"
#include "support/FakeWindowHost.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingLogSink.h"
#include "support/RecordingShell.h"
#include "support/SettingsSandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>

using namespace qm;
using namespace qmtest;

namespace {

// Fixture for a program that finds no port to open. The members exist before the constructor's
// body runs, so link can be registered there; the destructor's body runs before they go, so the
// windows are unloaded while link and the fakes still exist.
class NoPort : public ::testing::Test {
protected:
    NoPort() {
        // An empty list keeps the serial ports of the machine running the test out of the result.
        setSystemSerialDeviceSource([] { return QStringList{}; });
        link.BusIdleTime = 1000;
        setWindowRequester(&link);
    }
    ~NoPort() override {
        ScanWindow::unload();
        ProgressBarWindow::unload();
        // The destructor turns no event loop, so deferred deletions are carried out here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cleared while link still exists, because the requester was registered as a bare pointer.
        setWindowRequester(nullptr);
        setSystemSerialDeviceSource({});
    }

    ScanTestState state;  // simulation off
    SettingsSandbox settings;
    RecordingLogSink log;
    RecordingDialogs dialogs;
    FakeWindowHost host;
    RecordingShell shell;
    LinkEngine link{shell};
};

}  // namespace

TEST_F(NoPort, ScanAndStatusItemsSayPlainlyThatNoPortIsOpen) {
    const struct {
        const char* name;
        std::function<void()> run;
    } items[] = {
        {"Scan > Single Module", [] { LoadAndrunScan(qmScanSingle, QStringLiteral("208"), QStringLiteral("&Single Module")); }},
        {"Scan > All Modules", [] { LoadAndrunScan(qmScanAll, QString(), QStringLiteral("All &Modules")); }},
        {"a status readout", [this] { showDeviceIOstatus(link, scanReadoutView(), 0x7F, QStringLiteral("&Navigation")); }},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.name);
        dialogs.messages.clear();
        item.run();
        // The box may open after run() has returned, hence the wait.
        waitUntil([&] { return !dialogs.messages.isEmpty(); }, 2000);
        ScanWindow::unload();
        ASSERT_FALSE(dialogs.messages.isEmpty());
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(T(10024))) << dialogs.messages[0].text.toStdString();
        // Every box of the item is checked, so a report offer that follows the plain message fails
        // too.
        for (const auto& m : dialogs.messages) {
            EXPECT_FALSE(m.text.contains(T(9900))) << "no error report offered: " << m.text.toStdString();
            EXPECT_EQ(box::buttonsOf(m.style), box::OkOnly);
        }
    }
}
