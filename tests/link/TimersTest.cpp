// The classic timer and the ticks of the main window's thirteen timers.
#include "link/LinkState.h"
#include "LinkFixture.h"

#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/ClassicTimer.h"
#include "support/Frames.h"

#include <climits>

using namespace qm;
using namespace qmtest;

namespace {

using Timers = LinkTest;
}  // namespace

// Walks one timer through its states in order: enabled without a period, enabled again in
// mid-period, switched off and on, and given periods out of range. The assertions read the
// remaining time or a lower bound on elapsed time, so a slow machine can delay the test but not
// turn a right result into a failure.
TEST(ClassicTimer, ZeroNeverTicksEnablingKeepsThePeriodOffOnRestarts) {
    ClassicTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &ClassicTimer::tick, [&] { ++ticks; });
    timer.setEnabled(true);
    pumpFor(60);
    EXPECT_EQ(ticks, 0) << "interval 0";

    // Decided by the period's own state, not by how late a loaded machine delivers the ticks.
    timer.setInterval(100);
    // Uses up about 60 of the 100 ms, leaving about 40. Had the next setEnabled(true) restarted
    // the period, the remaining time would jump back to about 100 and exceed `before`.
    pumpFor(60);
    const int before = timer.remainingTime();
    timer.setEnabled(true);  // already on: the period runs on
    EXPECT_LE(timer.remainingTime(), before);

    // Started before the timer goes off, so the measured time covers at least the whole new
    // period.
    QElapsedTimer clock;
    clock.start();
    timer.setEnabled(false);
    EXPECT_FALSE(timer.isTicking());
    timer.setEnabled(true);  // off and on: a new period, never a tick before it has run
    // A tick of the first period may already have been counted on a slow machine, so the wait is
    // for one more than this and not for the first.
    const int atRestart = ticks;
    ASSERT_TRUE(waitUntil([&] { return ticks > atRestart; }, 2000));
    EXPECT_GE(clock.elapsed(), 95);  // a coarse timer may fire up to 5 % early
    // The accepted range ends below 65536, one past the largest unsigned 16-bit value; a negative
    // period raises the same error.
    EXPECT_QM_ERROR(timer.setInterval(65536), err::InvalidPropertyValue);
    EXPECT_QM_ERROR(timer.setInterval(-1), err::InvalidPropertyValue);
}

TEST_F(Timers, IntervalsAfterSetUpAndSettings) {
    // These must be stored before loadLinkSettings reads them. They come back in the table below:
    // 450 at index 5, 250 at index 2 and 3500 at index 3.
    SaveSetting(QStringLiteral("ComTimeout"), 450);
    SaveSetting(QStringLiteral("ComBufferDisplayHoldTime"), 250);
    SaveSetting(QStringLiteral("ComBufferDisplayDelayBeforeSizeReduction"), 3500);
    engine().loadLinkSettings();
    const std::pair<int, int> expected[] = {{0, 20},   {1, 200},   {2, 250}, {3, 3500}, {5, 450},  {6, 1000},
                                            {7, 5000}, {9, 60000}, {10, 100}, {11, 20}, {12, 20}};
    for (const auto& [index, interval] : expected) {
        EXPECT_EQ(engine().Tmr(index).interval(), interval) << "Tmr " << index;
        // Setting up gives the timers their periods but starts none of those listed.
        EXPECT_FALSE(engine().Tmr(index).enabled()) << "Tmr " << index;
    }
    app::DebugMode = true;
    app::ExpertMode = true;
    // The flags are set before the engine is built again, and the battery timer of the new engine
    // then has 10000 ms in place of the 60000 in the table.
    makeEngine(makeQtSerialPort());
    EXPECT_EQ(engine().Tmr(LinkEngine::TmrBattery).interval(), 10000);
    engine().startBusTimers();
    EXPECT_TRUE(engine().Tmr(0).enabled());
    EXPECT_TRUE(engine().Tmr(6).enabled());
}

// Calls the tick by hand, so the number of ticks, and with it the idle time and the queue length,
// is exact. Two frames are queued to show that one tick takes one and leaves the other.
TEST_F(Timers, Tick0CountsIdleTimeAndSendsOneScriptFramePerTick) {
    app::SimulationMode = true;
    consumers.scripting = true;
    engine().BusIdleTime = 1000;
    engine().queueScriptMsg(hexBytes("3F 03 68 00 54"));
    engine().queueScriptMsg(hexBytes("3F 03 80 00 BC"));
    engine().IsProcessingComReceiveEvent = true;
    engine().Tmr_Timer(0);
    EXPECT_EQ(engine().ScriptTxQueue.size(), 2u) << "nothing leaves while a receive is handled";
    engine().IsProcessingComReceiveEvent = false;
    engine().Tmr_Timer(0);
    EXPECT_EQ(engine().ScriptTxQueue.size(), 1u);
    // 1000 plus two ticks of 20 ms: the tick that was held back from sending still counted as idle
    // time.
    EXPECT_EQ(engine().BusIdleTime, 1040);
    // The echo of a script frame shows as sent by the script.
    ASSERT_TRUE(waitUntil([&] { return !live.items.empty(); }));
    EXPECT_EQ(live.items[0].kind, qmItemMessage + qmItemSentByScript);
    engine().Tmr_Timer(0);
    EXPECT_TRUE(engine().ScriptTxQueue.empty());

    // Adding 20 here would pass INT_MAX, and signed overflow is undefined in C++. The counter has
    // to stop at the maximum.
    engine().BusIdleTime = INT_MAX - 5;
    engine().Tmr_Timer(0);
    EXPECT_EQ(engine().BusIdleTime, INT_MAX);
}

