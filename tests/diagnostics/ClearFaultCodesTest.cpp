// Scan > Clear Fault Codes: the device's answer in a plain box, a cancelled picker, a device that does not answer.
#include "ScanTestSupport.h"

#include "bus/DeviceNames.h"
#include "diagnostics/ClearFaultCodes.h"
#include "frame/core/ByteText.h"
#include "frame/widgets/WindowHost.h"
#include "support/FakeWindowHost.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingLogSink.h"
#include "support/RecordingRequester.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qmtest;

namespace {

// Runs the clear command with a faked device picker and a recording link, and checks which message
// box the reply leads to. The picker's answer is a decimal address that becomes the receiver of
// the request, and the status byte of the reply selects the text. A cancelled picker stops the job
// before the bus is touched, and a missing reply takes the error path, which must release the bus
// job again.
const QString kCaption = QStringLiteral("&Clear Fault Codes…");

// Rebuilt for each test, so requests, messages and log lines start out empty.
class ClearFaultCodes : public ::testing::Test {
protected:
    ScanTestState state;
    RecordingLogSink log;
    RecordingDialogs dialogs;
    FakeWindowHost host;
    RecordingRequester link;
};

}  // namespace

TEST_F(ClearFaultCodes, TheAnswerDecidesTheMessage) {
    const QString lcm = getDeviceName(0xD0, true, false);
    // The fourth byte is the status: A0, A1 and FF have texts of their own, and B0 is shown as a
    // number. For 00 no box is raised, which the empty text stands for.
    const std::pair<const char*, QString> cases[] = {
        {"D0 03 3F A0 4C", lcm + QStringLiteral(" reported success")},
        {"D0 03 3F A1 4D", lcm + QStringLiteral(" is busy, try again")},
        {"D0 03 3F FF 13", lcm + QStringLiteral(" refused the command")},
        {"D0 03 3F B0 5C", lcm + QStringLiteral(" responded with unknown response: B0")},
        {"D0 03 3F 00 EC", QString()},
    };
    // 208 is the decimal form of address D0, the receiver expected at the end.
    host.deviceAnswer = QStringLiteral("208");
    for (const auto& [reply, message] : cases) {
        dialogs.messages.clear();
        link.replies = {HexToBytes(QString::fromLatin1(reply))};
        clearFaultCodesFmDevice(link, kCaption);
        if (message.isEmpty()) {
            EXPECT_TRUE(dialogs.messages.isEmpty()) << reply;
            continue;
        }
        ASSERT_EQ(dialogs.messages.size(), 1) << reply;
        EXPECT_EQ(dialogs.messages[0].text, message);
        EXPECT_EQ(dialogs.messages[0].style, box::OkOnly) << "OK, no icon";
        EXPECT_EQ(dialogs.messages[0].title, app::AppTitle);
    }
    // No choice of all devices; the picker names the erasing.
    EXPECT_EQ(host.deviceRequests.first(), devselect::ClearsFaultCodes);
    EXPECT_EQ(link.requests.back().receiver, 0xD0);
    // The request is the single byte 05, with no further data.
    EXPECT_EQ(link.requests.back().data, HexToBytes(QStringLiteral("05")));
}

TEST_F(ClearFaultCodes, ACancelledPickerEndsSilently) {
    // An empty answer is what the faked picker gives when the user cancels.
    host.deviceAnswer.clear();
    clearFaultCodesFmDevice(link, kCaption);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(link.requests.empty());
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(ClearFaultCodes, NoAnswerEndsInTheCommonErrorBoxWithoutAReport) {
    host.deviceAnswer = QStringLiteral("104");
    link.answerWithSimulatedReply = false;
    clearFaultCodesFmDevice(link, kCaption);
    ASSERT_EQ(dialogs.messages.size(), 1) << "expected: no error-report question";
    // The title comes from the menu caption without its ampersand and its ellipsis.
    EXPECT_TRUE(dialogs.messages[0].title.startsWith(QStringLiteral("Clear Fault Codes - ")));
    EXPECT_TRUE(log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("clearFaultCodesFmDevice.clearStoredFaultCodes")));
    // A bus job still held after the error would keep later jobs off the bus.
    EXPECT_FALSE(link.busJobRunning());
}

TEST_F(ClearFaultCodes, EveryDeviceReportsSuccessInSimulation) {
    link.simulating = true;
    // Decimal addresses again: 00, 68, D0 and FE.
    for (const char* device : {"0", "104", "208", "254"}) {
        dialogs.messages.clear();
        host.deviceAnswer = QString::fromLatin1(device);
        clearFaultCodesFmDevice(link, kCaption);
        ASSERT_EQ(dialogs.messages.size(), 1) << device;
        // The text begins with the name of the device, which differs from round to round, so its
        // end is compared.
        EXPECT_TRUE(dialogs.messages[0].text.endsWith(QStringLiteral(" reported success"))) << device;
    }
}
