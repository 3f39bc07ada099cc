/*
 * Checks that verboseTrace reaches the log only while app::VerboseDebugMode is set, and that a
 * callable passed as the text runs only then, so a silent trace builds no string.
 */
#include "frame/core/LogSink.h"
#include "frame/core/ProgramState.h"

#include "support/ProgramStateGuard.h"
#include "support/RecordingLogSink.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(VerboseTrace, BuildsAndWritesItsTextOnlyInVerboseDebugMode) {
    qmtest::ProgramStateGuard state;
    qmtest::RecordingLogSink log;
    int built = 0;
    // Counts its own calls, so built shows whether verboseTrace ran the callable, apart from
    // whether a line was logged.
    const auto text = [&] {
        ++built;
        return QStringLiteral("! Valid msg found: [3B 05]");
    };
    app::VerboseDebugMode = false;
    verboseTrace(text);
    verboseTrace(QStringLiteral("! dataBufferUpdater running..."));
    EXPECT_EQ(built, 0);  // the receive path pays nothing for its trace
    EXPECT_TRUE(log.lines.isEmpty());

    app::VerboseDebugMode = true;
    verboseTrace(text);
    verboseTrace(QStringLiteral("! dataBufferUpdater running..."));
    EXPECT_EQ(built, 1);
    EXPECT_EQ(log.lines, QStringList({QStringLiteral("! Valid msg found: [3B 05]"),
                                      QStringLiteral("! dataBufferUpdater running...")}));
}
