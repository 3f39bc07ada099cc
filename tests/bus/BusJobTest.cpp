// The bus-job guard: a hold ends with its scope or its move, a job is refused while anything holds the bus, and
// only a job's start clears the way (a poll's turn does not).
#include "bus/BusJob.h"

#include "frame/core/Language.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "support/ErrorMatchers.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingRequester.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(BusJob, OneHoldAtATime) {
    qmtest::ProgramStateGuard state;
    app::CurrentLanguage = QStringLiteral("EN");
    qmtest::RecordingRequester link;
    {
        BusJob job = link.beginBusJob();
        EXPECT_TRUE(job);
        EXPECT_EQ(link.jobStarts, 1);
        EXPECT_FALSE(link.tryBusTurn());
        const auto refused = qmtest::raisedBy([&] { (void)link.beginBusJob(); });
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->number(), err::errBusJobRunning);
        EXPECT_EQ(refused->description(), LoadResString(10019));
        EXPECT_EQ(refused->source(), QStringLiteral("beginBusJob."));
        EXPECT_TRUE(isExpectedError(refused->number()));

        BusJob moved = std::move(job);
        EXPECT_FALSE(job);
        EXPECT_TRUE(link.busJobRunning()) << "the hold moved with its owner";
    }
    EXPECT_FALSE(link.busJobRunning());

    BusJob turn = link.tryBusTurn();
    EXPECT_TRUE(turn);
    EXPECT_EQ(link.jobStarts, 1) << "a poll's turn is no job start";
    EXPECT_QM_ERROR(link.beginBusJob(), err::errBusJobRunning);
    turn.release();
    turn.release();
    EXPECT_FALSE(link.busJobRunning());
    turn = link.beginBusJob();
    EXPECT_EQ(link.jobStarts, 2);
}
