// Sending when the bus is idle, request and reply with time-out and retries, and the pause.
#include "link/LinkState.h"
#include "LinkFixture.h"
#include "support/Frames.h"

#include "bus/Frame.h"
#include "frame/core/ByteText.h"

#include <QTimer>

using namespace qm;
using namespace qmtest;

namespace {
// Each test stores its settings, scripts the device's answers on the bus, lets the engine send,
// then compares the returned bytes with what the bus saw written. answer() is keyed by the exact
// request frame, so the frame built in a test must match what the engine sends. A last argument of
// 1 makes an answer good for one sending only.
class SendRequest : public LinkTest {
protected:
    // Wall-clock time of the body, including the event turns it runs while waiting. Lower bounds
    // checked against it can be exact, but upper bounds need slack.
    qint64 elapsedMs(const std::function<void()>& body) {
        QElapsedTimer t;
        t.start();
        body();
        return t.elapsed();
    }
};
}  // namespace

TEST_F(SendRequest, EmptyFrameChangesNothing) {
    PtyBus& bus = idleBus();
    // Cleared once the bus is up, so that the list holds only what the empty send itself reports.
    shell.activities.clear();
    EXPECT_FALSE(engine().comSendTxMsg({}));
    // Gives events a chance to run, so that a write or an activity reported late would still be
    // caught by the two checks below.
    pumpFor(30);
    EXPECT_TRUE(shell.activities.isEmpty());
    EXPECT_TRUE(bus.written().isEmpty());
}

TEST_F(SendRequest, SendsOnAnIdleBusAndTheEchoIsShown) {
    app::VerboseDebugMode = true;
    PtyBus& bus = idleBus();
    // Sender 3F, length 03 (receiver, data and checksum), receiver 68, data 00, then the XOR of
    // the bytes before: 3F ^ 03 ^ 68 ^ 00 = 54.
    const QByteArray frame = hexBytes("3F 03 68 00 54");
    EXPECT_TRUE(engine().comSendTxMsg(frame));
    EXPECT_EQ(linesWith(QStringLiteral("! Sending msg out COM3 port: [3F 03 68 00 54]")), 1);
    // The echo comes back through the event loop after the send has returned, so it has to be
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return rawLines().contains(QStringLiteral("3F 03 68 00 54")); }));
    EXPECT_EQ(bus.timesWritten(frame), 1);
    EXPECT_EQ(shell.activities.first(), BusStatusListener::Activity::Sending);
}

TEST_F(SendRequest, IdleGateSetting) {
    EXPECT_EQ(LinkEngine::idleTimeBeforeSend(), 20);
    // A stored zero does not switch the gate off: it gives the same 20 as no setting at all.
    SaveSetting(QStringLiteral("ComIdleTimeBeforeSendms"), QStringLiteral("0"));
    EXPECT_EQ(LinkEngine::idleTimeBeforeSend(), 20);
    // The setting is text and may hold a fraction; the gate is a whole number, here 55.
    SaveSetting(QStringLiteral("ComIdleTimeBeforeSendms"), QStringLiteral("55.4"));
    EXPECT_EQ(LinkEngine::idleTimeBeforeSend(), 55);
}

TEST_F(SendRequest, BusyBusDropsTheFrameAfterTenChecks) {
    PtyBus& bus = openBus(3);  // timer 0 is not running: the bus never counts as idle
    // Starts as true so that the check below proves the call returned false.
    bool sent = true;
    const qint64 ms = elapsedMs([&] { sent = engine().comSendTxMsg(hexBytes("3F 03 68 00 54")); });
    EXPECT_FALSE(sent);
    // Ten checks in at least 1000 ms come to about 100 ms between checks.
    EXPECT_GE(ms, 1000);
    EXPECT_LT(ms, 1700);
    EXPECT_EQ(linesWith(QStringLiteral("! WARNING: bus busy, frame dropped: [3F 03 68 00 54]")), 1);
    EXPECT_TRUE(bus.written().isEmpty());
}

