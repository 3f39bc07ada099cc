// The diagnostic requests: what each asks, and how each reads its reply.
#include "bus/DiagRequests.h"
#include "support/Frames.h"

#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/ProgramState.h"
#include "support/ErrorMatchers.h"
#include "support/ProgramStateGuard.h"
#include "support/QtPrinters.h"
#include "support/RecordingLogSink.h"
#include "support/RecordingRequester.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {
// Decodes complete hex text, checksum included. The other replies in these tests come from
// qmtest::frameOf, which appends the checksum itself: "68 04 3F A0 02" becomes 68 04 3F A0 02 F1.
QByteArray hex(const QString& text) { return HexToBytes(text); }
// Test bodies change program-wide switches such as app::VerboseDebugMode and do not set them back,
// so the guard has to live as long as the test. Being declared first, it is destroyed last, after
// the log sink and the requester.
class DiagRequests : public ::testing::Test {
protected:
    qmtest::ProgramStateGuard state;
    qmtest::RecordingLogSink log;
    qmtest::RecordingRequester link;
};
}  // namespace

TEST_F(DiagRequests, BuiltInRepliesAndWhatEachRequestAsks) {
    link.simulating = true;
    // The calls from here to getServiceInfoFmIKE run in the same order as the rows of the asked
    // table below. Adding, removing or moving a call means changing that table too.
    EXPECT_EQ(quint8(requestIdentity(link, 0x68).at(0)), 0x68) << "the built-in reply is readdressed";
    EXPECT_EQ(getFaultMemory(link, 0x68), 2);
    qint16 count = 0;
    // count is an output argument. Two codes are listed but count comes back as 1, so it is one
    // less than the number of codes and must not be used as a total.
    EXPECT_EQ(getFaultCodes(link, 0x68, count), QStringLiteral("0x031F,0x010C"));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(clearStoredFaultCodes(link, 0x68), 0xA0);
    EXPECT_EQ(getRadioSerialNumber(link), QStringLiteral("P1170864"));
    EXPECT_EQ(getVINfmDevice(link, 0x7F), QStringLiteral("JN03850"));
    EXPECT_EQ(getVINfmDevice(link, 0x80), QStringLiteral("JN03850"));
    EXPECT_EQ(getVINfmDevice(link, 0xD0), QStringLiteral("JN03850"));
    EXPECT_EQ(getNaviScreenMode(link), QStringLiteral("BMWC01S"));
    EXPECT_EQ(getSystemParameters(link, 0x11), QStringLiteral("Distance per pulse [1E-6 m] = "));
    const ServiceInfo info = getServiceInfoFmIKE(link);
    // Raw reply values are scaled while being read: 0x021B * 100 is 53900 and 0x74 * 10 is 1160.
    // The value 0x0402 appears twice, once scaled to 102600 and once raw as 1026.
    EXPECT_EQ(info, (ServiceInfo{QStringLiteral("JN03850"), 0x021B * 100, 0x0402 * 100, 0x402, 0x74 * 10, 0x4C}));

    struct Asked {
        quint8 tx, rx;
        const char* data;
        quint8 rxFilterAdr;
        // Held as int because -1 stands for a request that accepts a reply with any command; a
        // quint8 could not tell that apart from a real command byte.
        int cmdFilter;
    };
    // One row per call above. The data "53" is sent in two ways: the radio serial number is asked
    // for from 0x3F without a command filter, while the VIN for 0x80 and the service info are
    // asked for from 0x80 and wait for command 0x54.
    const Asked asked[] = {
        {0x3F, 0x68, "00", 0x3F, 0xA0},    {0x3F, 0x68, "04 00", 0x3F, -1},  {0x3F, 0x68, "04 01", 0x3F, -1},
        {0x3F, 0x68, "05", 0x3F, -1},      {0x3F, 0x68, "53", 0x3F, -1},     {0x3F, 0x3B, "08 00 04 07", 0x3F, 0xA0},
        {0x80, 0xD0, "53", 0x80, 0x54},    {0x3F, 0xD0, "02 02", 0x3F, 0xA0}, {0x3F, 0x3B, "11", 0x3F, 0xA0},
        {0x3F, 0x7F, "40 11", 0x3F, 0xA0}, {0x80, 0xD0, "53", 0x80, 0x54},
    };
    // Must be an ASSERT, since the loop indexes link.requests by the table's size. It also proves
    // that each call above sends exactly one request.
    ASSERT_EQ(link.requests.size(), std::size(asked));
    for (size_t i = 0; i < std::size(asked); ++i) {
        const auto& r = link.requests[i];
        EXPECT_EQ(r.sender, asked[i].tx) << i;
        EXPECT_EQ(r.receiver, asked[i].rx) << i;
        EXPECT_EQ(BytesToHex(r.data), QString::fromLatin1(asked[i].data)) << i;
        EXPECT_EQ(r.replyTo, asked[i].rxFilterAdr) << i;
        EXPECT_EQ(r.replyCommand ? int(*r.replyCommand) : -1, asked[i].cmdFilter) << i;
        EXPECT_EQ(r.replyTimeoutMs, 0) << "the diagnostic requests follow the setting";
    }
}

