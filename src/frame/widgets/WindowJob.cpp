/*
 * Keeps the controls of a running job disabled and counts jobs across the program. A lock records
 * each control's state, disables it and watches it as an event filter until release() gives the
 * recorded state back. Separately, counter objects raise and lower two shared counts, and the last
 * running job to end hands the stored callbacks to the event loop.
 */
#include "frame/widgets/WindowJob.h"

#include "frame/widgets/ControlBuilding.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace qm {

namespace {

int g_runningJobs = 0;
int g_waitingJobs = 0;

struct JobsEndWaiter {
    QPointer<QObject> context;
    std::function<void()> callback;
};

std::vector<JobsEndWaiter>& jobsEndWaiters() {
    static std::vector<JobsEndWaiter> waiters;
    return waiters;
}

}  // namespace

JobControlLock::~JobControlLock() { release(); }

JobControlLock::Locked* JobControlLock::find(const QObject* control) {
    for (Locked& l : locked_)
        if (l.control == control) return &l;
    return nullptr;
}

bool JobControlLock::isLocked(const QWidget* control) const {
    for (const Locked& l : locked_)
        if (l.control == control) return true;
    return false;
}

void JobControlLock::lock(const QList<QWidget*>& controls) {
    release();
    held_ = true;
    for (QWidget* control : controls) {
        if (!control || find(control)) continue;
        // The state is saved before disabling, and the filter goes in last, so this disabling does
        // not pass through eventFilter(). A control listed twice keeps its first record.
        locked_.push_back(Locked{control, ownEnabled(control)});
        control->setEnabled(false);
        control->installEventFilter(this);
    }
}

void JobControlLock::release() {
    if (!held_) return;
    held_ = false;
    // The list is emptied before any control is enabled, so a handler reacting to that reaches
    // setEnabledAfterJob() with nothing locked and takes effect directly.
    const std::vector<Locked> locked = std::exchange(locked_, {});
    for (const Locked& l : locked) {
        if (!l.control) continue;
        l.control->removeEventFilter(this);
        l.control->setEnabled(l.enabledAfter);
    }
}

void JobControlLock::setEnabledAfterJob(QWidget* control, bool enabled) {
    if (!control) return;
    if (Locked* l = find(control)) {
        // Disabling an already disabled widget sends no EnabledChange, so the filter cannot notice
        // that wish; it has to be recorded here.
        l->enabledAfter = enabled;
        return;
    }
    control->setEnabled(enabled);
}

bool JobControlLock::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        auto* control = static_cast<QWidget*>(watched);
        Locked* l = find(control);
        if (l && ownEnabled(control)) {
            // Asked for during the job: kept for its end, undone now.
            l->enabledAfter = true;
            control->setEnabled(false);
        }
    }
    return QObject::eventFilter(watched, event);
}

int runningWindowJobs() { return g_runningJobs; }

bool windowJobsPending() { return g_runningJobs > 0 || g_waitingJobs > 0; }

void whenWindowJobsEnd(QObject* context, std::function<void()> callback) {
    if (!callback) return;
    if (g_runningJobs == 0) {
        callback();
        return;
    }
    jobsEndWaiters().push_back(JobsEndWaiter{context, std::move(callback)});
}

namespace detail {

RunningWindowJob::RunningWindowJob() { ++g_runningJobs; }

RunningWindowJob::~RunningWindowJob() {
    // With two jobs running, the first to end leaves 1 and returns; the second reaches 0 and calls
    // the waiters.
    if (--g_runningJobs > 0) return;
    // Called from the event loop, not from inside the job's last frame: a waiter may close windows.
    for (JobsEndWaiter& waiter : std::exchange(jobsEndWaiters(), {})) {
        if (!waiter.context) continue;
        // The context also guards the timer: if it is destroyed before the event loop gets there,
        // the callback is dropped.
        QTimer::singleShot(0, waiter.context.data(), std::move(waiter.callback));
    }
}

WaitingWindowJob::WaitingWindowJob() { ++g_waitingJobs; }

WaitingWindowJob::~WaitingWindowJob() { --g_waitingJobs; }

}  // namespace detail

}  // namespace qm
