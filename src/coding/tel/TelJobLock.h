#pragma once
// The busy lock of a bus job of the telephone window: every button that starts a job, the unit-type list, the
// fields and Close locked, the window's close refused. At the end the buttons follow the unit type again; Code
// keeps the state it had before the job.
#include "coding/tel/TelWindow.h"

namespace qm {

class TelWindow::JobLock {
public:
    explicit JobLock(TelWindow& window);
    JobLock(const JobLock&) = delete;
    JobLock& operator=(const JobLock&) = delete;
    ~JobLock() { release(); }
    // Unlocks before the end of the scope (before the closing box).
    void release();

private:
    TelWindow* window_;
};

}  // namespace qm
