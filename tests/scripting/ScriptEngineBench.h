#pragma once
// A script engine on recording hosts in a temporary program folder, with its log lines and boxes recorded.
#include "RecordingScriptHosts.h"
#include "ScriptTestSupport.h"

#include "support/RecordingDialogs.h"
#include "support/RecordingLogSink.h"

namespace qmtest {

struct ScriptEngineBench {
    ScriptProgramDir program;
    RecordingLogSink log;
    RecordingDialogs dialogs;
    RecordingScriptHost host;
    RecordingShellHost shell;
    qm::ScriptEngine engine{host, shell};
};

}  // namespace qmtest
