// One bus job at a time: a second job is refused with a box and sends nothing, a poll skips its turn while a job
// runs, frames sent without a reply need no hold, and a job starts without replies left from earlier requests.
#include "LinkFixture.h"
#include "support/Frames.h"

#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/MessageBoxes.h"

#include <QTimer>

using namespace qm;
using namespace qmtest;

namespace {

BusRequest identityOf(quint8 device) { return {.receiver = device, .data = hexBytes("00"), .replyTo = dev::kTester}; }
// The identity request to `device` as it goes out on the line.
QByteArray identityFrameTo(quint8 device) {
    return buildSerialPacket(0x3F, device, hexBytes("00"), qm::app::BusProtocol);
}

class BusJobs : public LinkTest {};
}  // namespace

TEST_F(BusJobs, ASecondJobWhileOneRunsIsRefusedWithABoxAndSendsNothing) {
    SaveSetting(QStringLiteral("ComRetries"), 0);
    SaveSetting(QStringLiteral("ComTimeout"), 1000);
    PtyBus& bus = idleBus();
    const QByteArray firstRequest = identityFrameTo(0x68);
    const QByteArray secondRequest = identityFrameTo(0x80);
    const QByteArray firstReply = qmtest::frameOf("68 04 3F A0 01");
    bus.answer(firstRequest, firstReply, 250, 1);
    bus.answer(secondRequest, qmtest::frameOf("80 04 3F A0 02"), 5, 1);

    // Another window's Read is clicked while the first job waits for its reply.
    bool secondRan = false;
    QTimer::singleShot(40, [&] {
        runHandler(nullptr, u"Cmd_Read_Click", QStringLiteral("Read"), [&] {
            const BusJob job = engine().beginBusJob();
            secondRan = true;
            engine().request(identityOf(0x80));
        });
    });
    QByteArray reply;
    runHandler(nullptr, u"Cmd_Code_Click", QStringLiteral("Code"), [&] {
        const BusJob job = engine().beginBusJob();
        EXPECT_TRUE(engine().busJobRunning());
        reply = engine().request(identityOf(0x68));
    });

    EXPECT_EQ(reply, firstReply) << "the running job goes on undisturbed";
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(bus.timesWritten(secondRequest), 0);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, LoadResString(10019));
    EXPECT_EQ(dialogs.messages[0].style, box::Exclamation | box::OkOnly) << "a refusal offers no error report";
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ERROR: Cmd_Read_Click.beginBusJob")));

    // Once the first job has ended the next one runs.
    EXPECT_FALSE(engine().busJobRunning());
    const BusJob next = engine().beginBusJob();
    EXPECT_EQ(engine().request(identityOf(0x80)), qmtest::frameOf("80 04 3F A0 02"));
}

TEST_F(BusJobs, PollsSkipTheirTurnWhileAJobRunsAndFramesWithoutReplyNeedNoHold) {
    SaveSetting(QStringLiteral("ComRetries"), 0);
    SaveSetting(QStringLiteral("ComTimeout"), 60);
    SaveSetting(QStringLiteral("AppBatteryLowCheckTimerIntervalMIN"), 1);
    PtyBus& bus = idleBus();
    app::SeenDevices[0x7F] = true;
    const QByteArray batteryRequest = buildSerialPacket(0x3F, 0x7F, hexBytes("0B"), qm::app::BusProtocol);
    const QByteArray scriptFrame = hexBytes("3F 03 68 00 54");
    {
        const BusJob job = engine().beginBusJob();
        EXPECT_FALSE(engine().tryBusTurn());
        EXPECT_TRUE(engine().comSendTxMsg(scriptFrame));
        engine().Tmr_Timer(LinkEngine::TmrBattery);
        EXPECT_EQ(bus.timesWritten(batteryRequest), 0) << "the battery check skips its turn";
    }
    EXPECT_TRUE(waitUntil([&] { return bus.timesWritten(scriptFrame) == 1; }));
    engine().Tmr_Timer(LinkEngine::TmrBattery);
    EXPECT_EQ(bus.timesWritten(batteryRequest), 1) << "and asks on the next tick";
    EXPECT_FALSE(engine().busJobRunning()) << "a poll holds the bus for its turn only";

    // A job cannot start inside a poll's turn; the poll's pause holds nothing.
    BusJob turn = engine().tryBusTurn();
    ASSERT_TRUE(turn);
    EXPECT_QM_ERROR(engine().beginBusJob(), err::errBusJobRunning);
    turn.release();
    EXPECT_TRUE(engine().beginBusJob());
}

TEST_F(BusJobs, AJobStartsWithoutRepliesLeftFromEarlierRequests) {
    SaveSetting(QStringLiteral("ComRetries"), 0);
    SaveSetting(QStringLiteral("ComTimeout"), 150);
    PtyBus& bus = idleBus();
    const QByteArray request = identityFrameTo(0x80);
    const QByteArray stray = qmtest::frameOf("68 04 3F A0 09");
    // The frame behind the reply stays queued once the reply is taken.
    bus.answer(request, qmtest::frameOf("80 04 3F A0 01") + stray, 0, 1);
    EXPECT_FALSE(engine().request(identityOf(0x80)).isEmpty());
    ASSERT_TRUE(engine().receiveMsgStackFrames().contains(stray));
    {
        const BusJob turn = engine().tryBusTurn();
        EXPECT_TRUE(engine().receiveMsgStackFrames().contains(stray)) << "a poll's turn takes the queue as it is";
    }
    const BusJob job = engine().beginBusJob();
    EXPECT_TRUE(engine().ReceiveMsgStack.isEmpty());
    EXPECT_TRUE(engine().request(identityOf(0x68)).isEmpty()) << "the stray frame is not taken for this job's";
}

// The program closing stops its jobs: the request under way ends after its attempt, asking no more; the job's next
// request ends it as the user's cancel and never goes out; no job or poll turn starts. A job that runs to its end
// (a coding being written) goes on asking.
TEST_F(BusJobs, AStopEndsAJobAtItsNextRequestUnlessItRunsToItsEnd) {
    SaveSetting(QStringLiteral("ComRetries"), 2);
    SaveSetting(QStringLiteral("ComTimeout"), 150);
    PtyBus& bus = idleBus();
    const QByteArray unanswered = identityFrameTo(0x68);
    const QByteArray next = identityFrameTo(0x80);
    const QByteArray nextReply = qmtest::frameOf("80 04 3F A0 02");
    bus.answer(next, nextReply);
    {
        BusJob job = engine().beginBusJob();
        // The stop comes while the first attempt waits for its reply.
        QTimer::singleShot(0, [&] { engine().stopBusJobs(); });
        EXPECT_QM_ERROR(engine().request(identityOf(0x68)), err::UserInterrupt);
        EXPECT_EQ(bus.timesWritten(unanswered), 1) << "no retry";
        EXPECT_QM_ERROR(engine().request(identityOf(0x80)), err::UserInterrupt);
        EXPECT_EQ(bus.timesWritten(next), 0);

        job.runToEnd();
        EXPECT_EQ(engine().request(identityOf(0x80)), nextReply);
    }
    EXPECT_QM_ERROR(engine().beginBusJob(), err::UserInterrupt);
    EXPECT_FALSE(engine().tryBusTurn());
    EXPECT_QM_ERROR(engine().request(identityOf(0x80)), err::UserInterrupt);
    EXPECT_EQ(bus.timesWritten(next), 1);
}
