// Simulation mode: echoes and canned replies through the normal receive path, the switch, and the test aids.
#include "link/LinkState.h"
#include "LinkFixture.h"

#include "bus/DiagRequests.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "support/Frames.h"

#include <QTimer>

using namespace qm;
using namespace qmtest;

namespace {

class Simulation : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        app::SimulationMode = true;
    }
    void idle() {
        engine().BusIdleTime = 1000;
        engine().startBusTimers();
    }
};
}  // namespace

TEST_F(Simulation, TheEchoComesBackAbout20msAfterEverySendEvenADroppedOne) {
    idle();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(engine().comSendTxMsg(hexBytes("3F 03 68 00 54")));
    // Timers fire in the order they are due, however late a busy machine runs them.
    qsizetype shownAt40ms = -1;
    QTimer::singleShot(40, [&] { shownAt40ms = rawLines().size(); });
    ASSERT_TRUE(waitUntil([&] { return rawLines().size() == 1; }));
    EXPECT_GE(clock.elapsed(), 15);
    ASSERT_TRUE(waitUntil([&] { return shownAt40ms >= 0; }));
    EXPECT_EQ(shownAt40ms, 1);
    EXPECT_TRUE(app::SeenDevices[0x3F]) << "dispatched like real traffic";
    EXPECT_TRUE(engine().TestRxBuffer.empty()) << "delivered entries go";

    engine().Tmr(0).setEnabled(false);
    engine().BusIdleTime = 0;
    EXPECT_FALSE(engine().comSendTxMsg(hexBytes("3F 03 80 00 BC")));
    ASSERT_TRUE(waitUntil([&] { return rawLines().size() == 2; }));
    EXPECT_EQ(rawLines().last(), QStringLiteral("3F 03 80 00 BC"));
}

TEST_F(Simulation, TheCannedReplyComesOncePerRequestNeverForRetries) {
    SaveSetting(QStringLiteral("ComRetries"), 2);
    SaveSetting(QStringLiteral("ComTimeout"), 100);
    idle();
    // 0x24 is no device of the simulated car: its canned reply answers.
    const QString wrongCommand = QStringLiteral("24 04 3F A1 00 BE");
    const QByteArray reply = engine().request({.receiver = 0x24, .data = hexBytes("00"), .replyTo = 0x3F,
            .replyCommand = 0xA0, .simulatedReply = wrongCommand});
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_EQ(rawLines().count(BytesToHex(buildSerialPacket(0x3F, 0x24, hexBytes("00"), qm::app::BusProtocol))), 3);
    EXPECT_EQ(rawLines().count(wrongCommand), 1);
}

TEST_F(Simulation, EveryEntryIsDeliveredOnceInItsOrderAndNoTickIsLeftForAnEmptyBuffer) {
    // A delivery tick that finds nothing marks the bus busy all the same: one left over after every reply once made
    // the next send, 20 ms later, wait 100 ms for an idle bus (a radio status poll every 255 ms instead of 135).
    const QString canned = QStringLiteral("24 04 3F A0 00 BF");
    for (const bool echoWaiting : {false, true}) {
        SCOPED_TRACE(echoWaiting ? "behind the echo of a send" : "alone");
        idle();
        log.lines.clear();
        QStringList expected;
        if (echoWaiting) {
            EXPECT_TRUE(engine().comSendTxMsg(hexBytes("3F 03 80 00 BC")));
            expected.append(QStringLiteral("3F 03 80 00 BC"));
        }
        const QByteArray reply = engine().request({.receiver = 0x24, .data = hexBytes("00"), .replyTo = 0x3F,
                                                   .replyCommand = 0xA0, .simulatedReply = canned});
        EXPECT_EQ(BytesToHex(reply), canned);
        expected << QStringLiteral("3F 03 24 00 18") << canned;
        EXPECT_EQ(rawLines(), expected);
        EXPECT_TRUE(engine().TestRxBuffer.empty());
        EXPECT_FALSE(engine().Tmr(LinkEngine::TmrSimEcho).enabled());
        EXPECT_FALSE(engine().Tmr(LinkEngine::TmrSimReply).enabled());
    }
}

