// Read ULF, Code ULF and Read ID against a ULF that answers every request from a table: at once, or in one of the
// ways of a device on a real bus: it ignores one request once, sends one reply twice, answers every request 400 to
// 450 ms late, or 600 ms late where no retry is allowed. Each job ends as a row says, and once the misbehaviour is
// behind it the unit gets the requests a prompt one gets; nothing is written but what it holds.
#include "UlfOnTheLine.h"

#include <vector>

namespace {

using qmtest::Ends;
using qmtest::Job;
using qmtest::Once;
using qmtest::Start;

class UlfJobs : public qmtest::UlfOnTheLine {};

const qmtest::DeviceRow kUlfJobRows[] = {
    {.name = "Answers5ms", .steps = {{Job::Read, Ends::Succeeds, 6}, {Job::Code, Ends::Succeeds, 12}}},
    // A retry's prompt answer shows no lateness: Code asks as of a prompt unit, clicked as Read's box closes or
    // once the user has read it.
    {.name = "IgnoresTheSdvReadOnce_CodeAtOnce",
     .once = Once{Once::Does::Skips, "08 02"},
     .steps = {{Job::Read}, {Job::Code, Ends::Succeeds, 12}}},
    {.name = "IgnoresTheSdvReadOnce_CodeAfterReadingTheBox",
     .once = Once{Once::Does::Skips, "08 02"},
     .steps = {{Job::Read}, {.job = Job::Code, .sends = 12, .start = Start::AfterReadingTheBox}}},
    // One stray copy of the identity's reply in Read, Code clicked as Read's box closes: the unit is asked as a
    // prompt one is, in Code and in the Read after it.
    {.name = "CopiesItsIdentityOnce",
     .once = Once{Once::Does::AnswersTwice, "00"},
     .steps = {{Job::Read}, {Job::Code, Ends::Succeeds, 12}, {Job::Read, Ends::Succeeds, 6}}},
    // Read shows how late the unit answers: Code waits for it, each read-back sent once.
    {.name = "Slow400to450ms",
     .delayMs = 400,
     .spreadMs = 50,
     .steps = {{Job::Read}, {.job = Job::Code, .sends = 13, .sendsAtMost = true, .readBacksOnce = true}}},
    // Every request answered at once but the name's write, acknowledged 2.8 s late, with no retry: each Code says
    // the unit did not answer that write in time, or answered it too late; never that there was no response, and
    // the first, whose write went out, never that nothing was written.
    {.name = "NameWriteAcknowledged2800msLate_ComRetries0",
     .retries = 0,
     .later = {{"09 03", 2800}},
     .steps = {{Job::Read, Ends::Succeeds, 6},
               {.job = Job::Code,
                .ends = Ends::SaysItWasLate,
                .neverSays = {qmtest::kNothingWasWritten, qmtest::kNothingHasBeenWritten}},
               {Job::Code, Ends::SaysItWasLate},
               {Job::Code, Ends::SaysItWasLate}}},
    {.name = "Late600ms_ComRetries0",
     .retries = 0,
     .delayMs = 600,
     .steps = {{Job::ReadId, Ends::SaysLate, 1}, {Job::ReadId}}},
    // The last write acknowledged too late: the box names the four values written before it.
    qmtest::writeAcknowledgedTooLateRow(
        "09 02", 6,
        {"\"Speed-dependent volume\"", "\"Name\", \"Passkey\", \"Emergency number\", \"Voice recognition\""}),
};

}  // namespace

TEST_P(UlfJobs, EachJobEndsAndIsSentAsTheRowSays) {
    const qmtest::FakeUlf unit = sampleUnit();
    deviceAnswers(tableOf(unit, unit.name));
    runSteps();
}

INSTANTIATE_TEST_SUITE_P(Rows, UlfJobs, ::testing::ValuesIn(kUlfJobRows), qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(SlowUnit, UlfJobs, ::testing::ValuesIn(qmtest::slowUnitRows({.read = 6, .code = 12})),
                         qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(TalkingUnit, UlfJobs, ::testing::ValuesIn(qmtest::talkingUnitRows({.read = 6, .code = 12})),
                         qmtest::rowName);