TEST_F(SendRequest, NoReplySendsRetriesPlusOneTimesAndGivesNothing) {
    app::VerboseDebugMode = true;
    SaveSetting(QStringLiteral("ComRetries"), 2);
    SaveSetting(QStringLiteral("ComTimeout"), 60);
    PtyBus& bus = idleBus();
    const QByteArray reply = engine().request({.receiver = 0x68, .data = hexBytes("00"), .replyTo = 0x3F});
    EXPECT_TRUE(reply.isEmpty());
    // Two retries come on top of the first attempt: 1 + 2 = 3 sendings.
    EXPECT_EQ(bus.timesWritten(buildSerialPacket(0x3F, 0x68, hexBytes("00"), qm::app::BusProtocol)), 3);
    // The attempt and retry lines end in the single character U+2026, while the closing line ends
    // in three dots. Whole lines are compared, so the two are not interchangeable.
    const QString ellipsis(QChar(0x2026));
    for (const QString& line : {QStringLiteral("! comSendTxGetRx Attempt #0") + ellipsis,
                                QStringLiteral("! comSendTxGetRx Retry #1") + ellipsis,
                                QStringLiteral("! comSendTxGetRx Retry #2") + ellipsis,
                                QStringLiteral("! Too many retries in comSendTxGetRx!"),
                                QStringLiteral("! Exiting comSendTxGetRx with no data...")})
        EXPECT_EQ(log.lines.count(line), 1) << line.toStdString();
    // Each attempt runs into its own time-out, the last one included.
    EXPECT_EQ(log.lines.count(QStringLiteral("! TIMEOUT ComTimeout timer fired")), 3);
    EXPECT_FALSE(engine().ReceiveMsgStackEnabled());
    EXPECT_EQ(shell.activities.last(), BusStatusListener::Activity::Ready);
}

// The retry count as stored: 0 or less (no number reads as 0) sends once; a count no type takes sends the default
// three times; the request returns whatever it is. Each case asks a device of its own: a device that left a
// request unanswered is owed its late reply for a while, and the next request to it waits for that.
TEST_F(SendRequest, TheRetryCountIsReadAsStoredAndOneNoTypeTakesGivesTheDefault) {
    // The sign does not decide alone: -1 is a usable number and sends once, while -1e308 fits no
    // integer type and gets the default of three sendings, just like 1e308.
    const struct {
        const char* retries;
        int sends;
    } cases[] = {{"0", 1}, {"1", 2}, {"5", 6}, {"1e308", 3}, {"-1e308", 3}, {"-1", 1}, {"NaN", 1}, {"abc", 1}};
    SaveSetting(QStringLiteral("ComTimeout"), 40);
    PtyBus& bus = idleBus();
    quint8 device = 0x60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.retries);
        SaveSetting(QStringLiteral("ComRetries"), QString::fromLatin1(c.retries));
        // Raised before use, so the eight cases ask devices 0x61 to 0x68.
        ++device;
        const QByteArray request = buildSerialPacket(0x3F, device, hexBytes("00"), qm::app::BusProtocol);
        // Not empty to begin with, so an empty reply afterwards can only have come from the
        // request.
        QByteArray reply = "not asked";
        const qint64 ms = elapsedMs(
            [&] { reply = engine().request({.receiver = device, .data = hexBytes("00"), .replyTo = 0x3F}); });
        EXPECT_TRUE(reply.isEmpty());
        EXPECT_EQ(bus.timesWritten(request), c.sends);
        // Far above the longest case, six waits of 40 ms, yet low enough to catch a count that
        // runs away.
        EXPECT_LT(ms, 2000);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(SendRequest, WrongCommandByteUsesUpAnAttempt) {
    SaveSetting(QStringLiteral("ComTimeout"), 600);
    PtyBus& bus = idleBus();
    const QByteArray request = buildSerialPacket(0x3F, 0x68, hexBytes("00"), qm::app::BusProtocol);
    // Both answers belong to the same request and serve once each, in this order: the first
    // sending gets command A1, the second gets the wanted A0.
    bus.answer(request, qmtest::frameOf("68 04 3F A1 00"), 5, 1);
    bus.answer(request, qmtest::frameOf("68 04 3F A0 07"), 5, 1);
    const QByteArray reply = engine().request({.receiver = 0x68, .data = hexBytes("00"), .replyTo = 0x3F,
            .replyCommand = 0xA0});
    EXPECT_EQ(reply, qmtest::frameOf("68 04 3F A0 07"));
    EXPECT_EQ(bus.timesWritten(request), 2);
}

TEST_F(SendRequest, DBusReplyComesBackInIkFormAndTheEchoIsRejected) {
    app::VerboseDebugMode = true;
    app::BusProtocol = app::ProtocolDBus;
    SaveSetting(QStringLiteral("ComTimeout"), 200);
    PtyBus& bus = idleBus();
    const QByteArray request = buildSerialPacket(0x3F, 0x12, hexBytes("00"), qm::app::BusProtocol);
    // In this form the length counts the whole frame: 12, 04, 00 and the checksum make four bytes.
    // There is no separate receiver byte.
    ASSERT_EQ(request, qmtest::frameOf("12 04 00"));
    bus.answer(request, qmtest::frameOf("12 05 A0 01"), 5, 1);
    const QByteArray reply = engine().request({.receiver = 0x12, .data = hexBytes("00"), .replyTo = 0x3F,
            .replyCommand = 0xA0});
    // The five-byte reply 12 05 A0 01 plus checksum gains the receiver 3F, and its length becomes
    // 04 because only the bytes after the length are counted now: 3F, A0, 01 and the checksum.
    EXPECT_EQ(BytesToHex(reply), BytesToHex(qmtest::frameOf("12 04 3F A0 01")));
    // The echo starts with the same address 12 as the reply, but carries 00 where the reply has
    // its A0. It is logged in the form it was sent in.
    EXPECT_EQ(linesWith(QStringLiteral("! Not a wanted msg; ignoring and removing from ReceiveMsgStack: [") +
                        BytesToHex(request) + u']'),
              1);
}