// A loaded machine runs the simulated car's timers late; the echo and the reply are on the line all the same, and
// the wait lasts until they have come.
TEST_F(Simulation, AReplyDeliveredLateByItsTimerIsStillTaken) {
    SaveSetting(QStringLiteral("ComRetries"), 0);
    // A wait shorter than the timers' 20 ms: the reply comes after the deadline.
    SaveSetting(QStringLiteral("ComTimeout"), 1);
    idle();
    const QString canned = QStringLiteral("24 04 3F A0 00 BF");
    const QByteArray reply = engine().request({.receiver = 0x24, .data = hexBytes("00"), .replyTo = 0x3F,
            .replyCommand = 0xA0, .simulatedReply = canned});
    EXPECT_EQ(BytesToHex(reply), canned);
}

TEST_F(Simulation, TheCannedReplyTravelsInTheFormTheLineIsCutInWhateverFormItIsWrittenIn) {
    // Canned replies are written in either form. On Auto the line is cut as I/K: a D-Bus canned reply once arrived
    // as such and was never taken.
    QByteArray ik = hexBytes("24 04 3F A0 01");
    ik.append(char(calcXorChecksum(ik)));
    const QByteArray dbus = convertFrameForm(ik, FormDBus);
    const struct {
        int protocol;
        QByteArray canned;
        QByteArray onTheLine;
    } cases[] = {
        {app::ProtocolDBus, ik, dbus},  {app::ProtocolDBus, dbus, dbus}, {app::ProtocolIK, dbus, ik},
        {app::ProtocolAuto, dbus, ik},  {app::ProtocolAuto, ik, ik},
    };
    idle();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "protocol " << c.protocol << ", canned " << BytesToHex(c.canned).toStdString());
        app::BusProtocol = c.protocol;
        log.lines.clear();
        const QByteArray reply =
            engine().request({.receiver = 0x24, .data = hexBytes("00"), .replyTo = 0x3F, .replyCommand = 0xA0,
                    .simulatedReply = BytesToHex(c.canned)});
        EXPECT_TRUE(rawLines().contains(BytesToHex(c.onTheLine))) << rawLines().join(u'|').toStdString();
        EXPECT_EQ(BytesToHex(reply), BytesToHex(ik)) << "the result is the I/K form";
    }
}

TEST_F(Simulation, SwitchingTheModeSavesItAndRebuildsTheTitle) {
    app::SimulationMode = false;
    engine().menuToolsSimulationMode_Click();
    EXPECT_TRUE(app::SimulationMode);
    EXPECT_TRUE(shell.simulationChecked);
    EXPECT_EQ(GetSetting(QStringLiteral("AppTestMode"), {}), QStringLiteral("1"));
    EXPECT_EQ(shell.captionUpdates, 1);
    engine().menuToolsSimulationMode_Click();
    EXPECT_FALSE(app::SimulationMode);
    EXPECT_EQ(GetSetting(QStringLiteral("AppTestMode"), {}), QStringLiteral("0"));

    // Saved as 1: the next start is in simulation mode, whatever expert mode says.
    SaveSetting(QStringLiteral("AppTestMode"), 1);
    app::ExpertMode = false;
    engine().loadLinkSettings();
    EXPECT_TRUE(app::SimulationMode);
    EXPECT_EQ(shell.captionUpdates, 3);
}

TEST_F(Simulation, EmulateReceiveShowsWithoutDispatching) {
    consumers.scripting = true;
    EXPECT_EQ(engine().EmulateReceive(QStringLiteral("3F 03 00 CS")), hexBytes("3F 03 00 3C"));
    EXPECT_EQ(rawLines(), QStringList{QStringLiteral("3F 03 00 3C")});
    ASSERT_EQ(live.items.size(), 1u);
    EXPECT_TRUE(consumers.calls.isEmpty());
    EXPECT_FALSE(app::SeenDevices[0x3F]);
    EXPECT_EQ(engine().EmulateReceive(QStringLiteral("3F 03 00 3C")), hexBytes("3F 03 00 3C"));
    EXPECT_QM_ERROR(engine().EmulateReceive(QStringLiteral("3F 0G")), err::TypeMismatch);
}

