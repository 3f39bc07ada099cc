#pragma once
// A window against a device on a pseudo-terminal that answers every request from a fixed table, in one of the ways
// a device on a real bus does: late, past the reply wait of 300 ms, so that where retries are allowed a request
// goes out again and each attempt gets a reply of its own; repeating every reply right after the echo of the
// program's next request, where that request waits for its own answer; slow, answering well after the wait, some
// requests later than the others, up to past the longest the program waits for any device; or leaving one request
// unanswered once. The device holds the same afterwards whatever happens: Read then Code with no change may write
// only the table's writes, which carry what the device holds.
//
// Such a device answered every request. A job against it ends in its success box where the line decides (a row
// says so), and otherwise in the true values or a box that says how the device answered; never in "No response".
// The device runs in the bus's own thread; the test waits for the window's boxes, never for a time.
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "link/ReplyPairing.h"
#include "support/RepeatingDeviceTest.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QByteArray>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qmtest {

// One request as the program puts it on the bus, and the device's reply.
struct Exchange {
    QByteArray request;
    QByteArray reply;
};

// What a device does the first time the program sends it one request of its table; it answers every other send
// as its row says.
struct Once {
    enum class Does {
        Skips,         // takes it off the line unanswered
        AnswersLate,   // answers it `lateMs` after it was seen
        AnswersTwice,  // answers it, and once more right after the echo of the program's next frame
    };
    Does does;
    const char* data;  // the request's data (hex)
    int lateMs = 0;
};

// A job of the window, in the order a row runs them.
enum class Job { Read, Code, ReadId };
// How a job of a row must end.
enum class Ends {
    Succeeds,            // in its success box
    SaysLate,            // in the box that says the device answered after the reply time-out
    SaysTooLate,         // in the box that says it answered later than the program waits for any device, titled
                         // with the job's step
    SucceedsOrSaysLate,
    // In a box that says the device, which answered the job before, did not answer this request in time, or
    // answered after the reply time-out or later than the program waits for any device
    SaysItWasLate,
    Refuses,             // in the window's refusal to code what was not read, sending nothing
    // Code to a unit later than the program waits, after Reads that said so: the window refuses, sending nothing,
    // or asks the unit and says it answered too late, writing nothing
    WritesNothing,
    // The first job to a device later than the program waits, with no retry: nothing came while it waited, and its
    // answer comes after the box, which may say there was no response, or that it answered too late
    NothingCameInTime,
};
// When a job starts after the one before.
enum class Start {
    AsTheBoxCloses,      // as soon as the device has sent what it was to send (RepeatingDeviceTest::userPause)
    AfterReadingTheBox,  // a while later, as a user clicks who has read the box
};
// A text of the language file as a job's box holds it: `fill` where the text has "%%", or any words there.
struct BoxText {
    int id;
    int part = 1;
    const char* fill = nullptr;
};
// That nothing was written, as the box of an answer too late to take says it, and as a coding job's failure does.
inline constexpr BoxText kNothingWasWritten{10034, 3};
inline constexpr BoxText kNothingHasBeenWritten{1680};

// One job of a row, and what the device receives for it.
struct Step {
    Job job;
    Ends ends = Ends::Succeeds;
    int sends = 0;               // the requests the device receives for the job; 0: not counted
    bool sendsAtMost = false;    // `sends` is the most it may receive
    bool readBacksOnce = false;  // every request right after a write is sent once
    Start start = Start::AsTheBoxCloses;
    int withinMs = 0;            // the job ends within this long, one a loaded machine meets; 0: not timed
    bool atItsPace = false;      // the unit is waited for at its pace (DeviceOnTheLineTest::atItsPaceMs)
    std::vector<BoxText> says;       // the job's whole box holds each of these
    std::vector<BoxText> neverSays;  // and none of these
};
// How long a user reads a box before the next click.
inline constexpr int kReadingTheBoxMs = 2000;

