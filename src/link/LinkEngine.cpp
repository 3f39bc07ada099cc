/*
 * Sets up the link engine, starts its parts as the main window loads, and shuts it down. init
 * connects the port's events to MSComm1_OnComm and the timers to onTimerTick, so work arrives
 * through the event loop. Free functions and global queries reach the running engine through
 * g_instance and have a fallback for when there is none. Waits elsewhere in the engine build on
 * pumpTurn and pumpEvents, during which other handlers can run.
 */
#include "link/LinkEngine.h"

#include "bus/Reply.h"
#include "link/LinkState.h"
#include "frame/core/Language.h"
#include "frame/core/ProgramState.h"
#include "frame/core/Settings.h"
#include "frame/core/SettingsKeys.h"
#include "platform/DeviceWatcher.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>

namespace qm {

namespace {
// The running engine, which answers currentBusOptions().
LinkEngine* g_instance = nullptr;

// Draws nothing: the engine before the main window gives it its view, and in tests that do not look.
class SilentBusStatus : public BusStatusListener {
public:
    void showActivity(Activity) override {}
    void showBusBusy() override {}
    void showBusIdle() override {}
    void showBusIdleFor(int) override {}
    void showBusAsleep() override {}
    bool showBufferFill(int) override { return false; }
    void clearBufferFill() override {}
    bool shrinkBufferScale() override { return true; }
    void frameShown() override {}
    void pollMouse() override {}
};

// Stands in for a missing view, so status_ is never null and its users need no check.
BusStatusListener& silentStatus() {
    static SilentBusStatus silent;
    return silent;
}

// Intervals set up with the controls; 2, 3 and 5 are replaced from the settings.
struct TimerSetup {
    int index;
    int interval;
};
// Indexes 4 and 8 get no interval here; 9 gets its own in init.
constexpr TimerSetup kIntervals[] = {{0, 20},  {1, 200},  {2, 200},  {3, 3000}, {5, 300},
                                     {6, 1000}, {7, 5000}, {10, 100}, {11, 20},  {12, 20}};
}  // namespace

LinkEngine::LinkEngine(MainShell& shell, QObject* parent) : LinkEngine(shell, makeQtSerialPort(), parent) {}

LinkEngine::LinkEngine(MainShell& shell, std::unique_ptr<SerialPortIo> port, QObject* parent)
    : QObject(parent), shell_(shell), status_(&silentStatus()), port_(std::move(port)) {
    init();
    g_instance = this;
}

LinkEngine::~LinkEngine() {
    // Cleared only if it still points here, so an engine made later stays the current one.
    if (g_instance == this) g_instance = nullptr;
    port_->close();
}

void LinkEngine::whenProtocolSet(QObject* context, std::function<void()> onSet) {
    // The connection ends by itself when context is destroyed.
    connect(this, &LinkEngine::busProtocolSet, context, std::move(onSet));
}

BusOptions LinkEngine::busOptions() const {
    BusOptions options = programBusOptions();
    // The decoder names the K1200 buttons while the emulator's window takes frames.
    options.k1200Open = listeners_.isActive(FrameSlot::K1200Emulator);
    return options;
}

BusOptions currentBusOptions() { return g_instance ? g_instance->busOptions() : programBusOptions(); }

void LinkEngine::init() {
    setRepliesSimulatedQuery([] { return app::SimulationMode; });
    // g_instance is read when the question is asked, not captured, so the query stays usable
    // before the engine is registered and after it is gone.
    setNoAnswerQuery([] { return g_instance ? g_instance->whyUnanswered() : NoAnswer{}; });
    for (int i = 0; i < TimerCount; ++i) {
        timers_[i] = new ClassicTimer(this);
        // The index is captured by value, as each connection must keep its own timer number after
        // the loop ends.
        connect(timers_[i], &ClassicTimer::tick, this, [this, i] { onTimerTick(i); });
    }
    for (const TimerSetup& t : kIntervals) timers_[t.index]->setInterval(t.interval);
    const bool fastBatteryCheck = (app::DebugMode || app::VerboseDebugMode) && app::ExpertMode;
    // Every 10 seconds with a debug mode and expert mode both on, otherwise once a minute.
    timers_[TmrBattery]->setInterval(fastBatteryCheck ? 10000 : 60000);
    // The port now has both a unique_ptr and a QObject parent. The member is destroyed before the
    // QObject base deletes its children, and a deleted child leaves its parent's list, so it is
    // deleted once.
    port_->setParent(this);
    connect(port_.get(), &SerialPortIo::commEvent, this, [this](int code) { MSComm1_OnComm(code); });
}

void LinkEngine::loadLinkSettings() {
    Tmr(TmrReplyTimeout).setInterval(int(keys::ComTimeout.read()));
    Tmr(TmrGaugeHold).setInterval(int(keys::ComBufferDisplayHoldTime.read()));
    Tmr(TmrGaugeShrink).setInterval(int(keys::ComBufferDisplayDelayBeforeSizeReduction.read()));
    app::SimulationMode = keys::AppTestMode.isOn();
    shell_.setSimulationMenuChecked(app::SimulationMode);
    displaySimulationMode();
}

// The view is not owned: pass null before destroying it, which brings the silent one back.
void LinkEngine::setBusStatus(BusStatusListener* view) { status_ = view ? view : &silentStatus(); }

void LinkEngine::startBusTimers() {
    Tmr(TmrBusState).setEnabled(true);
    Tmr(TmrIdleAndScript).setEnabled(true);
}

void LinkEngine::startMousePoll() { Tmr(TmrMousePoll).setEnabled(true); }

void LinkEngine::startDeviceWatcher() {
    // Made and connected once, so a second start does not deliver each device event twice.
    if (!watcher_) {
        watcher_ = new DeviceWatcher(this);
        connect(watcher_, &DeviceWatcher::deviceArrival, this, &LinkEngine::onDeviceArrival);
        connect(watcher_, &DeviceWatcher::deviceRemoval, this, &LinkEngine::onDeviceRemoval);
    }
    watcher_->start();
}

void LinkEngine::stopBusJobs() {
    // Stopping the jobs first means no new job can begin while the queue is emptied.
    jobs_.stopJobs();
    dropQueuedScriptFrames();
}

void LinkEngine::shutdown() {
    // Set first: from here on pausesEnd() and closing() are true, so pauses do not hold up the
    // unload.
    shutDown_ = true;
    Tmr(TmrReplyTimeout).setEnabled(false);
    if (watcher_) watcher_->stop();
    stopAwaitingClosingHolder();
    // The port must stay open until logUnreadAtExit has read what still waits in it. The guard
    // closes it on leaving, also when a step below throws.
    const auto closePort = qScopeGuard([this] {
        if (port_->isOpen()) port_->close();
    });
    dropQueuedScriptFrames();
    logUnreadAtExit();
}

void LinkEngine::StatusReady() {
    chain(u"StatusReady", [&] {
        status_->showActivity(BusStatusListener::Activity::Ready);
    });
}

// One turn of a wait: pending events run twice, then a short sleep.
void LinkEngine::pumpTurn() {
    pumpEvents();
    // A wait that looks at its condition once per turn can therefore end about 55 ms late, plus
    // the time the events take.
    QThread::msleep(55);
}

// Pending events run twice, as in every turn of a wait.
void LinkEngine::pumpEvents() {
    // Timer ticks, port events and user actions may run in here, so callers must expect the
    // engine's state to have changed afterwards.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

}  // namespace qm