// One receive event lights the lamp and starts two timers. Unlike the tests that call Tmr_Timer
// themselves, this one lets the lamp timer run out in the event loop.
TEST_F(Timers, Tick1PutsTheLampOutAndShowsIdle) {
    engine().MSComm1_OnComm(comev::Receive);
    EXPECT_TRUE(shell.lampLit);
    EXPECT_TRUE(engine().Tmr(LinkEngine::TmrKeepAlive).enabled()) << "every received piece restarts the keep-alive";
    EXPECT_TRUE(engine().Tmr(LinkEngine::TmrRxLamp).enabled());
    ASSERT_TRUE(waitUntil([&] { return !shell.lampLit; }, 1000));
    EXPECT_EQ(shell.busStates, (QStringList{"busy", "idle"}));
    // The lamp timer works as a one-shot: its tick switches it off until the next receive starts
    // it again.
    EXPECT_FALSE(engine().Tmr(LinkEngine::TmrRxLamp).enabled());
}

// The steps share BusIdleDisplayTime, to which a tick adds 1000 ms. Setting it just below a limit
// makes the next tick cross that limit, so no real seconds have to pass.
TEST_F(Timers, Tick6IdleSecondsWatchdogAndSleep) {
    for (const int seconds : {1, 2, 3}) {
        engine().Tmr_Timer(6);
        EXPECT_EQ(shell.busStates.last(), QStringLiteral("idle %1 ms").arg(seconds * 1000));
    }
    // A detected protocol with the list at Auto goes back to Auto after 10 s of silence, once.
    engine().setBusProtocol(app::ProtocolIK);
    shell.protocolIndex = 0;
    // The first tick reaches 10000 and reverts the protocol. The second reaches 11000 with the
    // protocol at Auto already, and the count of 1 below shows that it does not revert or log
    // again.
    engine().BusIdleDisplayTime = 9000;
    engine().Tmr_Timer(6);
    engine().Tmr_Timer(6);
    EXPECT_EQ(app::BusProtocol, app::ProtocolAuto);
    EXPECT_FALSE(shell.panelEnabled(panel::Protocol));
    EXPECT_EQ(log.lines.count(QStringLiteral("! Protocol watchdog timer fired: reverting protcol to Auto")), 1);
    // With the list at I/K-bus nothing is reverted.
    engine().setBusProtocol(app::ProtocolIK);
    shell.protocolIndex = 1;
    // The idle time is now 12000 ms, well past the limit, so it is the list's choice alone that
    // keeps the protocol.
    engine().Tmr_Timer(6);
    EXPECT_EQ(app::BusProtocol, app::ProtocolIK);
    // Traffic resumes: the protocol name is shown normally again.
    engine().BusIdleDisplayTime = 0;
    engine().Tmr_Timer(6);
    EXPECT_TRUE(shell.panelEnabled(panel::Protocol));

    // After more than 60 s: asleep, devices forgotten, vehicle panel emptied.
    app::SeenDevices[0x7F] = true;
    shell.panels[panel::Vehicle] = QStringLiteral("WBA1234");
    // One tick makes this 61000 ms. The device and the panel text were filled in just before, so
    // finding them empty afterwards proves that falling asleep cleared them.
    engine().BusIdleDisplayTime = 60000;
    engine().Tmr_Timer(6);
    EXPECT_EQ(engine().BusStatus, 2);
    EXPECT_EQ(shell.busStates.last(), QStringLiteral("asleep"));
    EXPECT_FALSE(app::SeenDevices[0x7F]);
    EXPECT_TRUE(shell.panels.value(panel::Vehicle).isEmpty());
    // The tick's 1000 ms would overflow, so this counter stops at INT_MAX as well.
    engine().BusIdleDisplayTime = INT_MAX - 10;
    engine().Tmr_Timer(6);
    EXPECT_EQ(engine().BusIdleDisplayTime, INT_MAX);
}