// Requests whose data begin with `data` (hex) are answered this late instead of as the row's others are.
struct Later {
    const char* data;
    int delayMs;
};

// How a device answers its table, the program's ComRetries, and what the window must make of it.
struct DeviceRow {
    std::string name;
    int retries = 2;  // ComRetries
    int delayMs = 5;  // a reply goes out this long after its request is seen ...
    int spreadMs = 0;  // ... and up to this much later, fixed for each request of the table
    std::vector<Later> later;  // requests answered later than the others
    PtyBus::RepeatWhen repeat = PtyBus::RepeatWhen::Never;  // every reply sent once more
    std::optional<Once> once;
    // The line decides every request: Read and Code end in their success boxes. Otherwise each ends in its
    // success box or in one that says the device answered in a way the line could not settle.
    bool mustReadAndCode = false;
    // The jobs a test of the window's jobs runs (runSteps), in order, each ending and counted as it says.
    std::vector<Step> steps;
    // The steps run again in the same test with the unit saying a frame of its own to another unit right before
    // each reply (UnitTalk), as on a car. Talking changes nothing: each step sends what it sent plain and ends in the
    // same box, within a quarter more of its time and half a second.
    bool thenTalking = false;
};
inline void PrintTo(const DeviceRow& r, std::ostream* os) { *os << r.name; }
inline std::string rowName(const ::testing::TestParamInfo<DeviceRow>& info) { return info.param.name; }

// The program's default reply wait, which the late device's answers come after.
inline constexpr int kDefaultReplyWaitMs = 300;
inline constexpr int kLateReplyMs[] = {320, 450, 600};
inline constexpr int kLateComRetries[] = {0, 1, 2};

// Late and repeating: each delay with each ComRetries. From `decidedFromRetries` retries on, the line decides
// every request of the window where the reply to a request's first attempt comes while its last attempt waits:
// after that attempt's echo, in its wait. At 600 ms with one retry the reply and the end of the retry's wait fall
// together, and no order of the line decides which comes first.
inline std::vector<DeviceRow> lateRows(std::optional<int> decidedFromRetries = std::nullopt) {
    std::vector<DeviceRow> rows;
    for (int delay : kLateReplyMs)
        for (int retries : kLateComRetries)
            rows.push_back({.name = "Late" + std::to_string(delay) + "ms_ComRetries" + std::to_string(retries),
                            .retries = retries,
                            .delayMs = delay,
                            .repeat = PtyBus::RepeatWhen::AfterNextEcho,
                            .mustReadAndCode = decidedFromRetries && retries >= *decidedFromRetries &&
                                               delay < (retries + 1) * kDefaultReplyWaitMs});
    return rows;
}

// Slow: every reply 400 to 450 ms after its request, once, with the program's default settings. Each reply comes
// in the wait of the request's retry: the device is read and coded.
inline std::vector<DeviceRow> slowRows() {
    return {{.name = "Slow400to450ms", .retries = 2, .delayMs = 400, .spreadMs = 50, .mustReadAndCode = true}};
}

// The most requests a window's Read and Code send to a unit that answers every request once: a prompt unit's
// count, and one confirming send where two of its blocks hold the same and a late unit's answers to them must be
// told apart.
struct WellBehavedCounts {
    int read = 0;
    int code = 0;  // 0: the window has no Code job, and its rows no Code step
};

