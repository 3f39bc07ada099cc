#pragma once
// The pieces of a window's bus job that need no knowledge of the window (OneInstanceWindow.h puts them together):
// what Close does while the job runs, the lock over the controls the job uses, and the count of running jobs that
// File > Exit waits for.
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace qm {

// What closing a window (its Close button, Esc, the title bar, File > Exit) does while a job of the window runs.
enum class CloseDuringJob {
    Refuse,           // the window stays open: a coding is never left half-written
    FinishThenClose,  // the window hides at once and goes once the job has ended
    StopThenClose,    // the window hides, the job stops after the request under way, then the window goes
};

// The controls a job locks, disabled for the job's length. Whatever enables a locked control meanwhile (a rule
// of the window, a list's click handler) is undone at once and remembered: when the job ends each control gets
// its state from before the job, or the last state asked for during it.
class JobControlLock : public QObject {
public:
    JobControlLock() = default;
    JobControlLock(const JobControlLock&) = delete;
    JobControlLock& operator=(const JobControlLock&) = delete;
    ~JobControlLock() override;

    void lock(const QList<QWidget*>& controls);
    void release();
    bool held() const { return held_; }
    bool isLocked(const QWidget* control) const;
    // The state `control` gets when the job ends; a control that is not locked gets it at once.
    void setEnabledAfterJob(QWidget* control, bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Locked {
        QPointer<QWidget> control;
        bool enabledAfter = true;
    };
    Locked* find(const QObject* control);

    std::vector<Locked> locked_;
    bool held_ = false;
};

// How many window jobs run in the whole program.
int runningWindowJobs();
// True while a window job runs or waits for a poll's turn to end: a poll takes no new turn then, so the job
// gets the bus after the turn under way.
bool windowJobsPending();
// Calls `callback` once no window job runs any more (at once when none runs); dropped when `context` goes first.
void whenWindowJobsEnd(QObject* context, std::function<void()> callback);

namespace detail {
// Counts one running window job for its lifetime; the last one to end calls what waits for them.
class RunningWindowJob {
public:
    RunningWindowJob();
    RunningWindowJob(const RunningWindowJob&) = delete;
    RunningWindowJob& operator=(const RunningWindowJob&) = delete;
    ~RunningWindowJob();
};
// Counts one job that waits for a poll's turn to end, for its lifetime.
class WaitingWindowJob {
public:
    WaitingWindowJob();
    WaitingWindowJob(const WaitingWindowJob&) = delete;
    WaitingWindowJob& operator=(const WaitingWindowJob&) = delete;
    ~WaitingWindowJob();
};
}  // namespace detail

}  // namespace qm
