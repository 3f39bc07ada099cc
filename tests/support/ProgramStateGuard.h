#pragma once
// Restores every program-wide value when a test ends, so tests can set flags freely.
#include "frame/core/ProgramState.h"
#include "link/LinkState.h"

namespace qmtest {

class ProgramStateGuard {
public:
    ProgramStateGuard();
    ~ProgramStateGuard();
    ProgramStateGuard(const ProgramStateGuard&) = delete;
    ProgramStateGuard& operator=(const ProgramStateGuard&) = delete;

private:
    bool debug_, verbose_, expert_, e31_, developer_;
    int protocol_;
    bool simulation_;
    QString language_;
    bool startupLogging_, betaBuild_, useBetaRelease_;
    QString appTitle_, versionText_, commandLine_;
    QStringList availableLanguages_;
};

}  // namespace qmtest