// Slow units: every request answered once, in order, this late after it was seen, with ComRetries 0 and 2. Up to
// the longest the program waits for any device, the first Read may meet the lateness only after its wait; the next
// Read and Code send no more than the counts, each request waited for at the unit's pace: Code ends within that pace
// and its margin for each send (Step::atItsPace; a window that only reads: its second Read). Later than that, every
// Read but the first says the unit answered too late and Code writes nothing; with retries, the first Read's answer
// to its first send comes within the longest lateness after its last retry's echo, and may be that retry's: it says
// the unit answered late, or too late where the retry's own answer came before its box. CI runs a few latenesses;
// QM_SLOW_UNIT_ROWS=all runs them all.
// One more row where `copyingUnit`: a unit 320 ms late that sends every reply once more right after the next echo is
// read, and coded at its pace, never at the longest wait for each answer it sent before. (A unit with two blocks that
// hold the same answer cannot be read so: a copy of one is the other's answer.)
inline constexpr int kSlowUnitMs[] = {300, 450, 700, 1600, 2200, 2600, 3000};
inline constexpr int kCopyingUnitMs = 320;
inline std::vector<DeviceRow> slowUnitRows(WellBehavedCounts counts, bool copyingUnit = true) {
    const bool all = qgetenv("QM_SLOW_UNIT_ROWS") == "all";
    std::vector<DeviceRow> rows;
    if (copyingUnit) {
        DeviceRow copying{.name = "Copying" + std::to_string(kCopyingUnitMs) + "ms_ComRetries2",
                          .delayMs = kCopyingUnitMs,
                          .repeat = PtyBus::RepeatWhen::AfterNextEcho,
                          .steps = {{Job::Read, Ends::SucceedsOrSaysLate}, {Job::Read}}};
        if (counts.code > 0)
            copying.steps.push_back({.job = Job::Code, .atItsPace = true});
        else
            copying.steps.back().atItsPace = true;
        rows.push_back(std::move(copying));
    }
    for (int late : kSlowUnitMs)
        for (int retries : {0, 2}) {
            const bool inCi = (late == 450 && retries == 2) || (late == 2200 && retries == 0) ||
                              (late == 3000 && retries == 2);
            if (!all && !inCi) continue;
            DeviceRow row{.name = "Slow" + std::to_string(late) + "ms_ComRetries" + std::to_string(retries),
                          .retries = retries,
                          .delayMs = late};
            if (late <= qm::ReplyPairing::kLongestPaceMs) {
                row.steps = {{Job::Read, Ends::SucceedsOrSaysLate},
                             {.job = Job::Read, .sends = counts.read, .sendsAtMost = true}};
                if (counts.code > 0)
                    row.steps.push_back(
                        {.job = Job::Code, .sends = counts.code, .sendsAtMost = true, .atItsPace = true});
                else
                    row.steps.back().atItsPace = true;
            } else {
                row.steps = {{Job::Read, retries == 0 ? Ends::NothingCameInTime : Ends::SaysItWasLate},
                             {.job = Job::Read, .ends = Ends::SaysTooLate, .says = {kNothingWasWritten}}};
                if (counts.code > 0) row.steps.push_back({Job::Code, Ends::WritesNothing});
            }
            rows.push_back(std::move(row));
        }
    return rows;
}

// A unit answering every request 50 ms after its echo, with the program's default settings, plain and then talking
// to other units before each reply: Read and Code (a window that only reads: two Reads) succeed within the counts,
// and talking costs nothing.
inline constexpr int kTalkingUnitMs = 50;
inline std::vector<DeviceRow> talkingUnitRows(WellBehavedCounts counts) {
    DeviceRow row{.name = "Answers" + std::to_string(kTalkingUnitMs) + "ms_PlainThenTalking",
                  .delayMs = kTalkingUnitMs,
                  .steps = {{.job = Job::Read, .sends = counts.read, .sendsAtMost = true}},
                  .thenTalking = true};
    if (counts.code > 0) row.steps.push_back({.job = Job::Code, .sends = counts.code, .sendsAtMost = true});
    else row.steps.push_back({.job = Job::Read, .sends = counts.read, .sendsAtMost = true});
    return {row};
}