TEST_F(SendRequest, TimeoutZeroCountsAs300) {
    SaveSetting(QStringLiteral("ComTimeout"), 0);
    SaveSetting(QStringLiteral("ComRetries"), 0);
    idleBus();
    const BusRequest unanswered{.receiver = 0x68, .data = hexBytes("00"), .replyTo = 0x3F};
    const qint64 ms = elapsedMs([&] { EXPECT_TRUE(engine().request(unanswered).isEmpty()); });
    EXPECT_EQ(engine().Tmr(LinkEngine::TmrReplyTimeout).interval(), 300);
    EXPECT_GE(ms, 300);
    EXPECT_LT(ms, 1500);  // generous: a loaded machine delays event turns
    engine().loadLinkSettings();
    // The default passed here is empty, so the 300 has to come from the stored setting: loading
    // replaced the 0.
    EXPECT_EQ(GetSetting(QStringLiteral("ComTimeout"), {}), QStringLiteral("300"));
}

TEST_F(SendRequest, WaitLastsItsTimeAndAtMostOneTurnMore) {
    for (const int ms : {60, 150}) {
        const qint64 took = elapsedMs([&] { engine().Wait(ms); });
        EXPECT_GE(took, ms);
        EXPECT_LE(took, ms + 500);  // generous: a loaded machine delays event turns
    }
    for (const int nothing : {0, -5}) {  // returns at once: not even an event already due runs
        bool ran = false;
        // Due at the very next event turn, so it would run if Wait processed events even once.
        QTimer::singleShot(0, [&] { ran = true; });
        engine().Wait(nothing);
        EXPECT_FALSE(ran) << nothing;
        // The timer's lambda holds a reference to this round's local, so it must have fired before
        // the scope ends.
        ASSERT_TRUE(waitUntil([&] { return ran; }));
    }
    // A length out of range raises an error instead of being shortened or waited out.
    EXPECT_QM_ERROR(engine().Wait(70000), err::InvalidPropertyValue);
    // A pause nested in another does not end the outer one early.
    QTimer::singleShot(10, [&] { engine().Wait(60); });
    // The nested pause runs from about 10 ms to 70 ms, well inside this one, which must still last
    // its full 200 ms.
    const qint64 outer = elapsedMs([&] { engine().Wait(200); });
    EXPECT_GE(outer, 200);
}

TEST_F(SendRequest, ANestedRequestLeavesTheOuterOneCollecting) {
    SaveSetting(QStringLiteral("ComRetries"), 0);
    SaveSetting(QStringLiteral("ComTimeout"), 900);
    PtyBus& bus = idleBus();
    const QByteArray outerReply = qmtest::frameOf("68 04 3F A0 01");
    const QByteArray innerReply = qmtest::frameOf("80 04 3F A0 02");
    // The outer reply comes at 600 ms, long after the inner request, started at 20 ms and answered
    // within a few more, has finished. The outer wait of 900 ms still covers it.
    bus.answer(buildSerialPacket(0x3F, 0x68, hexBytes("00"), qm::app::BusProtocol), outerReply, 600, 1);
    bus.answer(buildSerialPacket(0x3F, 0x80, hexBytes("00"), qm::app::BusProtocol), innerReply, 5, 1);
    QByteArray inner;
    bool collectingAfterInner = false;
    // Fires inside the outer request's wait, which keeps the event loop turning; that is how the
    // second request gets nested.
    QTimer::singleShot(20, [&] {
        inner = engine().request({.receiver = 0x80, .data = hexBytes("00"), .replyTo = 0x3F});
        // Read right after the inner request returns, while the outer one is still waiting. Had
        // the inner one switched collection off, the outer reply would find nothing collecting it.
        collectingAfterInner = engine().ReceiveMsgStackEnabled();
    });
    const QByteArray outer = engine().request({.receiver = 0x68, .data = hexBytes("00"), .replyTo = 0x3F});
    EXPECT_EQ(inner, innerReply);
    EXPECT_TRUE(collectingAfterInner);
    EXPECT_EQ(outer, outerReply);
    EXPECT_FALSE(engine().ReceiveMsgStackEnabled());
}

