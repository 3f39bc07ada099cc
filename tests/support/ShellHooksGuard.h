#pragma once
// Restores the shell hooks when a test ends. While it lives, ending the program throws ProgramEnded instead,
// so a fatal box in a test unwinds to the test rather than ending the test run.
#include "frame/core/ShellHooks.h"

namespace qmtest {

struct ProgramEnded {
    int exitCode;
};

class ShellHooksGuard {
public:
    ShellHooksGuard() : saved_(qm::shellHooks()) {
        qm::shellHooks().endProgram = [](int exitCode) { throw ProgramEnded{exitCode}; };
    }
    ~ShellHooksGuard() { qm::shellHooks() = saved_; }
    ShellHooksGuard(const ShellHooksGuard&) = delete;
    ShellHooksGuard& operator=(const ShellHooksGuard&) = delete;

private:
    qm::ShellHooks saved_;
};

}  // namespace qmtest