// One request of the table, named, that a device answering within 5 to 8 ms leaves unanswered once: its retry is
// answered, with the program's default settings. The device is read and coded.
struct Skipped {
    const char* name;
    const char* data;
};
inline std::vector<DeviceRow> skipsOnceRows(std::initializer_list<Skipped> skipped) {
    std::vector<DeviceRow> rows;
    for (const Skipped& s : skipped)
        rows.push_back({.name = std::string("Skips") + s.name + "Once", .retries = 2, .delayMs = 5, .spreadMs = 3,
                        .once = Once{Once::Does::Skips, s.data}, .mustReadAndCode = true});
    return rows;
}

// What a coding that stopped at a write left in the unit, as its box names it: the area of that write, which it may
// have changed, and the areas written and verified before it (none: the unit's one area, named as the coding).
struct CodingLeft {
    const char* stoppedAt;
    const char* verifiedBefore = nullptr;
};
// A unit that answers every request at once but one coding write, whose data begin with `write`, which it
// acknowledges 2.8 s after it was seen, every time it is sent, with ComRetries 2: no lateness shown before it, the
// write goes out three times, the first acknowledgement coming within the longest lateness after the last send's
// echo. Read reads as of a prompt unit; Code ends in a box that says the unit answered late or too late, and that box
// says what the coding left in the unit, never that nothing was written.
inline constexpr int kWriteAcknowledgedLateMs = 2800;
inline DeviceRow writeAcknowledgedTooLateRow(const char* write, int readSends, CodingLeft left) {
    std::vector<BoxText> says{{.id = 1683, .fill = left.stoppedAt}};
    if (left.verifiedBefore)
        says.insert(says.begin(), {{.id = 1681, .fill = left.stoppedAt}, {.id = 1682, .fill = left.verifiedBefore}});
    return {.name = "OneWriteAcknowledged" + std::to_string(kWriteAcknowledgedLateMs) + "msLate_ComRetries2",
            .retries = 2,
            .later = {{write, kWriteAcknowledgedLateMs}},
            .steps = {{Job::Read, Ends::Succeeds, readSends},
                      {.job = Job::Code,
                       .ends = Ends::SaysItWasLate,
                       .says = std::move(says),
                       .neverSays = {kNothingWasWritten, kNothingHasBeenWritten}}}};
}

class DeviceOnTheLineTest : public RepeatingDeviceTest, public ::testing::WithParamInterface<DeviceRow> {
protected:
    DeviceOnTheLineTest() : RepeatingDeviceTest(GetParam().retries, kDefaultReplyWaitMs) {}

    const DeviceRow& row() const { return GetParam(); }

    // The device answers every request of `table`, each time it is asked, as the row says.
    void deviceAnswers(const std::vector<Exchange>& table) {
        const DeviceRow& r = row();
        // Spread over the range by the request's place, the same in every run.
        const auto delayOf = [&r, &table](std::size_t i) {
            for (const Later& l : r.later)
                if (dataOf(table[i].request).startsWith(qm::HexToBytes(QString::fromLatin1(l.data)))) return l.delayMs;
            return r.delayMs + (r.spreadMs > 0 ? int(i * 13) % (r.spreadMs + 1) : 0);
        };
        if (r.once) {
            const QByteArray data = qm::HexToBytes(QString::fromLatin1(r.once->data));
            const auto it = std::find_if(table.begin(), table.end(),
                                         [&](const Exchange& e) { return dataOf(e.request) == data; });
            EXPECT_NE(it, table.end()) << "the table asks no " << r.once->data;
            if (it != table.end())
                bus().answer(it->request, onceReply(*r.once, it->reply, delayOf(std::size_t(it - table.begin()))));
        }
        if (r.thenTalking) {
            talk_ = std::make_shared<UnitTalk>();
            EXPECT_EQ(talk_->radioTextFrames(), 504) << "the radio's texts to the GT in the shared capture";
        }
        for (std::size_t i = 0; i < table.size(); ++i) {
            bus().answer(table[i].request,
                         PtyBus::Reply{.bytes = table[i].reply, .delayMs = delayOf(i), .repeat = r.repeat,
                                       .before = r.thenTalking ? UnitTalk::before(talk_, quint8(table[i].reply[0]))
                                                               : std::function<QByteArray()>()});
            table_.push_back(table[i].request);
        }
    }

