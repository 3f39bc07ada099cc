// A request is answered by its own reply or by none: late replies, replies left from before the request and
// replies of another shape are never taken for another request's.
#include "LinkFixture.h"
#include "support/Frames.h"

#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

using namespace qm;
using namespace qmtest;

namespace {

using dev::kGt;
constexpr quint8 kLightModule = 0xD0;
constexpr quint8 kCluster = 0x80;

BusRequest acknowledged(quint8 device, const char* data) {
    return {.receiver = device, .data = hexBytes(data), .replyTo = 0x3F, .replyCommand = 0xA0};
}
BusRequest identity(quint8 device) {
    BusRequest r = acknowledged(device, "00");
    r.replyDataLengths = identityReplyDataLengths();
    return r;
}
BusRequest screenText() {
    BusRequest r = acknowledged(kGt, "11");
    r.replyDataLengths = {ReplyDataLength::exactly(kScreenModeTextLength)};
    return r;
}
// Seven bytes of the GT's coding: the reply holds them after its status byte, 12 bytes in all.
BusRequest codingRead(const char* data = "08 00 04 07") {
    BusRequest r = acknowledged(kGt, data);
    r.replyLength = 12;
    return r;
}
// A light-module block: the reply repeats the block number, then 31 bytes.
BusRequest blockRead(quint8 block) {
    BusRequest r = acknowledged(kLightModule, "08");
    r.data.append(char(block));
    r.replyLength = 37;
    r.replyData = QByteArray(1, char(block));
    return r;
}

BusRequest withWait(BusRequest r, int ms) {
    r.replyTimeoutMs = ms;
    return r;
}

QByteArray acknowledgement(quint8 device, const char* data) { return replyToTester(device, 0xA0, hexBytes(data)); }
const QByteArray kGtIdentity = acknowledgement(kGt, "36 39 32 30 31 38 32 31 30 30 38 30");
const QByteArray kGtScreenText = acknowledgement(kGt, "42 4D 57 43 30 31 53 00 00");
const QByteArray kGtCoding = acknowledgement(kGt, "47 4C 39 30 32 33 37");
const QByteArray kGtOtherCoding = acknowledgement(kGt, "00 11 22 33 44 55 66");
const QByteArray kClusterIdentity = acknowledgement(kCluster, "11 22 33 44 55 66 77");
const QByteArray kLightModuleIdentity = acknowledgement(kLightModule, "44 55 66 77 88 99 AA");
QByteArray block(quint8 number) {
    return replyToTester(kLightModule, 0xA0, QByteArray(1, char(number)) + QByteArray(31, char(number)));
}

QByteArray frameOfRequest(const BusRequest& r) {
    return buildSerialPacket(r.sender, r.receiver, r.data, app::ProtocolIK);
}

// How the device answers one request: `reply` (one or more frames) `delayMs` after each time it is asked, or right
// after the request's echo where `delayMs` is 0, the first `times` times (< 0: every time). A prompt answer is an
// event of the line, not a few milliseconds that a loaded machine may stretch past the reply wait.
struct DeviceAnswer {
    BusRequest request;
    QByteArray reply;
    int delayMs;
    int times = -1;
};
// One request asked, after a pause, and the reply it must get (empty: none).
struct Ask {
    BusRequest request;
    QByteArray expected;
    int pauseBeforeMs = 0;
};
struct PairingCase {
    const char* id;
    const char* name;
    int retries;
    std::vector<DeviceAnswer> device;
    std::vector<Ask> asks;
};

// The reply wait is 80 ms (the fixture's "ComTimeout").
const PairingCase kCases[] = {
    {"LateDevice", "a GT answering every request 130 ms late gets each answered by its own reply",
     2,
     {{identity(kGt), kGtIdentity, 130}, {screenText(), kGtScreenText, 130}, {codingRead(), kGtCoding, 130}},
     {{identity(kGt), kGtIdentity}, {screenText(), kGtScreenText}, {codingRead(), kGtCoding},
      {identity(kGt), kGtIdentity}}},
    {"FrameFromBeforeTheRequest", "a frame the device sent before it was asked is not its reply",
     0,
     // The GT's frame comes behind the cluster's reply and stays queued.
     {{identity(kCluster), kClusterIdentity + kGtScreenText, 0}, {identity(kGt), kGtIdentity, 0}},
     {{identity(kCluster), kClusterIdentity}, {identity(kGt), kGtIdentity}}},
    {"OtherLengthThenRight", "a reply of another length is passed over for the right one",
     0,
     {{codingRead(), acknowledgement(kGt, "47 4C 39") + kGtCoding, 0}},
     {{codingRead(), kGtCoding}}},
    {"OtherBlockThenRight", "a block of another number is passed over for the right one",
     0,
     {{blockRead(2), block(1) + block(2), 0}},
     {{blockRead(2), block(2)}}},
    {"OtherShapeAlone", "a reply of another shape alone leaves the request unanswered, and the next request its own",
     1,
     {{blockRead(2), block(1), 0}, {identity(kLightModule), kLightModuleIdentity, 0}},
     {{blockRead(2), {}}, {identity(kLightModule), kLightModuleIdentity}}},
    {"LateReplyAfterGivingUp", "the late reply to a request that gave up is not the next request's",
     0,
     // The screen text waits long enough to see the late identity reply, then its own.
     {{identity(kGt), kGtIdentity, 250}, {screenText(), kGtScreenText, 0}},
     {{identity(kGt), {}}, {withWait(screenText(), 600), kGtScreenText}}},
    {"AskedAgainAtOnce", "a question asked again at once (a poll) takes the same reply again",
     0,
     {{identity(kGt), kGtIdentity, 0}},
     {{identity(kGt), kGtIdentity}, {identity(kGt), kGtIdentity}}},
    {"SkippedRequest", "a device that skips a request answers the next one at once",
     0,
     {{identity(kGt), kGtIdentity, 0}},
     {{screenText(), {}}, {identity(kGt), kGtIdentity}}},
    {"OldCopyAfterAShapelessRequestsEcho",
     "a copy of a reply given seconds ago, right after the echo of a request without a shape, is not its answer",
     0,
     // The copy and the identity right after the first echo; the identity alone to the request sent again.
     {{blockRead(1), block(1), 0},
      {acknowledged(kLightModule, "00"), block(1) + kLightModuleIdentity, 0, 1},
      {acknowledged(kLightModule, "00"), kLightModuleIdentity, 0}},
     {{blockRead(1), block(1)}, {acknowledged(kLightModule, "00"), kLightModuleIdentity, 3500}}},
    {"LateReplysCopyAfterTheNextEcho",
     "the copy of a late reply, right after the echo of the next request of its shape, is not that one's answer",
     0,
     // The copy and its own reply right after the first echo; its own alone to the request sent again.
     {{codingRead(), kGtCoding, 500},
      {codingRead("08 00 40 07"), kGtCoding + kGtOtherCoding, 0, 1},
      {codingRead("08 00 40 07"), kGtOtherCoding, 0}},
     {{codingRead(), {}}, {codingRead("08 00 40 07"), kGtOtherCoding}}},
};

void PrintTo(const PairingCase& c, std::ostream* os) { *os << c.name; }

class RequestPairing : public LinkTest, public ::testing::WithParamInterface<PairingCase> {};

}  // namespace

