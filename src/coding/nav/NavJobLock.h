#pragma once
// The busy lock of a bus job of the navigation window: the bus buttons and Close locked, the window's close
// refused; at the end the buttons unlocked and the nav type rules' output-mode states applied again.
#include "coding/nav/NavCodingWindow.h"

namespace qm {

class NavCodingWindow::JobLock {
public:
    explicit JobLock(NavCodingWindow& window);
    JobLock(const JobLock&) = delete;
    JobLock& operator=(const JobLock&) = delete;
    ~JobLock() { release(); }
    // Unlocks before the end of the scope (before the closing box).
    void release();

private:
    NavCodingWindow* window_;
};

}  // namespace qm