TEST_F(SendRequest, AFailedRequestSwitchesCollectionOff) {
    // An idle time well above the default gate of 20 ms lets the send get past the busy check, so
    // the closed port is what stops it.
    engine().BusIdleTime = 1000;  // no port open: nothing can be sent, which is no fault of the program
    const auto error = raisedBy([&] { engine().request({.receiver = 0x68, .data = hexBytes("00"), .replyTo = 0x3F}); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number(), err::errComPortClosed);
    EXPECT_TRUE(isExpectedError(error->number()));
    EXPECT_TRUE(error->description().startsWith(LoadResString(10024))) << error->description().toStdString();
    // The source names the path of the error, outermost routine first.
    EXPECT_TRUE(error->source().startsWith(QStringLiteral("comSendTxGetRx.comSendTxMsg.")));
    // The error leaves the request early, and collection must be off on that way out too.
    EXPECT_FALSE(engine().ReceiveMsgStackEnabled());
}

// A request value carries its own filters and reply time-out through the same request and reply.
TEST_F(SendRequest, ARequestValueKeepsItsFiltersAndItsOwnTimeout) {
    SaveSetting(QStringLiteral("ComRetries"), 1);
    // Long on purpose: two waits of 3000 ms would break the 1500 ms limit at the end, so passing
    // shows that the request's own 80 ms was used.
    SaveSetting(QStringLiteral("ComTimeout"), 3000);
    PtyBus& bus = idleBus();

    // Receiver filter: a reply from the device to someone else is passed over.
    BusRequest identity{.receiver = 0x68, .data = hexBytes("00"), .replyTo = 0x3F};
    const QByteArray wanted = qmtest::frameOf("68 04 3F A0 01");
    // Both frames arrive in one answer that is given once. The wanted one is second, so collecting
    // has to go on after the first is rejected.
    bus.answer(buildSerialPacket(0x3F, 0x68, hexBytes("00"), qm::app::BusProtocol), qmtest::frameOf("68 04 80 A0 02") + wanted, 5, 1);
    EXPECT_EQ(engine().request(identity), wanted);

    // Command filter: a busy reply uses up an attempt, the retry gets the acknowledgement.
    const BusRequest faults{.receiver = 0x68, .data = hexBytes("04 00"), .replyTo = 0x3F, .replyCommand = 0xA0};
    const QByteArray faultRequest = buildSerialPacket(0x3F, 0x68, hexBytes("04 00"), qm::app::BusProtocol);
    bus.answer(faultRequest, qmtest::frameOf("68 04 3F A1 00"), 5, 1);
    bus.answer(faultRequest, qmtest::frameOf("68 04 3F A0 03"), 5, 1);
    EXPECT_EQ(engine().request(faults), qmtest::frameOf("68 04 3F A0 03"));
    EXPECT_EQ(bus.timesWritten(faultRequest), 2);

    // Its own time-out bounds each wait, whatever "ComTimeout" says.
    const BusRequest unanswered{.receiver = 0x68, .data = hexBytes("0B"), .replyTo = 0x3F, .replyTimeoutMs = 80};
    QByteArray reply = "not asked";
    const qint64 ms = elapsedMs([&] { reply = engine().request(unanswered); });
    EXPECT_TRUE(reply.isEmpty());
    // The request's own time-out replaces only the length of the wait. The retry count still comes
    // from "ComRetries", so 1 + 1 = 2 sendings and at least 2 × 80 = 160 ms.
    EXPECT_EQ(bus.timesWritten(buildSerialPacket(0x3F, 0x68, hexBytes("0B"), qm::app::BusProtocol)), 2);
    EXPECT_GE(ms, 160);
    EXPECT_LT(ms, 1500);
}

TEST_F(SendRequest, InSimulationARequestValueIsAnsweredByItsSimulatedReply) {
    app::SimulationMode = true;
    engine().BusIdleTime = 1000;
    engine().startBusTimers();
    // No bus is opened in this test, so the reply can only come from the request's simulatedReply,
    // which holds the frame as hex text.
    const QByteArray canned = qmtest::frameOf("68 04 3F A0 06");
    BusRequest request{.receiver = 0x68, .data = hexBytes("1B"), .replyTo = 0x3F, .replyCommand = 0xA0,
                       .simulatedReply = BytesToHex(canned)};
    EXPECT_EQ(engine().request(request), canned);
    request.replyCommand = 0xA1;  // the simulated reply is judged by the same filters
    // The canned frame still carries A0, so with A1 wanted the result is empty, not the unfiltered
    // frame.
    EXPECT_TRUE(engine().request(request).isEmpty());
}