TEST_F(DiagRequests, TheIdentityIsDecodedFromItsReply) {
    link.simulating = true;
    EXPECT_FALSE(getIdentity(link, 0x68).PartNumber.isEmpty()) << "the built-in identity decodes";
    link.simulating = false;
    EXPECT_TRUE(getIdentity(link, 0x68).PartNumber.isEmpty()) << "no reply gives the cleared identity";
}

// A reply used in simulation has to carry the address of the device asked. getFaultMemory rewrites
// the first byte even of a reply supplied by the caller, whereas getIOStatus rewrites only its own
// default reply.
TEST_F(DiagRequests, CannedRepliesAreReaddressedAsTheTableSays) {
    const QString foreign = QStringLiteral("F0 04 3F A0 05 6E");
    getFaultMemory(link, 0x68, foreign);
    EXPECT_EQ(HexToBytes(link.requests.back().simulatedReply).at(0), char(0x68)) << "a given reply is readdressed too";
    getIOStatus(link, 0x7F, foreign);
    EXPECT_EQ(link.requests.back().simulatedReply, foreign) << "a given reply is passed on unchanged";
    getIOStatus(link, 0x5B);
    EXPECT_EQ(HexToBytes(link.requests.back().simulatedReply).at(0), char(0x5B));
    // Outside simulation mode the identity request carries no canned reply.
    requestIdentity(link, 0x68);
    EXPECT_TRUE(link.requests.back().simulatedReply.isEmpty());
}

TEST_F(DiagRequests, StatusRepliesGiveTheirCodes) {
    // With this off, the replies queued in link.replies are what the requests receive, and an
    // empty one counts as no reply.
    link.answerWithSimulatedReply = false;
    struct Case {
        QByteArray reply;
        qint16 memory;
        const char* codes;
    };
    // The command byte picks the result: A0 gives the count byte, A1 gives -2, FF gives -3 and
    // anything else -4; no reply gives -1. Codes are read in pairs after the count byte, so 02 03
    // 1F 01 yields 0x031F and leaves 01 over. The count is returned as sent, still 2 there, even
    // though only one code is complete.
    const Case cases[] = {
        {{}, -1, "-1"},
        {qmtest::frameOf("68 04 3F A1 00"), -2, "-2"},
        {qmtest::frameOf("68 04 3F FF 00"), -3, "-3"},
        {qmtest::frameOf("68 04 3F B0 00"), -4, "-4"},
        {qmtest::frameOf("68 03 3F A0"), -4, ""},                           // no count byte: the checksum is no count
        {qmtest::frameOf("68 04 3F A0 00"), 0, ""},                          // no codes
        {qmtest::frameOf("68 07 3F A0 02 03 1F 01"), 2, "0x031F"},           // a lone byte before the checksum is no code
        {qmtest::frameOf("68 08 3F A0 02 03 1F 01 0C"), 2, "0x031F,0x010C"},
    };
    for (const Case& c : cases) {
        qint16 count = 5;
        // The reply is queued twice because each of the two calls below consumes one.
        link.replies = {c.reply, c.reply};
        EXPECT_EQ(getFaultMemory(link, 0x68), c.memory) << BytesToHex(c.reply).toStdString();
        EXPECT_EQ(getFaultCodes(link, 0x68, count), QString::fromLatin1(c.codes)) << BytesToHex(c.reply).toStdString();
    }
}

