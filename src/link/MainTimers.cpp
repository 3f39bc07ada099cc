// The main window's thirteen timers and what one tick of each does.
#include "link/LinkEngine.h"
#include "link/LinkState.h"

#include "bus/DiagRequests.h"
#include "frame/core/ByteText.h"
#include "frame/core/LogSink.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/ProgramState.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"

#include <QLocale>

#include <climits>

namespace qm {

namespace {
constexpr int kWatchdogMs = 10000;
constexpr int kSleepMs = 60000;
const QString kKeepAliveCannedReply = QStringLiteral("80 12 A0 F8 00 80 07 05 03 51 10 10 99 26 15 03 35 86");
const QString kBatteryBusyCannedReply = QStringLiteral("7F 03 3F A1 E2");
const QString kBatteryCannedReply =
    QStringLiteral("7F 20 3F A0 00 00 00 00 00 00 09 8D 00 13 D4 00 2F 98 00 04 E5 00 00 00 00 00 00 17 00 00 00 00 02 C0");

// Adds without running over: after weeks of silence the counter stays at its top.
void addSaturating(qint32& counter, int step) { counter = counter > INT_MAX - step ? INT_MAX : counter + step; }
}  // namespace

// A tick run by its timer has no caller: its error ends in the common error box.
void LinkEngine::onTimerTick(int index) {
    runHandlerOnce(shell_.shellWidget(), {}, QStringLiteral("Tmr_Timer"), [&] { Tmr_Timer(index); });
}

void LinkEngine::Tmr_Timer(int index) {
    try {
        tickBody(index);
    } catch (const QmError& e) {
        if (app::DeveloperMode) throw;
        throw e.passedOnBy(QStringLiteral("Tmr(%1)").arg(index));
    }
}

void LinkEngine::queueScriptMsg(const QByteArray& frame) {
    // A script's events still run while the program closes (a load event after its box went with the stop).
    if (closing()) {
        if (!frame.isEmpty()) logNotSentAtClose(frame);
        return;
    }
    ScriptTxQueue.push_back(ScriptTxItem{frame, 1});
}

void LinkEngine::logNotSentAtClose(const QByteArray& frame) {
    WriteLogFile(QStringLiteral("! Frame not sent, the program is closing: [") + BytesToHex(frame) + u']');
}

void LinkEngine::dropQueuedScriptFrames() {
    while (!ScriptTxQueue.empty()) {
        const QByteArray frame = ScriptTxQueue.front().TxMsg;
        ScriptTxQueue.pop_front();
        if (!frame.isEmpty()) logNotSentAtClose(frame);
    }
}

void LinkEngine::tickBody(int index) {
    switch (index) {
    case TmrIdleAndScript: {
        addSaturating(BusIdleTime, Tmr(index).interval());
        if (ScriptTxQueue.empty() || IsProcessingComReceiveEvent || sendingScriptFrame_) return;
        while (!ScriptTxQueue.empty() && ScriptTxQueue.front().TxMsg.isEmpty()) ScriptTxQueue.pop_front();
        if (ScriptTxQueue.empty()) return;
        // Taken off first: a send waits with events running, and the next tick must not send it again.
        const ScriptTxItem item = ScriptTxQueue.front();
        ScriptTxQueue.pop_front();
        sendingScriptFrame_ = true;
        try {
            comSendTxMsg(item.TxMsg, item.SentBy == 1);
        } catch (...) {
            sendingScriptFrame_ = false;
            throw;
        }
        sendingScriptFrame_ = false;
        return;
    }
    case TmrRxLamp:
        Tmr(index).setEnabled(false);
        status_->showBusIdle();
        showPortGone();
        return;
    case TmrGaugeHold:
        Tmr(index).setEnabled(false);
        status_->clearBufferFill();
        return;
    case TmrGaugeShrink:
        if (status_->shrinkBufferScale()) Tmr(index).setEnabled(false);
        return;
    case TmrReplyTimeout:
    case TmrWait:
        // The waits keep their own deadlines; these timers only stop.
        Tmr(index).setEnabled(false);
        return;
    case TmrBusState: tickBusState(); return;
    case TmrKeepAlive: tickKeepAlive(); return;
    case TmrBattery: tickBattery(); return;
    case TmrMousePoll:
        status_->pollMouse();
        return;
    case TmrSimEcho:
    case TmrSimReply: deliverSimulated(index); return;
    default: return;
    }
}

void LinkEngine::tickBusState() {
    addSaturating(BusIdleDisplayTime, Tmr(TmrBusState).interval());
    if (BusIdleDisplayTime >= kWatchdogMs) {
        if (shell_.panelEnabled(panel::Protocol)) shell_.setPanelEnabled(panel::Protocol, false);
        if (shell_.busProtocolIndex() == app::ProtocolAuto && app::BusProtocol != app::ProtocolAuto) {
            WriteLogFile(QStringLiteral("! Protocol watchdog timer fired: reverting protcol to Auto"));
            setBusProtocol(app::ProtocolAuto);
        }
    } else if (!shell_.panelEnabled(panel::Protocol) && app::BusProtocol != app::ProtocolAuto) {
        shell_.setPanelEnabled(panel::Protocol, true);
    }
    BusStatus = BusIdleDisplayTime > kSleepMs ? 2 : 1;
    if (BusStatus == 1) {
        status_->showBusIdleFor(BusIdleDisplayTime);
    } else {
        clearDevicesSeen();
        shell_.showStatusPanel4Text(QString(), false);
        status_->showBusAsleep();
    }
    showPortGone();  // a port whose device went away says so in place of the bus state
}

// A background poll skips its turn without a port to ask through, and during a replay, which is no bus to keep
// awake: its frames would join the replay's.
bool LinkEngine::backgroundPollSkips() const {
    return replayReading_ || (!app::SimulationMode && !port_->isOpen());
}

void LinkEngine::tickKeepAlive() {
    if (app::BusProtocol != app::ProtocolDBus || backgroundPollSkips()) return;
    const BusJob turn = tryBusTurn();
    if (!turn) return;  // a bus job keeps the bus awake itself
    ClassicTimer& timer = Tmr(TmrKeepAlive);
    timer.setEnabled(false);
    WriteLogFile(QStringLiteral("! Keep-alive fired (") + QLocale().toString(timer.interval() / 1000.0, 'f', 1) +
                 QStringLiteral("s): requesting IKE identity..."));
    requestIdentity(*this, 0x80, kKeepAliveCannedReply);
    timer.setEnabled(true);
}

void LinkEngine::tickBattery() {
    ClassicTimer& timer = Tmr(TmrBattery);
    ++battVoltMinuteTimer;
    if (battVoltMinuteTimer < keys::AppBatteryLowCheckTimerIntervalMIN.read()) return;
    if (backgroundPollSkips()) return;  // asked on the next tick
    const BusJob turn = tryBusTurn();
    if (!turn) return;  // asked on the next tick, once the bus job has ended
    try {
        timer.setEnabled(false);
        debugTrace(QStringLiteral("! Tmr.BatteryVolts: Timer fired, requesting battery volts..."));
        const qint16 v =
            getBatteryVoltage(*this, timer.interval() >= 10000 ? kBatteryBusyCannedReply : kBatteryCannedReply);
        verboseTrace(
                 QStringLiteral("! Tmr.BatteryVolts: getBatteryVoltage returned: ") + QString::number(v));
        if (v >= 0) {
            app::measuredVolts = v;
            debugTrace(
                     QStringLiteral("! Tmr.BatteryVolts: got measuredVolts: %1, displaying...").arg(v));
            shell_.showBatteryVoltage(app::CurrentLanguage, app::measuredVolts);
            simulatedBatteryShown_ = app::SimulationMode;
            timer.setInterval(app::DebugMode || app::VerboseDebugMode ? 10000 : 60000);
            verboseTrace(
                     QStringLiteral("! Tmr.BatteryVolts: Volts were good, reset timer to %1").arg(timer.interval()));
        } else if (v == -1) {
            debugTrace(QStringLiteral("! Tmr.BatteryVolts: Nav not alive"));
        } else if (v == -2) {
            debugTrace(QStringLiteral("! Tmr.BatteryVolts: timeout, no response from Nav"));
        } else if (v == -3) {
            timer.setInterval(2000);
            debugTrace(
                     QStringLiteral("! Tmr.BatteryVolts: Nav busy, will try again in %1ms").arg(timer.interval()));
        } else if (v == -4) {
            verboseTrace(QStringLiteral("! Tmr.BatteryVolts: Nav said NAK, doing nothing"));
        } else {
            verboseTrace(QStringLiteral("! Tmr.BatteryVolts: some other response: %1").arg(v));
        }
        if (v != -3) battVoltMinuteTimer = 0;
        timer.setEnabled(true);
    } catch (const QmError& e) {
        ShowErrorMsg(shell_.shellWidget(), e, QStringLiteral("Tmr(BatteryVolts)"), u"Tmr(BatteryVolts)");
    }
}

// One simulated delivery; an entry that could not be taken yet keeps its timer running.
void LinkEngine::deliverSimulated(int timerIndex) {
    Tmr(timerIndex).setEnabled(false);
    MSComm1_OnComm(comev::Receive);
    // Ticks on while entries wait, unless the other delivery timer takes the next one: a tick that finds none
    // marks the bus busy all the same, and the next send, 20 ms later, would wait for the bus to go idle.
    const int other = timerIndex == TmrSimEcho ? TmrSimReply : TmrSimEcho;
    if (app::SimulationMode && !TestRxBuffer.empty() && !Tmr(other).enabled()) Tmr(timerIndex).setEnabled(true);
}

}  // namespace qm
