// Read ULF, Code ULF and Read ID against a ULF that answers every request from a table: at once, or 600 ms late
// where no retry is allowed. Each job ends as a row says, and the unit gets the requests the row counts; nothing is
// written but what it holds.
#include "UlfOnTheLine.h"

#include <vector>

namespace {

using qmtest::Ends;
using qmtest::Job;

class UlfJobs : public qmtest::UlfOnTheLine {};

const qmtest::DeviceRow kUlfJobRows[] = {
    {.name = "Answers5ms", .steps = {{Job::Read, Ends::Succeeds, 6}, {Job::Code, Ends::Succeeds, 12}}},
    {.name = "Late600ms_ComRetries0",
     .retries = 0,
     .delayMs = 600,
     .steps = {{Job::ReadId, Ends::SaysLate, 1}, {Job::ReadId}}},
};

}  // namespace

TEST_P(UlfJobs, EachJobEndsAndIsSentAsTheRowSays) {
    const qmtest::FakeUlf unit = sampleUnit();
    deviceAnswers(tableOf(unit, unit.name));
    runSteps();
}

INSTANTIATE_TEST_SUITE_P(Rows, UlfJobs, ::testing::ValuesIn(kUlfJobRows), qmtest::rowName);
