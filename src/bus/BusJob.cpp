/*
 * Hands out one hold on the bus at a time and tells those who wait when it ends. begin and tryTurn
 * mark the guard held and return a BusJob that points back to it; releasing that object leads to
 * ended, which clears the hold's state and then serves the waiting callbacks. The state is plain
 * flags without a lock.
 */
#include "bus/BusJob.h"

#include "frame/core/Language.h"
#include "frame/core/QmError.h"

namespace qm {

BusJob& BusJob::operator=(BusJob&& other) noexcept {
    if (this != &other) {
        release();
        guard_ = std::exchange(other.guard_, nullptr);
    }
    return *this;
}

void BusJob::release() {
    // The pointer is emptied before ended runs, so a second release, such as the destructor's
    // after an early one, does nothing.
    if (BusJobGuard* guard = std::exchange(guard_, nullptr)) guard->ended();
}

void BusJob::runToEnd() {
    if (guard_) guard_->runsToEnd_ = true;
}

void BusJob::reached(int step, int steps) {
    if (!guard_ || !guard_->runsToEnd_) return;
    guard_->reached_ = {step, steps};
    if (guard_->watchRunningToEnd_) guard_->watchRunningToEnd_();
}

void BusJobGuard::ended() {
    const bool ranToEnd = std::exchange(runsToEnd_, false);
    held_ = false;
    turn_ = false;
    reached_ = {};
    // The flags are already cleared, so a watch that asks runningToEnd here gets nothing and knows
    // the job is over.
    if (ranToEnd && watchRunningToEnd_) watchRunningToEnd_();
    // A callback may take the bus again; later ones then wait for that hold.
    while (!held_ && !whenFree_.empty()) {
        const std::function<void()> next = std::move(whenFree_.front());
        // Taken off the list before it runs, since the callback may itself add to whenFree_.
        whenFree_.erase(whenFree_.begin());
        next();
    }
}

void BusJobGuard::whenFree(std::function<void()> callback) {
    if (!callback) return;
    if (!held_) {
        callback();
        return;
    }
    whenFree_.push_back(std::move(callback));
}

BusJob BusJobGuard::begin() {
    checkNotStopped();
    if (held_)
        throw QmError(err::errBusJobRunning, LoadResString(errorTextId(err::errBusJobRunning)),
                      QStringLiteral("beginBusJob."));
    held_ = true;
    // The hold exists before onJobStart_ runs, so an exception from there still frees the bus.
    BusJob hold(this);
    if (onJobStart_) onJobStart_();
    return hold;
}

BusJob BusJobGuard::tryTurn() {
    if (held_ || stopping_) return {};
    held_ = true;
    turn_ = true;
    return BusJob(this);
}

void BusJobGuard::stopJobs() { stopping_ = true; }

void BusJobGuard::checkNotStopped() const {
    if (stopped()) raiseError(err::UserInterrupt, QString(), QStringLiteral("checkNotStopped."));
}

std::optional<JobStep> BusJobGuard::runningToEnd() const {
    if (!held_ || !runsToEnd_) return std::nullopt;
    return reached_;
}

}  // namespace qm
