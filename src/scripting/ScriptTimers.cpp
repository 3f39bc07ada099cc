/*
 * Keeps two maps of timers, filled on demand, and turns the ticks of their timers into two signals
 * that carry the timer's index, so a listener connects once and not once per timer.
 */
#include "scripting/ScriptTimers.h"

namespace qm {

ScriptTimers::ScriptTimers(QObject* parent) : QObject(parent) {
    make(scrTmr_, 0, true);
    make(onTmrEvent_, 0, false);
}

// `wait` alone picks the signal, so it must match the map passed in. The tick is connected only
// when the timer is made; connecting on each call would report one tick several times.
ClassicTimer& ScriptTimers::make(std::map<qint32, std::unique_ptr<ClassicTimer>>& timers, qint32 index, bool wait) {
    auto& slot = timers[index];
    if (!slot) {
        slot = std::make_unique<ClassicTimer>();
        if (wait) connect(slot.get(), &ClassicTimer::tick, this, [this, index] { emit waitEnded(index); });
        else connect(slot.get(), &ClassicTimer::tick, this, [this, index] { emit scriptTimerTick(index); });
    }
    return *slot;
}

ClassicTimer& ScriptTimers::scrTmr(qint32 eventIndex) { return make(scrTmr_, eventIndex, true); }

ClassicTimer& ScriptTimers::OnTmrEvent(qint32 number) { return make(onTmrEvent_, number, false); }

void ScriptTimers::removeWaitTimers() {
    for (auto it = scrTmr_.begin(); it != scrTmr_.end();) {
        it->second->setEnabled(false);
        // Index 0 stays in the map. erase returns the next element, so the loop never steps on
        // from a removed one.
        if (it->first == 0) ++it;
        else it = scrTmr_.erase(it);
    }
}

void ScriptTimers::stopAll() {
    for (auto& entry : scrTmr_) entry.second->setEnabled(false);
    for (auto& entry : onTmrEvent_) entry.second->setEnabled(false);
}

int ScriptTimers::runningCount() const {
    int n = 0;
    for (const auto& entry : scrTmr_) n += entry.second->isTicking() ? 1 : 0;
    for (const auto& entry : onTmrEvent_) n += entry.second->isTicking() ? 1 : 0;
    return n;
}

}  // namespace qm