TEST_F(Simulation, TheTestButtonInjectsItsSamples) {
    engine().Command1_Click();
    const QString frame =
        QStringLiteral("68 19 3B 23 62 30 2E 2E 2E 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 35");
    EXPECT_EQ(rawLines(), (QStringList{"3F 4F 11 11 57 3F 7F 01 C8 03 7F 01", frame, "03 7F 01", frame}));

    log.lines.clear();
    app::BusProtocol = app::ProtocolDBus;
    engine().Command1_Click();
    EXPECT_EQ(rawLines(), QStringList{QStringLiteral("80 12 A0 F8 00 80 07 05 03 51 10 10 99 26 15 03 35 86")});

    log.lines.clear();
    app::SimulationMode = false;  // the port's bytes are read instead; no port is open
    engine().Command1_Click();
    EXPECT_TRUE(rawLines().isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Simulation, ADeliveryWaitsWhileAReceiveIsHandled) {
    engine().IsProcessingComReceiveEvent = true;
    engine().putTestMsginTestRxBuffer(hexBytes("3F 03 68 00 54"));
    engine().Tmr(LinkEngine::TmrSimEcho).setEnabled(true);
    pumpFor(80);
    EXPECT_TRUE(rawLines().isEmpty());
    EXPECT_EQ(engine().TestRxBuffer.size(), 1u) << "the entry is kept";
    engine().IsProcessingComReceiveEvent = false;
    ASSERT_TRUE(waitUntil([&] { return rawLines().size() == 1; }));
    EXPECT_TRUE(engine().TestRxBuffer.empty());
}

// A frame the program makes up (here a canned reply) never lands inside a frame of a replay whose first part has
// arrived: it is shown between the replay's frames, and the replay's frame comes out whole.
TEST_F(Simulation, ACannedReplyNeverLandsInsideAFrameStillArriving) {
    const QByteArray replayed = hexBytes("68 0A 18 38 3F 03 68 00 54 01 02 41");
    const QByteArray canned = hexBytes("3F 03 68 00 54");  // the very bytes the replayed frame carries inside
    engine().setReplayReading(true);
    engine().dataBufferUpdaterFromFile(replayed.left(5));
    engine().putTestMsginTestRxBuffer(canned);
    engine().Tmr(LinkEngine::TmrSimReply).setEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return rawLines().size() == 1; }));
    EXPECT_EQ(engine().DataBuffer(), replayed.left(5)) << "the replay's bytes wait for the rest of their frame";
    engine().dataBufferUpdaterFromFile(replayed.mid(5));
    engine().setReplayReading(false);
    engine().resolveDataBuffer();
    EXPECT_EQ(rawLines(), (QStringList{BytesToHex(canned), BytesToHex(replayed)}));
    EXPECT_EQ(linesWith(QStringLiteral("Discarded")), 0);
}

TEST_F(Simulation, BytesFromARealPortAreDropped) {
    PtyBus& bus = openBus();
    bus.send(hexBytes("3F 03 68 00 54"));
    pumpFor(80);
    EXPECT_TRUE(rawLines().isEmpty());
}

TEST_F(Simulation, DiagnosticRequestsRunOnCannedReplies) {
    idle();
    EXPECT_EQ(getFaultMemory(engine(), 0x68), 2);
    EXPECT_EQ(getFaultMemory(engine(), 0x68, QStringLiteral("68 04 3F B0 00 E3")), -4);
    EXPECT_EQ(getBatteryVoltage(engine()), -1);
    app::SeenDevices[0x7F] = true;
    EXPECT_EQ(getBatteryVoltage(engine()), 0x2F98);
}