    // What a job of the window ended in: its box (none where it shows none), and whether that is the job's success,
    // or its refusal to code what was not read, and whether the box's title names the job's step.
    struct JobEnd {
        QString box;
        bool succeeded = false;
        bool refused = false;
        bool titledWithItsStep = false;
    };
    // Runs `job` in the window under test; a test of the window's jobs gives it.
    virtual JobEnd run(Job job) {
        ADD_FAILURE() << "no job " << int(job) << " in this window";
        return {};
    }

    // Runs the row's jobs in order, each started as its step says: each ends as its step says, and the device
    // receives for it the requests the step counts.
    void runSteps() {
        if (row().thenTalking) return runPlainThenTalking();
        for (const Step& step : row().steps) {
            if (&step != &row().steps.front()) userPause();
            if (step.start == Start::AfterReadingTheBox) waitUntil([] { return false; }, kReadingTheBoxMs);
            const qsizetype from = link_.bus.written().size();
            const qint64 startedOnTheLine = link_.bus.lineClockMs();
            QElapsedTimer took;
            took.start();
            const JobEnd end = run(step.job);
            const qint64 tookMs = took.elapsed();
            const std::vector<QByteArray> sent = framesFrom(from);
            const std::string job = jobName(step.job) + " #" + std::to_string(&step - &row().steps.front() + 1);
            const std::string what = "\n" + job + " (from " + std::to_string(startedOnTheLine) +
                                     " ms on the line) took " + std::to_string(tookMs) + " ms and said: " +
                                     end.box.toStdString() + "\nIt wrote: " + hexOf(sent);
            if (qEnvironmentVariableIsSet("QM_ROW_FIGURES"))
                std::printf("%s: %d sends, %lld ms: %s\n", job.c_str(), int(sent.size()), qint64(tookMs),
                            end.box.left(90).toUtf8().constData());
            if (step.withinMs > 0) {
                EXPECT_LE(tookMs, step.withinMs) << what;
            }
            if (step.atItsPace) {
                EXPECT_LE(tookMs, atItsPaceMs(int(sent.size()))) << "not waited for at the unit's pace" << what;
            }
            switch (step.ends) {
            case Ends::Succeeds: EXPECT_TRUE(end.succeeded) << what; break;
            case Ends::SaysLate: EXPECT_TRUE(saysLate(end.box)) << what; break;
            case Ends::SaysTooLate:
                EXPECT_TRUE(saysTooLate(end.box)) << what;
                EXPECT_TRUE(end.titledWithItsStep) << what;
                break;
            case Ends::SucceedsOrSaysLate: EXPECT_TRUE(end.succeeded || saysLate(end.box)) << what; break;
            case Ends::SaysItWasLate:
                EXPECT_TRUE(saysNotInTime(end.box) || saysLate(end.box) || saysTooLate(end.box)) << what;
                break;
            case Ends::Refuses:
                EXPECT_TRUE(end.refused) << what;
                EXPECT_TRUE(sent.empty()) << what;
                break;
            case Ends::WritesNothing:
                EXPECT_TRUE(sent.empty() || saysTooLate(end.box)) << what;
                EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), isWrite)) << what;
                break;
            case Ends::NothingCameInTime:
                EXPECT_TRUE(isNoResponse(end.box) || saysTooLate(end.box)) << what;
                EXPECT_TRUE(end.titledWithItsStep) << what;
                break;
            }
            if (step.ends != Ends::NothingCameInTime) {
                EXPECT_FALSE(isNoResponse(end.box)) << what;
            }
            for (const BoxText& text : step.says) EXPECT_TRUE(holds(end.box, text)) << what;
            for (const BoxText& text : step.neverSays) EXPECT_FALSE(holds(end.box, text)) << what;
            if (step.sends > 0) {
                if (step.sendsAtMost) {
                    EXPECT_LE(int(sent.size()), step.sends) << what;
                } else {
                    EXPECT_EQ(int(sent.size()), step.sends) << what;
                }
            }
            for (std::size_t i = 1; step.readBacksOnce && i + 1 < sent.size(); ++i) {
                if (isWrite(sent[i - 1])) {
                    EXPECT_NE(sent[i], sent[i + 1]) << "a read-back sent twice" << what;
                }
            }
        }
        EXPECT_EQ(framesNotInTheTable(), std::vector<std::string>{});
    }

    // The row's steps with the unit answering plainly, then talking to other units before each reply (thenTalking):
    // each plain step succeeds within its count, and each talking one sends as many requests, ends in the same box,
    // within a quarter more of the plain step's time and half a second, and the unit is written only what it holds.
    // The steps run plain twice, the talking ones compared with the second: a program that has heard the unit in a
    // job before may confirm an answer a fresh one takes (the GT's blank SMS number, which equals the hotline's).
    void runPlainThenTalking() {
        ASSERT_TRUE(talk_) << "the unit's table is given first (deviceAnswers)";
        struct Done {
            QString box;
            bool succeeded = false;
            std::vector<QByteArray> sent;
            qint64 tookMs = 0;
        };
        const auto runAll = [this] {
            std::vector<Done> out;
            for (const Step& step : row().steps) {
                userPause();
                const qsizetype from = link_.bus.written().size();
                QElapsedTimer took;
                took.start();
                const JobEnd end = run(step.job);
                out.push_back({end.box, end.succeeded, {}, took.elapsed()});
                out.back().sent = framesFrom(from);
            }
            return out;
        };
        const std::vector<Done> first = runAll();
        const std::vector<Done> plain = runAll();
        talk_->setOn(true);
        const std::vector<Done> talking = runAll();
        talk_->setOn(false);
        for (std::size_t i = 0; i < row().steps.size(); ++i) {
            const Step& step = row().steps[i];
            const Done& p = plain[i];
            const Done& t = talking[i];
            EXPECT_TRUE(first[i].succeeded) << "first plain " << jobName(step.job) << " #" << i + 1
                                            << " said: " << first[i].box.toStdString();
            if (step.sends > 0) {
                EXPECT_LE(int(first[i].sent.size()), step.sends) << "first plain: " << hexOf(first[i].sent);
            }
            const std::string what = "\n" + jobName(step.job) + " #" + std::to_string(i + 1) + " plain took " +
                                     std::to_string(p.tookMs) + " ms, " + std::to_string(p.sent.size()) +
                                     " requests, and said: " + p.box.toStdString() + "\nIt wrote: " + hexOf(p.sent) +
                                     "\nTalking it took " + std::to_string(t.tookMs) + " ms, " +
                                     std::to_string(t.sent.size()) + " requests, and said: " + t.box.toStdString() +
                                     "\nIt wrote: " + hexOf(t.sent);
            if (qEnvironmentVariableIsSet("QM_ROW_FIGURES"))
                std::printf("%s #%d: plain %d sends, %lld ms; talking %d sends, %lld ms\n", jobName(step.job).c_str(),
                            int(i + 1), int(p.sent.size()), qint64(p.tookMs), int(t.sent.size()), qint64(t.tookMs));
            EXPECT_TRUE(p.succeeded) << what;
            if (step.sends > 0) {
                EXPECT_LE(int(p.sent.size()), step.sends) << what;
            }
            EXPECT_TRUE(t.succeeded) << what;
            EXPECT_EQ(t.sent.size(), p.sent.size()) << what;
            EXPECT_EQ(t.box, p.box) << what;
            EXPECT_LE(t.tookMs, p.tookMs * 5 / 4 + 500) << what;
        }
        EXPECT_GE(talk_->said(), int(talking.size())) << "the unit said nothing to others";
        EXPECT_EQ(framesNotInTheTable(), std::vector<std::string>{});
    }

    // The longest a job of `sends` sends takes where the unit is waited for at its pace: for each send the row's
    // lateness and the margin the program gives it, and two seconds for the job and a loaded machine's slow turns.
    // A unit that repeats its replies has an answer it sent before taken at the end of the wait, at its pace where
    // its last latenesses looked steady: a loaded machine's late readings of a steady unit may not, and leave a send
    // at the longest wait (a third of the sends, seen), which is allowed for half of them. Either is short of the
    // longest wait for every send once a job sends a few.
    int atItsPaceMs(int sends) const {
        int late = row().delayMs + row().spreadMs;
        for (const Later& l : row().later) late = std::max(late, l.delayMs);
        const int paced = std::min(qm::ReplyPairing::kLongestPaceMs, late + std::max(200, late / 2));
        const int unsteady = row().repeat == PtyBus::RepeatWhen::Never ? 0 : (sends + 1) / 2;
        return sends * paced + unsteady * qm::ReplyPairing::kLongestPaceMs + 2000;
    }

    // The box that says the device answered only after the reply time-out.
    static bool saysLate(const QString& text) {
        return text.startsWith(qm::LoadResString(10033, 1).section(QStringLiteral("%%"), 0, 0));
    }

    // The box that says the device answered the job's requests before, but not this one within its wait.
    static bool saysNotInTime(const QString& text) {
        return text.startsWith(qm::LoadResString(10035, 1).section(QStringLiteral("%%"), 0, 0));
    }

    // The box that says the device answered later than the program waits for any device.
    static bool saysTooLate(const QString& text) {
        return text.startsWith(qm::LoadResString(10034, 1).section(QStringLiteral("%%"), 0, 0));
    }
    // True when the whole of `box` holds `text` somewhere.
    static ::testing::AssertionResult holds(const QString& box, const BoxText& text) {
        const QStringList pieces = qm::LoadResString(text.id, text.part).split(QStringLiteral("%%"));
        QStringList escaped;
        for (const QString& piece : pieces) escaped.append(QRegularExpression::escape(piece));
        const QString fill = text.fill ? QString::fromUtf8(text.fill) : QString();
        const QString filled = text.fill ? QRegularExpression::escape(fill) : QStringLiteral(".+?");
        const QRegularExpression pattern(escaped.join(filled), QRegularExpression::DotMatchesEverythingOption);
        const std::string said = "\"" + pieces.join(text.fill ? fill : QStringLiteral("...")).toStdString() + "\"";
        if (pattern.match(box).hasMatch()) return ::testing::AssertionSuccess() << "the box says " << said;
        return ::testing::AssertionFailure() << "the box does not say " << said;
    }

    // True when the row's device answers some request later than the program waits for any device.
    bool answersPastTheLongestWait() const {
        const auto past = [](int ms) { return ms > qm::ReplyPairing::kLongestPaceMs; };
        return past(row().delayMs) ||
               std::any_of(row().later.begin(), row().later.end(), [&](const Later& l) { return past(l.delayMs); });
    }

    // Every frame the program wrote that is no request of the table, as hex text: a write of bytes the device
    // did not hold, or a request the table lacks.
    std::vector<std::string> framesNotInTheTable() const {
        std::vector<std::string> out;
        const QByteArray bytes = link_.bus.written();
        for (qsizetype at = 0; at + 1 < bytes.size();) {
            const QByteArray frame = bytes.mid(at, quint8(bytes[at + 1]) + 2);
            if (std::find(table_.begin(), table_.end(), frame) == table_.end())
                out.push_back(qm::BytesToHex(frame).toStdString());
            at += frame.size();
        }
        return out;
    }

    // True when the box last shown after the first `before` boxes is titled with the step `button` starts, alone
    // or as its error; never with a progress text after it.
    bool lastBoxTitledWith(qsizetype before, const QAbstractButton& button) const {
        if (dialogs.messages.size() <= before) return false;
        const QString title = dialogs.messages.last().title;
        const QString step = qm::RemoveMenuControlChars(button.text());
        return title == step || title == step + QStringLiteral(" - ") + qm::LoadResString(50);
    }

    // The plain message of a device that gave no answer.
    static bool isNoResponse(const QString& text) { return text.startsWith(qm::LoadResString(10001, 1)); }
    // A box that says the device answered, but in a way the line could not settle: its answers came late or more
    // than once and could not be told apart, or came only after the reply time-out.
    static bool isHonest(const QString& text) {
        return text.startsWith(qm::LoadResString(10032, 1)) ||
               text.startsWith(qm::LoadResString(10033, 1).section(QStringLiteral("%%"), 0, 0));
    }

    // A job's box, `succeeded` when it is the job's success box, as the row allows: the success box where the line
    // decides, else that or an honest box.
    ::testing::AssertionResult endsAsTheRowAllows(const char* job, const QString& box, bool succeeded) const {
        if (succeeded || (!row().mustReadAndCode && isHonest(box))) return ::testing::AssertionSuccess();
        const char* why = isNoResponse(box) ? " said there was no response from a device that answered every request"
                          : row().mustReadAndCode ? " did not succeed where the line decides"
                                                  : " ended in neither its success box nor an honest one";
        return ::testing::AssertionFailure() << job << why << ": " << box.toStdString() << "\nThe program wrote: "
                                             << framesWritten();
    }

    // Every frame the program wrote, as hex text, in order.
    std::string framesWritten() const {
        std::string out;
        const QByteArray bytes = link_.bus.written();
        for (qsizetype at = 0; at + 1 < bytes.size();) {
            const QByteArray frame = bytes.mid(at, quint8(bytes[at + 1]) + 2);
            out += (at > 0 ? " | " : "") + qm::BytesToHex(frame).toStdString();
            at += frame.size();
        }
        return out;
    }