TEST_F(DiagRequests, MissingRepliesAndGuardedAddresses) {
    link.answerWithSimulatedReply = false;
    // Unlike getFaultMemory, which reports a missing reply as -1, clearing raises an error, with
    // its own name put in front of the source.
    const auto error = qmtest::raisedBy([&] { clearStoredFaultCodes(link, 0x68); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number(), err::errNoResponse);
    EXPECT_TRUE(error->source().startsWith(QStringLiteral("clearStoredFaultCodes."))) << error->source().toStdString();
    link.replies = {qmtest::frameOf("68 02 3F")};
    EXPECT_QM_ERROR(clearStoredFaultCodes(link, 0x68), err::errResponseTooShort);

    // The third argument turns a missing reply into an empty string; without it the same situation
    // raises errNoResponse.
    EXPECT_EQ(getRadioSerialNumber(link, {}, true), QString());
    EXPECT_QM_ERROR(getRadioSerialNumber(link), err::errNoResponse);
    EXPECT_EQ(getServiceInfoFmIKE(link), ServiceInfo{});
    EXPECT_EQ(getNaviScreenMode(link), QString());
    EXPECT_EQ(getVINfmDevice(link, 0xD0), QString());

    const size_t before = link.requests.size();
    // The address 0x3B is turned down before anything is sent, so an empty result does not always
    // mean that a device stayed silent.
    EXPECT_EQ(getVINfmDevice(link, 0x3B), QString());
    EXPECT_EQ(link.requests.size(), before) << "nothing is sent";
    EXPECT_EQ(getBatteryVoltage(link), -1);
    EXPECT_EQ(link.requests.size(), before) << "the navigation computer has not been heard";
}

TEST_F(DiagRequests, BatteryVoltageAndItsTrace) {
    app::VerboseDebugMode = true;
    // Without 0x7F among the devices seen, getBatteryVoltage returns -1 before sending and none of
    // the cases below would be reached.
    link.seen = {0x7F};
    link.answerWithSimulatedReply = false;
    struct Case {
        QByteArray reply;
        qint16 result;
        const char* line;
    };
    // In the A0 reply the bytes 2F 98, at zero-based positions 16 and 17, form the result high
    // byte first: 0x2F98 is 12184. The failure codes here are not those of getFaultMemory: -1 is
    // taken by the unseen device, so no reply is -2, and A1, FF and other commands are -3, -4 and
    // -5.
    const Case cases[] = {
        {hex(QStringLiteral("7F 20 3F A0 00 00 00 00 00 00 09 8D 00 13 D4 00 2F 98 00 04 E5 00 00 00 00 00 00 17 "
                            "00 00 00 00 02 C0")),
         12184, "! getBatteryVoltage: Nav sent an ACK"},
        {qmtest::frameOf("7F 03 3F A1"), -3, "! getBatteryVoltage: Nav sent a BUSY"},
        {qmtest::frameOf("7F 03 3F FF"), -4, "! getBatteryVoltage: Nav sent a NAK"},
        {qmtest::frameOf("7F 03 3F B0"), -5, "! getBatteryVoltage: Nave sent something else: B0"},
        {{}, -2, "! getBatteryVoltage: RxMsg=null, exiting..."},
    };
    for (const Case& c : cases) {
        log.lines.clear();
        link.replies = {c.reply};
        EXPECT_EQ(getBatteryVoltage(link), c.result);
        EXPECT_TRUE(log.lines.contains(QString::fromLatin1(c.line))) << c.line;
        if (!c.reply.isEmpty()) {
            EXPECT_EQ(log.lines.last(), QStringLiteral("! getBatteryVoltage: Returning %1").arg(c.result));
        }
    }
    log.lines.clear();
    link.replies = {qmtest::frameOf("68 04 3F A0 02")};
    getFaultMemory(link, 0x68);
    EXPECT_EQ(log.lines, (QStringList{"!", "! ****Requesting fault memory...",
                                      "! ****Fault memory response: [68 04 3F A0 02 F1]"}));
    log.lines.clear();
    link.replies = {qmtest::frameOf("68 03 3F A0")};
    clearStoredFaultCodes(link, 0x68);
    // The device appears by its short name, and the line ends in the single character U+2026, not
    // in three dots. value(1) gives an empty string if too few lines were logged, so the test
    // fails instead of reading out of range.
    EXPECT_EQ(log.lines.value(1), QStringLiteral("! ****Clearing fault codes in RAD") + QChar(0x2026));
}

// An error from the link keeps its number while the request puts its name before the existing
// source, so the source reads from the outermost call inwards. The description comes out with a
// tab at its end.
TEST_F(DiagRequests, LinkErrorsArePassedOnWithTheRequestsName) {
    link.failure = QmError(8018, QStringLiteral("Operation valid only when the port is open"),
                           QStringLiteral("comSendTxGetRx.comSendTxMsg.MSComm1"));
    const auto error = qmtest::raisedBy([&] { getFaultMemory(link, 0x68); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number(), 8018);
    EXPECT_EQ(error->source(), QStringLiteral("getFaultMemory.comSendTxGetRx.comSendTxMsg.MSComm1"));
    EXPECT_EQ(error->description(), QStringLiteral("Operation valid only when the port is open\t"));
}
