#pragma once
// The lock of a Read or Code of the light-module window: the buttons, Close and every coding control locked and
// the window's close refused while the job runs; at the end Read is open again, and Code only after a good Read
// or Code.
#include "coding/lcm/LcmWindow.h"
#include "frame/ControlBuilding.h"

namespace qm {

class LcmWindow::JobLock {
public:
    explicit JobLock(LcmWindow& window);
    JobLock(const JobLock&) = delete;
    JobLock& operator=(const JobLock&) = delete;
    ~JobLock() { release(false); }
    void release(bool codeAllowed);

private:
    LcmWindow* window_;
};

}  // namespace qm