private:
    static QByteArray dataOf(const QByteArray& frame) { return frame.mid(3, frame.size() - 4); }
    // A frame the program wrote that writes a device's memory or values.
    static bool isWrite(const QByteArray& frame) {
        const QByteArray data = dataOf(frame);
        return !data.isEmpty() && QByteArray("\x07\x09\x1C\x41", 4).contains(data[0]);
    }
    static std::string jobName(Job job) {
        switch (job) {
        case Job::Read: return "Read";
        case Job::Code: return "Code";
        case Job::ReadId: return "Read ID";
        }
        return {};
    }
    static PtyBus::Reply onceReply(const Once& once, const QByteArray& reply, int delayMs) {
        switch (once.does) {
        case Once::Does::Skips: break;
        case Once::Does::AnswersLate: return {.bytes = reply, .delayMs = once.lateMs, .times = 1};
        case Once::Does::AnswersTwice:
            return {.bytes = reply, .delayMs = delayMs, .times = 1, .repeat = PtyBus::RepeatWhen::AfterNextEcho};
        }
        return {.times = 1};
    }
    // The frames the program wrote from the byte `from` of what it wrote on, in order.
    std::vector<QByteArray> framesFrom(qsizetype from) const {
        std::vector<QByteArray> out;
        const QByteArray bytes = link_.bus.written();
        for (qsizetype at = from; at + 1 < bytes.size();) {
            out.push_back(bytes.mid(at, quint8(bytes[at + 1]) + 2));
            at += out.back().size();
        }
        return out;
    }
    static std::string hexOf(const std::vector<QByteArray>& frames) {
        std::string out;
        for (const QByteArray& f : frames) out += (out.empty() ? "" : " | ") + qm::BytesToHex(f).toStdString();
        return out;
    }

    std::vector<QByteArray> table_;
    // What the unit says to others in a row that talks (thenTalking); shared with the bus's thread.
    std::shared_ptr<UnitTalk> talk_;
};

}  // namespace qmtest