TEST_F(Timers, Tick7KeepAliveAsksTheClusterOnDBusOnly) {
    app::SimulationMode = true;
    SaveSetting(QStringLiteral("ComTimeout"), 150);
    engine().BusIdleTime = 1000;
    engine().Tmr_Timer(7);
    EXPECT_TRUE(log.lines.isEmpty()) << "I/K-bus: the tick does nothing";

    engine().setBusProtocol(app::ProtocolDBus);
    // Choosing the D-bus is enough to start the keep-alive; the test does not enable it.
    EXPECT_TRUE(engine().Tmr(LinkEngine::TmrKeepAlive).enabled());
    engine().Tmr_Timer(7);
    EXPECT_EQ(log.lines.value(0), QStringLiteral("! Keep-alive fired (5.0s): requesting IKE identity..."));
    // The expected request is built with the current protocol, so this must come after
    // setBusProtocol.
    EXPECT_TRUE(rawLines().contains(BytesToHex(buildSerialPacket(0x3F, 0x80, hexBytes("00"), qm::app::BusProtocol))));
    EXPECT_TRUE(rawLines().contains(QStringLiteral("80 12 A0 F8 00 80 07 05 03 51 10 10 99 26 15 03 35 86")));
    // The tick leaves its timer running, so the request is repeated while the bus stays quiet.
    EXPECT_TRUE(engine().Tmr(LinkEngine::TmrKeepAlive).enabled());
}

// Follows battVoltMinuteTimer, which a tick raises by one and compares with the stored setting,
// here 2. What happens at that count depends on whether device 0x7F has been seen and, in
// simulation, on the timer's present period.
TEST_F(Timers, Tick9BatteryCheck) {
    app::SimulationMode = true;
    app::DebugMode = true;
    SaveSetting(QStringLiteral("ComTimeout"), 150);
    SaveSetting(QStringLiteral("AppBatteryLowCheckTimerIntervalMIN"), 2);
    engine().BusIdleTime = 1000;
    engine().startBusTimers();
    ClassicTimer& timer = engine().Tmr(LinkEngine::TmrBattery);
    // Sets the long period by hand, because the simulated answer depends on it: busy at 60000 ms,
    // a voltage at 2000 ms.
    timer.setInterval(60000);

    engine().Tmr_Timer(9);
    EXPECT_EQ(engine().battVoltMinuteTimer, 1) << "below the count nothing is asked";
    engine().Tmr_Timer(9);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! Tmr.BatteryVolts: Nav not alive")));
    // The count reached 2 but there was no device to ask, so it starts again from 0 with the timer
    // still on.
    EXPECT_EQ(engine().battVoltMinuteTimer, 0);
    EXPECT_TRUE(timer.enabled());

    // At a long interval the canned answer is busy: again in 2 s, the count kept.
    app::SeenDevices[0x7F] = true;
    // One below the setting, so the next tick raises it to 2 and asks at once.
    engine().battVoltMinuteTimer = 1;
    engine().Tmr_Timer(9);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! Tmr.BatteryVolts: Timer fired, requesting battery volts...")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! Tmr.BatteryVolts: Nav busy, will try again in 2000ms")));
    EXPECT_EQ(timer.interval(), 2000);
    EXPECT_EQ(engine().battVoltMinuteTimer, 2);
    // Then the voltage.
    engine().Tmr_Timer(9);
    // 0x2F98 is 12184 in decimal, the number in the log line below.
    EXPECT_EQ(app::measuredVolts, 0x2F98);
    EXPECT_EQ(shell.batteryShown, QList<int>{0x2F98});
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! Tmr.BatteryVolts: got measuredVolts: 12184, displaying...")));
    // A successful reading sets 10000 ms, not the 60000 that the test had set before the busy
    // answer.
    EXPECT_EQ(timer.interval(), 10000);
    EXPECT_EQ(engine().battVoltMinuteTimer, 0);
    EXPECT_TRUE(timer.enabled());
}

TEST_F(Timers, TickErrorsEndInOneBoxWhileItIsOpen) {
    // No port is open, so a script frame cannot be written.
    engine().BusIdleTime = 1000;
    // The box below stays open for 150 ms, about seven ticks of 20 ms. Twenty frames outlast them
    // even if a failed tick should use one up.
    for (int i = 0; i < 20; ++i) engine().queueScriptMsg(hexBytes("3F 03 68 00 54"));
    dialogs.onMessage = [&](const qmtest::RecordingDialogs::Message&) { pumpFor(150); };  // ticks go on while the box is open
    engine().startBusTimers();
    ASSERT_TRUE(waitUntil([&] { return !dialogs.messages.isEmpty(); }, 1000));
    dialogs.onMessage = nullptr;
    // Stopped before the boxes are counted, so no later tick can add to them.
    engine().Tmr(0).setEnabled(false);
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ERROR: Tmr(0).comSendTxMsg.MSComm1")))
        << log.lines.join(QLatin1Char(0x0A)).toStdString();

    // In developer mode the tick lets the error out to its caller instead of showing a box. Its
    // source then lacks the "Tmr(0)." that the log line above carries.
    app::DeveloperMode = true;
    const auto error = raisedBy([&] { engine().Tmr_Timer(0); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->source(), QStringLiteral("comSendTxMsg.MSComm1"));
}