TEST_P(RequestPairing, EachRequestGetsItsOwnReplyOrNone) {
    const PairingCase& c = GetParam();
    SaveSetting(QStringLiteral("ComRetries"), c.retries);
    PtyBus& bus = idleBus();
    for (const DeviceAnswer& a : c.device) {
        bus.answer(frameOfRequest(a.request),
                   PtyBus::Reply{.bytes = a.reply,
                                 .when = a.delayMs == 0 ? PtyBus::ReplyWhen::RightAfterEcho : PtyBus::ReplyWhen::AfterMs,
                                 .delayMs = a.delayMs,
                                 .times = a.times});
    }
    for (std::size_t i = 0; i < c.asks.size(); ++i) {
        const Ask& ask = c.asks[i];
        if (ask.pauseBeforeMs > 0) pumpFor(ask.pauseBeforeMs);
        EXPECT_EQ(BytesToHex(engine().request(ask.request)), BytesToHex(ask.expected)) << "request " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, RequestPairing, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PairingCase>& info) { return std::string(info.param.id); });

namespace {
class ReplyWait : public LinkTest {};
}  // namespace

// Every frame queued before the time-out is judged: a reply behind several foreign frames is still taken, and so
// is one that came just before the wait ran out.
TEST_F(ReplyWait, EveryFrameThatCameBeforeTheTimeOutIsJudged) {
    SaveSetting(QStringLiteral("ComRetries"), 0);
    PtyBus& bus = idleBus();
    const BusRequest asked = acknowledged(0x68, "00");
    const QByteArray reply = acknowledgement(0x68, "09");
    bus.answer(frameOfRequest(asked), qmtest::frameOf("50 04 68 3B 01").repeated(6) + reply, 0, 1);
    EXPECT_EQ(engine().request(asked), reply);

    // The reply reaches the port before the time-out while the program is busy right after the write, and is
    // read only once the time-out has passed.
    bus.answer(frameOfRequest(asked), reply, 5, 1);
    engine().setAfterWrite([&](const QByteArray& written) {
        // The echo and the reply are in; the program reads nothing until the time-out has passed.
        const QDeadlineTimer bound(3000);
        while (engine().MSComm1().bytesAvailable() < written.size() + reply.size() && !bound.hasExpired())
            QThread::msleep(2);
        QThread::msleep(120);
    });
    EXPECT_EQ(engine().request(withWait(asked, 100)), reply);
}

// A request started while another waits leaves the other's reply queued for it. A device answers in order, so a
// nested request to the device the other waits on takes the frame after the other's reply.
TEST_F(ReplyWait, ANestedRequestLeavesTheInterruptedRequestsReply) {
    SaveSetting(QStringLiteral("ComRetries"), 0);
    SaveSetting(QStringLiteral("ComTimeout"), 300);
    PtyBus& bus = idleBus();
    bus.answer(frameOfRequest(identity(kGt)), kGtIdentity, 60, 1);
    bus.answer(frameOfRequest(identity(kCluster)), kClusterIdentity, 200, 1);
    bus.answer(frameOfRequest(screenText()), kGtScreenText, 5, 1);
    QByteArray nestedOther, nestedSame;
    QTimer::singleShot(20, [&] {
        nestedOther = engine().request(identity(kCluster));
        nestedSame = engine().request(screenText());
    });
    EXPECT_EQ(engine().request(identity(kGt)), kGtIdentity);
    EXPECT_EQ(nestedOther, kClusterIdentity);
    EXPECT_EQ(nestedSame, kGtScreenText);
    // Nor is any of them the next request's.
    bus.answer(frameOfRequest(codingRead()), kGtCoding, 5, 1);
    EXPECT_EQ(engine().request(codingRead()), kGtCoding);
}
