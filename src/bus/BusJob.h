#pragma once
// One bus job at a time. A window's job (a read, a write, a scan) holds the bus for its whole length, so the
// request/reply sequences of two jobs never interleave; a poll holds it one turn at a time and skips a turn while
// a job runs. Frames sent without waiting for a reply need no hold.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qm {

class BusJobGuard;

// A hold on the bus, released when it is destroyed. An empty hold (a skipped poll turn) holds nothing.
class BusJob {
public:
    BusJob() = default;
    BusJob(BusJob&& other) noexcept : guard_(std::exchange(other.guard_, nullptr)) {}
    BusJob& operator=(BusJob&& other) noexcept;
    BusJob(const BusJob&) = delete;
    BusJob& operator=(const BusJob&) = delete;
    ~BusJob() { release(); }

    explicit operator bool() const { return guard_ != nullptr; }
    // Ends the hold before the end of the scope (a poll's pause must not hold the bus).
    void release();
    // From here on the job is not cut short when the program stops its jobs (a coding whose writes have begun:
    // no area is left written and not read back); its requests and pauses go on until it ends.
    void runToEnd();
    // How far a job that runs to its end has come: its step `step` of `steps` (a coding: the area being written),
    // for a close that waits for it to say so.
    void reached(int step, int steps);

private:
    friend class BusJobGuard;
    explicit BusJob(BusJobGuard* guard) : guard_(guard) {}
    BusJobGuard* guard_ = nullptr;
};

// How far a job that runs to its end has come; `steps` 0 until it says.
struct JobStep {
    int step = 0;
    int steps = 0;
};

// The program's one guard; the link owns it. Every hold must end before the guard does.
class BusJobGuard {
public:
    // `onJobStart` runs when a job's hold is taken, before the job sends anything (not for a poll's turn).
    explicit BusJobGuard(std::function<void()> onJobStart = {}) : onJobStart_(std::move(onJobStart)) {}
    BusJobGuard(const BusJobGuard&) = delete;
    BusJobGuard& operator=(const BusJobGuard&) = delete;

    // The hold for a whole job; while another hold exists it raises errBusJobRunning and nothing is sent.
    BusJob begin();
    // The hold for one turn of a poll; empty while another hold exists.
    BusJob tryTurn();
    bool held() const { return held_; }
    // True while the hold is a poll's turn, which ends after its one request.
    bool turnHeld() const { return held_ && turn_; }
    // Calls `callback` once the current hold has ended (at once while none exists). A job asked for during a
    // poll's turn runs then: it cannot wait for the turn inside the turn's own reply wait.
    void whenFree(std::function<void()> callback);

    // The program is closing and waits for no one: from now on no job starts and no poll takes a turn, and a
    // request ends the job that makes it as the user's cancel does (error 18, never shown), unless the job runs
    // to its end. The request under way finishes.
    void stopJobs();
    // True once the jobs are stopped, except while a job that runs to its end holds the bus.
    bool stopped() const { return stopping_ && !(held_ && runsToEnd_); }
    // True once the jobs are stopped, also while a job that runs to its end finishes.
    bool stopping() const { return stopping_; }
    // Called before a request's every attempt: raises the user's cancel once the jobs are stopped.
    void checkNotStopped() const;

    // The job that runs to its end, while one holds the bus: how far it has come.
    std::optional<JobStep> runningToEnd() const;
    // `watch` runs whenever a job that runs to its end says how far it has come, and when it ends. One watch at a
    // time; an empty one removes it.
    void watchRunningToEnd(std::function<void()> watch) { watchRunningToEnd_ = std::move(watch); }

private:
    friend class BusJob;
    void ended();

    std::function<void()> onJobStart_;
    std::vector<std::function<void()>> whenFree_;
    bool held_ = false;
    bool turn_ = false;
    bool stopping_ = false;
    bool runsToEnd_ = false;  // the hold is a job's that a stop lets finish
    JobStep reached_;
    std::function<void()> watchRunningToEnd_;
};

}  // namespace qm
