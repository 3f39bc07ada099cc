// The coding job: the order that keeps a write safe, the read-back compare, what stops a write, and what a failed
// job says about the device.
#include "coding/CodingJob.h"

#include "bus/DeviceNames.h"
#include "bus/Reply.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "support/ErrorMatchers.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingLogSink.h"
#include "support/RecordingRequester.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <functional>
#include <map>

using namespace qm;

namespace {
// A GT identity with coding index 08.
const char* kIdentityReply = "3B 22 3F A0 36 39 34 32 39 30 38 31 30 30 38 30 36 31 34 31 38 30 34 30 31 34 35 30 36 37 "
                        "2E 31 30 30 30 A7";

using qmtest::hexBytes;

// Runs a coding job against a recording requester instead of a bus. The plan's hooks append to
// events in the order the job calls them, link keeps each request and pause, and the tests compare
// both with the expected sequence. Replies come from link.replies in order, or from the simulated
// reply in the request when answerWithSimulatedReply is on.
class CodingJobTest : public ::testing::Test {
protected:
    // Declared first, so it is constructed before the other members and destroyed after them.
    qmtest::ProgramStateGuard state;
    qmtest::RecordingLogSink log;
    qmtest::RecordingRequester link;
    std::vector<QString> events;
    // The area's six data bytes. The write sends them behind its command, and the tests build the
    // matching read-back from the same member.
    QByteArray block = hexBytes("05 FF FF FF 41 42");

    // Builds a complete plan that succeeds: identity, one read, one area written and verified,
    // then a restart. Tests take a copy and change the one hook or field they are about. The hooks
    // capture this, so a plan must not be run after the fixture is gone.
    CodingJobPlan plan() {
        CodingJobPlan s;
        s.device = 0x3B;
        s.missingIdentity = MissingIdentity::GoOnIfSimulating;
        s.identityText = QStringLiteral("identity");
        // A blank simulated identity counts as no answer, so under simulation missingIdentity
        // decides: GoOnIfSimulating carries on, Stop raises errNoResponse.
        s.identityReply = QStringLiteral(" ");
        s.checkFields = [this] { events.push_back(QStringLiteral("check")); };
        s.confirm = [this] {
            events.push_back(QStringLiteral("confirm"));
            return true;
        };
        s.started = [this] { events.push_back(QStringLiteral("started")); };
        s.readsBefore = [this](const DeviceIdentity&) {
            CodingStep read;
            read.number = 2;
            read.progressText = QStringLiteral("read");
            read.request.receiver = 0x3B;
            read.request.data = hexBytes("08 00 00 0F");
            // Frame layout: address, length, tester address, status, data, checksum. The length
            // counts what follows it, so 04 covers 3F A0 00 A0, and the last byte is the XOR of
            // those before it.
            read.request.simulatedReply = QStringLiteral("3B 04 3F A0 00 A0");
            return std::vector<CodingStep>{read};
        };
        // Called after the reads and before the first write. The job writes from the returned
        // snapshot, and the event records the coding index to show that the parsed identity
        // reached this hook.
        s.snapshot = [this](const DeviceIdentity& id) {
            events.push_back(QStringLiteral("snapshot CI ") + id.CI);
            CodingSnapshot snap;
            CodingArea area;
            area.writeStep = 3;
            area.writeText = QStringLiteral("write");
            area.verifyStep = 4;
            area.verifyText = QStringLiteral("verify");
            // The job appends the area's bytes to this command, so the request sent is 09 00 00 05
            // FF FF FF 41 42.
            area.writeCommand = hexBytes("09 00 00");
            area.readBackCommand = hexBytes("08 00 00 0F");
            area.bytes = block;
            area.writeReply = QStringLiteral("3B 03 3F A0 A7");
            snap.areas.push_back(area);
            CodingStep restart;
            restart.number = 5;
            restart.progressText = QStringLiteral("restart");
            restart.request.receiver = 0x7F;
            restart.request.data = hexBytes("9F 0C");
            restart.request.simulatedReply = QStringLiteral("7F 03 3F A0 E3");
            // Up to five tries, with the pause only after an empty answer. Two silences followed
            // by a reply therefore give three requests and two waits of 4000 ms.
            restart.tries = 5;
            restart.waitAfterEmptyMs = 4000;
            snap.after.push_back(restart);
            return snap;
        };
        // Logs the number and the text together, for example "3 write", so one comparison of
        // events checks step numbers and hook order at once.
        s.progress = [this](int step, const QString& text) {
            events.push_back(QString::number(step) + u' ' + text);
        };
        return s;
    }
    // Strips the requests down to their data, so a whole run can be compared with one list.
    // Receivers, timeouts and reply filters have to be checked on link.requests.
    std::vector<QByteArray> sentData() const {
        std::vector<QByteArray> out;
        for (const BusRequest& r : link.requests) out.push_back(r.data);
        return out;
    }
    // Recognises a write by its first byte, 09, as in plan(). Areas that write with another
    // command, such as 07 or 10, are not seen by this helper.
    bool wroteAnything() const {
        for (const BusRequest& r : link.requests)
            if (!r.data.isEmpty() && quint8(r.data[0]) == 0x09) return true;
        return false;
    }
};
}  // namespace

TEST_F(CodingJobTest, GoodWriteRunsInOrderAndWritesOnlyTheSnapshot) {
    // One reply for each request, in order: identity, read, write, read-back, then three for the
    // restart. The two empty ones are silent tries.
    link.replies = {hexBytes(kIdentityReply), hexBytes("3B 04 3F A0 00 A0"), hexBytes("3B 03 3F A0 A7"),
                    HexToBytes(builtReadBackReply(0x3B, 0x3F, block) ), {}, {}, hexBytes("7F 03 3F A0 E3")};
    CodingJob job(link, plan());
    job.run();
    // checkFields and confirm come before started and before the first step, and the snapshot is
    // taken between the read and the write. Moving the snapshot after a write, or the confirmation
    // after a request, breaks this list.
    const std::vector<QString> expected = {
        "check", "confirm", "started", "1 identity", "2 read", "snapshot CI 08", "3 write", "4 verify", "5 restart"};
    EXPECT_EQ(events, std::vector<QString>(expected.begin(), expected.end()));
    // The write carries the snapshot's bytes behind its command. The restart appears three times
    // because its first two tries went unanswered.
    const std::vector<QByteArray> data = {hexBytes("00"), hexBytes("08 00 00 0F"), hexBytes("09 00 00") + block,
                                          hexBytes("08 00 00 0F"), hexBytes("9F 0C"), hexBytes("9F 0C"), hexBytes("9F 0C")};
    EXPECT_EQ(sentData(), data);
    EXPECT_EQ(link.waits, (QList<int>{4000, 4000})) << "a pause after each empty restart answer";
    EXPECT_EQ(link.jobStarts, 1);
    EXPECT_FALSE(link.busJobRunning());
    // Request indices here: 0 is the identity, 1 the read, 2 the write, 3 the read-back, and 4 to
    // 6 the restart.
    for (size_t written : {2u, 3u}) {  // the write and its read-back: only a reply to us counts
        EXPECT_EQ(link.requests[written].receiver, 0x3B);
        EXPECT_EQ(link.requests[written].replyTo, std::optional<quint8>(0x3F));
    }
    EXPECT_EQ(link.requests[2].replyCommand, std::nullopt) << "the write takes any status; the job judges it";
    EXPECT_EQ(link.requests[3].replyCommand, std::optional<quint8>(0xA0));
    EXPECT_FALSE(job.failure().has_value());
}

TEST_F(CodingJobTest, ReadBackThatDiffersIsAnErrorAndNothingFollows) {
    QByteArray changed = HexToBytes(builtReadBackReply(0x3B, 0x3F, block));
    // Index 6 is the third data byte, since four header bytes come first: 05 sits at 4, FF at 5
    // and FF at 6. One changed byte in an otherwise equal reply has to be enough to fail the
    // compare.
    changed[6] = char(0xFE);
    link.replies = {hexBytes(kIdentityReply), hexBytes("3B 04 3F A0 00 A0"), hexBytes("3B 03 3F A0 A7"), changed};
    CodingJob job(link, plan());
    const auto error = qmtest::raisedBy([&] { job.run(); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number(), err::errVerifyFailed);
    EXPECT_EQ(error->source(), app::AppTitle);
    // After a failure stepText() still holds the step that failed, which lets the caller name it.
    EXPECT_EQ(job.stepText(), QStringLiteral("verify"));
    EXPECT_EQ(link.requests.size(), 4u) << "no restart after a failed verify";

    // A read-back that stops short of the written bytes is no match either.
    link.requests.clear();
    // The three data bytes 05 FF FF equal the start of the six written. A compare that looked only
    // at the bytes received would accept them, so the length has to count as well.
    link.replies = {hexBytes(kIdentityReply), hexBytes("3B 04 3F A0 00 A0"), hexBytes("3B 03 3F A0 A7"), hexBytes("3B 06 3F A0 05 FF FF 50")};
    EXPECT_QM_ERROR(CodingJob(link, plan()).run(), err::errVerifyFailed);
}

TEST_F(CodingJobTest, NothingIsWrittenWithoutIdentityOnARealBusOrWithABadField) {
    // A silent device on a real bus: the job stops at the identity, whatever the caller's rule.
    for (MissingIdentity rule : {MissingIdentity::Stop, MissingIdentity::GoOnIfSimulating}) {
        // The link is shared by both passes, so its requests are cleared to keep the count of one
        // below meaningful.
        link.requests.clear();
        link.answerWithSimulatedReply = false;
        CodingJobPlan s = plan();
        s.missingIdentity = rule;
        CodingJob job(link, s);
        EXPECT_QM_ERROR(job.run(), err::errNoResponse);
        EXPECT_EQ(job.stepText(), QStringLiteral("identity"));
        EXPECT_EQ(link.requests.size(), 1u);
        EXPECT_FALSE(link.busJobRunning());
    }

    // In simulation mode only the rule that allows it goes on without identity.
    link.answerWithSimulatedReply = true;
    // The two flags are separate: simulating is the mode the job sees, while
    // answerWithSimulatedReply decides what the recording link hands back.
    link.simulating = true;
    link.requests.clear();
    CodingJobPlan stop = plan();
    stop.missingIdentity = MissingIdentity::Stop;
    EXPECT_QM_ERROR(CodingJob(link, stop).run(), err::errNoResponse);
    EXPECT_FALSE(wroteAnything());
    CodingJob(link, plan()).run();
    EXPECT_TRUE(wroteAnything()) << "the simulated device takes the write and gives it back";

    // A snapshot that cannot be taken (a field the codec refuses): the reads ran, nothing is written.
    link.requests.clear();
    CodingJobPlan refused = plan();
    // The return type must be spelled out: the body has no return statement, so the lambda would
    // otherwise be deduced as void and would not fit the hook.
    refused.snapshot = [](const DeviceIdentity&) -> CodingSnapshot { raiseError(err::InvalidPropertyValue); };
    EXPECT_QM_ERROR(CodingJob(link, refused).run(), err::InvalidPropertyValue);
    // The identity and the read have gone out, and the raised error stops the job before the
    // write.
    EXPECT_EQ(link.requests.size(), 2u);
    EXPECT_FALSE(wroteAnything());

    // A field that cannot be coded, or the user's cancel: nothing is asked at all.
    link.requests.clear();
    CodingJobPlan badField = plan();
    // checkFields runs before confirm and before the bus is taken, so a field that cannot be coded
    // costs no request and no question to the user.
    badField.checkFields = [] { raiseError(err::InvalidPropertyValue, QStringLiteral("Region")); };
    EXPECT_QM_ERROR(CodingJob(link, badField).run(), err::InvalidPropertyValue);
    CodingJobPlan cancelled = plan();
    cancelled.confirm = [] { return false; };
    EXPECT_QM_ERROR(CodingJob(link, cancelled).run(), err::UserInterrupt);
    EXPECT_TRUE(link.requests.empty());
    // Five runs got as far as taking the bus: two in the loop, then the Stop rule, the full
    // simulated run and the refused snapshot. The bad field and the cancel ended before that point
    // and add nothing.
    EXPECT_EQ(link.jobStarts, 5) << "the bus is held only once a job has been confirmed";
}

// Raises the same refusal from each hook that runs before the writes, then from the hook that runs
// after one. Before a write it ends as UserInterrupt with the text kept in refusal(). After a
// write it becomes an ordinary error carrying that text, because the user must learn that the
// device may have changed.
TEST_F(CodingJobTest, ARefusalBeforeTheWritesEndsAsTheUsersCancelAndKeepsItsTextAfterThemItIsAFailure) {
    const CodingRefusal refusal{QStringLiteral("Another device"), QStringLiteral("Code"), false};
    struct Case {
        const char* where;
        std::function<void(CodingJobPlan&)> refuseIn;
        // Requests sent by the time the refusal is raised: none at the fields, one after the
        // identity, two once the read has gone out as well.
        size_t requests;
    };
    const Case cases[] = {
        {"the fields", [&](CodingJobPlan& p) { p.checkFields = [&] { refuseCoding(refusal); }; }, 0},
        {"the identity",
         [&](CodingJobPlan& p) { p.checkIdentity = [&](const DeviceIdentity&) { refuseCoding(refusal); }; }, 1},
        // Through the read's own error chain.
        {"a read's reply", [&](CodingJobPlan& p) {
             const auto reads = p.readsBefore;
             // reads is captured by value because it is a local of refuseIn, which has returned by
             // the time the job calls this hook. A reference to it would dangle.
             p.readsBefore = [&, reads](const DeviceIdentity& id) {
                 std::vector<CodingStep> steps = reads(id);
                 // With an error source set, errors from this step pass through the step's own
                 // handling. The refusal must come out of that still as a refusal, with its text
                 // and title unchanged.
                 steps[0].errorSource = QStringLiteral("ReadBlock");
                 steps[0].received = [&](const QByteArray&) { refuseCoding(refusal); };
                 return steps;
             };
         }, 2},
        {"the snapshot",
         [&](CodingJobPlan& p) {
             p.snapshot = [&](const DeviceIdentity&) -> CodingSnapshot { refuseCoding(refusal); };
         },
         2},
    };
    link.simulating = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        link.requests.clear();
        CodingJobPlan p = plan();
        c.refuseIn(p);
        CodingJob job(link, p);
        // runCaught() returns the error as an optional instead of throwing it, so the job's
        // refusal() and failure() can be examined next to it.
        const std::optional<QmError> error = job.runCaught();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->number(), err::UserInterrupt) << "never shown as an error";
        ASSERT_TRUE(job.refusal().has_value());
        EXPECT_EQ(job.refusal()->text, refusal.text);
        EXPECT_EQ(job.refusal()->title, refusal.title);
        EXPECT_FALSE(job.refusal()->warning);
        EXPECT_EQ(link.requests.size(), c.requests);
        EXPECT_FALSE(wroteAnything());
        ASSERT_TRUE(job.failure().has_value());
        // A refusal still records a failure, and that failure says that nothing was written.
        EXPECT_TRUE(job.failure()->nothingWritten());
        EXPECT_FALSE(link.busJobRunning());
    }

    // Once a write has been sent, a refusal is a failure that says what the device may hold.
    link.requests.clear();
    CodingJobPlan late = plan();
    // This hook runs only when a write has gone through, so the refusal can no longer be treated
    // as a plain cancel.
    late.written = [&](const CodingArea&, bool) { refuseCoding(refusal); };
    CodingJob job(link, late);
    const std::optional<QmError> error = job.runCaught();
    ASSERT_TRUE(error.has_value());
    // Number 0 in place of UserInterrupt means the error is no longer taken for a cancel.
    // refusal() is empty for the same reason, and the text moves into the error's description.
    EXPECT_EQ(error->number(), 0);
    EXPECT_EQ(error->description(), refusal.text);
    EXPECT_FALSE(job.refusal().has_value());
    EXPECT_TRUE(wroteAnything());
    ASSERT_TRUE(job.failure().has_value());
    EXPECT_TRUE(job.failure()->areaMayHaveChanged);
    // codingError() puts the refusal's own words first, then a blank line, then what the device
    // may now hold.
    EXPECT_TRUE(codingError(job, *error).description().startsWith(refusal.text + QStringLiteral("\r\n\r\n")));
}

TEST_F(CodingJobTest, SecondJobWhileOneRunsIsRefusedBeforeItSends) {
    // Kept in a named local so that the bus stays taken for the whole of the run below.
    const BusJob other = link.beginBusJob();
    EXPECT_QM_ERROR(CodingJob(link, plan()).run(), err::errBusJobRunning);
    EXPECT_TRUE(link.requests.empty());
}

TEST_F(CodingJobTest, IdentityOfAnotherDeviceStopsBeforeAnyRead) {
    CodingJobPlan s = plan();
    s.checkIdentity = [](const DeviceIdentity& id) {
        // The reply carries index 08 and this check wants 07, so it raises. The single request
        // counted below is the identity itself, which shows that the check comes before the reads.
        if (id.CI != QStringLiteral("07")) raiseError(err::UserInterrupt);
    };
    link.replies = {hexBytes(kIdentityReply)};
    CodingJob job(link, s);
    EXPECT_QM_ERROR(job.run(), err::UserInterrupt);
    EXPECT_EQ(link.requests.size(), 1u);
    EXPECT_FALSE(job.wroteAny());
}

// Two areas with different rules in one job. The first is retried, has its own compare and is
// verified before the second is sent; the second is rejected by its judge, so its read-back
// command 11 never goes out.
TEST_F(CodingJobTest, AreasVerifiedOneByOneWithTheirOwnRepliesAndFurtherIdentitiesFirst) {
    link.simulating = true;
    CodingJobPlan s = plan();
    s.missingIdentity = MissingIdentity::Stop;
    s.identityReply.clear();
    // The first identity is asked of this address instead of the plan's device; the further
    // identity is then asked of 3B, before the snapshot and the writes.
    s.identityDevice = 0x7F;
    s.furtherIdentities = {{0x3B, 2, QStringLiteral("GT")}};
    s.readsBefore = nullptr;
    s.snapshot = [](const DeviceIdentity&) {
        CodingSnapshot snap;
        CodingArea first;
        first.writeCommand = hexBytes("07 01 FF");
        first.bytes = hexBytes("FF FF FF 00");
        first.writeReply = QStringLiteral("3B 03 3F A0 A7");
        first.writeTries = 3;
        first.writeWaitAfterEmptyMs = 4000;
        first.readBackCommand = hexBytes("06");
        first.readBackReply = QStringLiteral("3B 06 3F A0 FF FF FF A6");
        // Skips the four header bytes and compares three data bytes. Four bytes were written, FF
        // FF FF 00, but the reply carries only three, so a plain compare with the written bytes
        // would fail.
        first.readBackMatches = [](const QByteArray& reply) { return reply.mid(4, 3) == hexBytes("FF FF FF"); };
        CodingArea second;
        second.writeCommand = hexBytes("10 00");
        second.bytes = hexBytes("41 42");
        second.writeReply = QStringLiteral("3B 03 3F A2 A5");
        second.writeReplyTimeoutMs = 10000;
        second.judgeWriteReply = [](const QByteArray& reply) {
            // Index 3 is the status byte. The cast matters because char may be signed, and then A0
            // would read as a negative number and never equal 0xA0.
            if (quint8(reply[3]) != 0xA0) raiseError(err::InvalidPropertyValue, QStringLiteral("rejected"));
        };
        second.readBackCommand = hexBytes("11");
        snap.areas = {first, second};
        return snap;
    };
    // The first write needs three tries; the second is rejected by its judge, so nothing reads it back.
    link.replies = {hexBytes(kIdentityReply), hexBytes(kIdentityReply), {}, {}, hexBytes("3B 03 3F A0 A7"), hexBytes("3B 06 3F A0 FF FF FF A6"),
                    hexBytes("3B 03 3F A2 A5")};
    EXPECT_QM_ERROR(CodingJob(link, s).run(), err::InvalidPropertyValue);
    const std::vector<QByteArray> data = {hexBytes("00"), hexBytes("00"), hexBytes("07 01 FF FF FF FF 00"), hexBytes("07 01 FF FF FF FF 00"),
                                          hexBytes("07 01 FF FF FF FF 00"), hexBytes("06"), hexBytes("10 00 41 42")};
    EXPECT_EQ(sentData(), data);
    EXPECT_EQ(link.requests[0].receiver, 0x7F);
    EXPECT_EQ(link.requests[1].receiver, 0x3B);
    EXPECT_EQ(link.waits, (QList<int>{4000, 4000}));
    EXPECT_EQ(link.requests[5].simulatedReply, QStringLiteral("3B 06 3F A0 FF FF FF A6"));
    EXPECT_EQ(link.requests[6].replyTimeoutMs, 10000);
    for (size_t write : {2u, 3u, 4u, 6u}) EXPECT_EQ(link.requests[write].replyCommand, std::nullopt) << write;

    // A further identity that does not answer stops the job before any write, simulated or not.
    link.requests.clear();
    link.replies = {hexBytes(kIdentityReply)};
    link.answerWithSimulatedReply = false;
    EXPECT_QM_ERROR(CodingJob(link, s).run(), err::errNoResponse);
    EXPECT_EQ(link.requests.size(), 2u);
}

namespace {
// Three named areas, each written with 09 and its bytes (its number first) and read back with 08 and its number;
// the device answers by a script of tokens, one per request after the identity:
//   ack, busy, A2, FF, B2: a write's reply with that status; - : no answer at all;
//   rb: the read-back of what was written; rb!: a read-back that differs.
class ThreeAreas : public CodingJobTest {
protected:
    // The area number comes first and the other two bytes depend on it: area 2 gives 02 12 22. No
    // two areas share bytes, so a read-back of the wrong area cannot match.
    static QByteArray areaBytes(int n) { return QByteArray(1, char(n)) + char(0x10 + n) + char(0x20 + n); }
    static QString areaName(int n) { return LoadResString(1363).replace(QStringLiteral("%%"), QString::number(n)); }

    CodingJobPlan threeAreas() {
        CodingJobPlan s = plan();
        s.readsBefore = nullptr;
        s.snapshot = [](const DeviceIdentity&) {
            CodingSnapshot snap;
            for (int n = 1; n <= 3; ++n) {
                CodingArea area;
                area.writeCommand = hexBytes("09");
                // The number follows the command here too, so it is the second byte of a read-back
                // as well as of a write. asked() relies on that.
                area.readBackCommand = QByteArray{"\x08"} + char(n);
                area.bytes = areaBytes(n);
                area.name = areaName(n);
                snap.areas.push_back(area);
            }
            return snap;
        };
        return s;
    }
    // The script's replies, after the identity.
    void script(const QStringList& tokens) {
        link.answerWithSimulatedReply = false;
        link.replies = {hexBytes(kIdentityReply)};
        // Only ack moves this on, so an rb must follow the ack of its own area. In ack, rb, busy,
        // ack, rb the second rb answers for area 2.
        int acknowledged = 0;  // the area a read-back belongs to
        for (const QString& t : tokens) {
            static const std::map<QString, quint8> statuses = {
                {"ack", 0xA0}, {"busy", 0xA1}, {"A2", 0xA2}, {"FF", 0xFF}, {"B2", 0xB2}};
            if (t == QStringLiteral("-")) {
                link.replies.append(QByteArray());
            } else if (statuses.count(t)) {
                link.replies.append(qmtest::replyToTester(0x3B, statuses.at(t)));
                if (t == QStringLiteral("ack")) ++acknowledged;
            } else {
                // Every token that is neither "-" nor a status lands here, so a misspelled one is
                // played as a matching read-back.
                QByteArray data = areaBytes(acknowledged);
                // 7E differs from the third byte of each area, which is 21, 22 or 23.
                if (t == QStringLiteral("rb!")) data[2] = char(0x7E);
                link.replies.append(qmtest::replyToTester(0x3B, 0xA0, data));
            }
        }
    }
    // The requests as W<area> (a write), R<area> (a read-back), after the identity.
    QStringList asked() const {
        QStringList out;
        // Starts at 1 to skip the identity. The names are right only for plans without reads
        // before the writes, as threeAreas() makes them.
        for (size_t i = 1; i < link.requests.size(); ++i) {
            const QByteArray& d = link.requests[i].data;
            out.append((quint8(d[0]) == 0x09 ? u'W' : u'R') + QString::number(int(d[1])));
        }
        return out;
    }
};
}  // namespace

// Each row plays one script and checks the requests, the error, the recorded failure and the text
// shown. A write answered with a refusing status leaves its area unchanged, while silence or a
// differing read-back means it may have changed.
TEST_F(ThreeAreas, EachAreaIsReadBackBeforeTheNextAndAFailureSaysWhatTheDeviceHolds) {
    struct Case {
        const char* what;
        QStringList replies;
        QStringList asked;
        // An empty optional means success, whereas 0 is a real error number: a refused write
        // raises number 0 with the status name as its text.
        std::optional<qint32> error;  // none: the job succeeds
        QString description;   // starts with
        CodingStage stage;
        int where;                 // the failing area
        QStringList verified;      // areas written and verified before it
        // In the rows below this is false when the device answered the write with a refusing
        // status, and true when no answer came or the read-back failed, since the bytes may then
        // have been stored.
        bool changed;              // the failing area may have changed
        std::optional<quint8> status;
    };
    const QString noResponse = LoadResString(10001);
    const QString differs = LoadResString(10005);
    const QStringList none;
    const QStringList first = {areaName(1)};
    const Case cases[] = {
        {"all acknowledged", {"ack", "rb", "ack", "rb", "ack", "rb"}, {"W1", "R1", "W2", "R2", "W3", "R3"}, {}, {},
         CodingStage::After, 0, none, false, {}},
        {"busy once, then acknowledged", {"ack", "rb", "busy", "ack", "rb", "ack", "rb"},
         {"W1", "R1", "W2", "W2", "R2", "W3", "R3"}, {}, {}, CodingStage::After, 0, none, false, {}},
        {"second refused", {"ack", "rb", "A2"}, {"W1", "R1", "W2"}, 0, getDiagCommandName(0xA2), CodingStage::Write, 2,
         first, false, 0xA2},
        {"second busy to the last try", {"ack", "rb", "busy", "busy", "busy"}, {"W1", "R1", "W2", "W2", "W2"}, 0,
         getDiagCommandName(0xA1), CodingStage::Write, 2, first, false, 0xA1},
        {"second not acknowledged", {"ack", "rb", "FF"}, {"W1", "R1", "W2"}, 0, getDiagCommandName(0xFF),
         CodingStage::Write, 2, first, false, 0xFF},
        {"second unanswered", {"ack", "rb", "-"}, {"W1", "R1", "W2"}, err::errNoResponse, noResponse, CodingStage::Write,
         2, first, true, {}},
        {"second read back otherwise", {"ack", "rb", "ack", "rb!"}, {"W1", "R1", "W2", "R2"}, err::errVerifyFailed,
         differs, CodingStage::ReadBack, 2, first, true, {}},
        {"second read-back unanswered", {"ack", "rb", "ack", "-"}, {"W1", "R1", "W2", "R2"}, err::errNoResponse,
         noResponse, CodingStage::ReadBack, 2, first, true, {}},
        {"third with another status", {"ack", "rb", "ack", "rb", "B2"}, {"W1", "R1", "W2", "R2", "W3"}, 0,
         getDiagCommandName(0xB2), CodingStage::Write, 3, {areaName(1), areaName(2)}, false, 0xB2},
        {"first refused", {"A2"}, {"W1"}, 0, getDiagCommandName(0xA2), CodingStage::Write, 1, none, false, 0xA2},
        {"first unanswered", {"-"}, {"W1"}, err::errNoResponse, noResponse, CodingStage::Write, 1, none, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.requests.clear();
        link.waits.clear();
        script(c.replies);
        CodingJob job(link, threeAreas());
        const std::optional<QmError> error = job.runCaught();
        EXPECT_EQ(asked(), c.asked);
        for (size_t i = 1; i < link.requests.size(); ++i) {
            const bool write = link.requests[i].data.startsWith(char(0x09));
            EXPECT_EQ(link.requests[i].replyCommand, write ? std::nullopt : std::optional<quint8>(0xA0))
                << "a write takes any status and is never sent again because of it";
        }
        // The parentheses matter: this builds as many elements of 100 as there were busy replies.
        // With braces it would be a list of two numbers.
        EXPECT_EQ(std::vector<int>(link.waits.begin(), link.waits.end()),
                  std::vector<int>(size_t(c.replies.count(QStringLiteral("busy"))), 100))
            << "a pause after each busy reply";
        // Tests whether an error is expected at all, not whether its number is nonzero. Successful
        // rows end here, so their stage, area and status columns are not compared.
        if (!c.error) {
            EXPECT_FALSE(error.has_value());
            EXPECT_FALSE(job.failure().has_value());
            continue;
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->number(), *c.error);
        EXPECT_TRUE(error->description().startsWith(c.description)) << error->description().toStdString();
        ASSERT_TRUE(job.failure().has_value());
        const CodingFailure& f = *job.failure();
        EXPECT_EQ(f.error.number(), *c.error);
        EXPECT_EQ(f.stage, c.stage);
        EXPECT_EQ(f.where, areaName(c.where));
        EXPECT_EQ(f.verified, c.verified);
        EXPECT_EQ(f.areaMayHaveChanged, c.changed);
        EXPECT_EQ(f.status, c.status);
        // A first write refused with A2 counts as nothing written although a request went out. The
        // same write left unanswered does not.
        EXPECT_EQ(f.nothingWritten(), c.verified.isEmpty() && !c.changed);
        EXPECT_FALSE(f.codingVerified());

        // The box names the area, lists what the device holds, or says that nothing was written.
        const QString text = codingFailureText(f);
        // A tab in a description divides the message from its detail. The added sentences go in
        // before the tab, so only the part ahead of it is compared with the start of the box.
        EXPECT_TRUE(text.startsWith(error->description().section(u'\t', 0, 0))) << text.toStdString();
        EXPECT_TRUE(text.contains(LoadResString(1681).replace(QStringLiteral("%%"), areaName(c.where))));
        EXPECT_EQ(text.contains(LoadResString(1682).replace(QStringLiteral("%%"), c.verified.join(QStringLiteral(", ")))),
                  !c.verified.isEmpty());
        EXPECT_EQ(text.contains(LoadResString(1683).replace(QStringLiteral("%%"), areaName(c.where))), c.changed);
        EXPECT_EQ(text.contains(LoadResString(1680)), f.nothingWritten()) << text.toStdString();
    }
}

// A device that answered later than the program waits: its box says that nothing was written only where the job
// stopped before its first write; once a write went out, what the failure says the device holds takes its place.
TEST_F(ThreeAreas, AnAnswerTooLateSaysNothingWasWrittenOnlyBeforeTheFirstWrite) {
    setNoAnswerQuery([] { return NoAnswer{.why = NoAnswer::Why::TooLate, .replyWaitMs = 300, .longestWaitMs = 2500}; });
    // The query is global, so it is reset even when an ASSERT leaves the test early; otherwise
    // later tests would see the late answer as well.
    const auto linkGone = qScopeGuard([] { setNoAnswerQuery(nullptr); });
    const QString nothingWritten = LoadResString(10034, 3);
    const auto with = [](int id, const QString& name) { return LoadResString(id).replace(QStringLiteral("%%"), name); };
    struct Case {
        const char* what;
        bool readBefore;  // the job reads before its writes (and that read goes unanswered)
        QStringList replies;
        QStringList says;  // besides the text of the answer too late
    };
    const Case cases[] = {
        {"the read before the writes", true, {"-"}, {nothingWritten}},
        {"the first write", false, {"-"}, {with(1683, areaName(1))}},
        {"the second write",
         false,
         {"ack", "rb", "-"},
         {with(1681, areaName(2)), with(1682, areaName(1)), with(1683, areaName(2))}},
        {"the second read-back",
         false,
         {"ack", "rb", "ack", "-"},
         {with(1682, areaName(1)), with(1683, areaName(2))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.requests.clear();
        script(c.replies);
        CodingJobPlan s = threeAreas();
        // Borrows the single read of the base plan. The script's "-" then answers that read, and
        // the job ends before any area is written.
        if (c.readBefore) s.readsBefore = plan().readsBefore;
        CodingJob job(link, s);
        const std::optional<QmError> error = job.runCaught();
        ASSERT_TRUE(error.has_value());
        const QString box = codingError(job, *error).description();
        // Only the text ahead of the first placeholder is compared, because the rest depends on
        // values filled in at run time.
        EXPECT_TRUE(box.startsWith(LoadResString(10034, 1).section(QStringLiteral("%%"), 0, 0))) << box.toStdString();
        EXPECT_TRUE(box.contains(LoadResString(10034, 4))) << box.toStdString();
        for (const QString& text : c.says) EXPECT_TRUE(box.contains(text)) << box.toStdString();
        // Exactly one occurrence before the first write and none after it. The general sentence
        // 1680 must be absent in both cases, or the box would say the same thing twice.
        EXPECT_EQ(box.count(nothingWritten), c.readBefore ? 1 : 0) << box.toStdString();
        EXPECT_FALSE(box.contains(LoadResString(1680))) << box.toStdString();
    }
}

TEST_F(ThreeAreas, TheWindowsJudgeWordsARefusalAndSeesEveryReply) {
    // The judge sees the reply once the busy tries are over, an acknowledgement too; a status it lets pass is
    // still a refusal.
    struct Case {
        const char* what;
        QStringList replies;
        bool judgeRaises;
        // One entry per area rather than per try: three busy replies to the first write give a
        // single A1, because the judge is called when the tries are over.
        QStringList judged;  // the statuses the judge saw
        QString description;
    };
    const Case cases[] = {
        {"acknowledged", {"ack", "rb", "ack", "rb", "ack", "rb"}, true, {"A0", "A0", "A0"}, {}},
        {"refused, in the window's words", {"ack", "rb", "A2"}, true, {"A0", "A2"}, QStringLiteral("window: A2")},
        {"busy, in the window's words", {"busy", "busy", "busy"}, true, {"A1"}, QStringLiteral("window: A1")},
        {"refused, let pass", {"FF"}, false, {"FF"}, getDiagCommandName(0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.requests.clear();
        script(c.replies);
        QStringList judged;
        CodingJobPlan s = threeAreas();
        // Copies the original hook before it is replaced. Calling s.snapshot from inside the new
        // one would make it call itself without end.
        const auto areas = s.snapshot;
        s.snapshot = [&](const DeviceIdentity& id) {
            CodingSnapshot snap = areas(id);
            for (CodingArea& a : snap.areas)
                a.judgeWriteReply = [&](const QByteArray& reply) {
                    // ByteAt counts from 1, so position 4 is the status byte that other tests read
                    // as reply[3].
                    const QString status = ByteHex(ByteAt(reply, 4));
                    judged.append(status);
                    if (c.judgeRaises && status != QStringLiteral("A0"))
                        throw QmError(0, QStringLiteral("window: ") + status, QString());
                };
            return snap;
        };
        CodingJob job(link, s);
        const std::optional<QmError> error = job.runCaught();
        EXPECT_EQ(judged, c.judged);
        // An empty description marks the row that is expected to succeed.
        EXPECT_EQ(error.has_value(), !c.description.isEmpty());
        if (error) {
            EXPECT_EQ(error->description(), c.description);
        }
    }
}

// Covers areas whose write is answered with the bytes themselves. When the echo differs, the job
// sends the old bytes with the same command and calls them restored only if that second write
// echoes them exactly. Silence, another echo or a refusal leaves the area as possibly changed.
TEST_F(CodingJobTest, ARestoreCountsOnlyWhenItsOwnEchoMatches) {
    // The device echoes other bytes than those written; the old bytes go back with the same command.
    const QByteArray oldBytes = hexBytes("01 0C 00 01");
    const QByteArray newBytes = hexBytes("01 0C 01 01");
    const QByteArray otherEcho = hexBytes("01 0C 03 01");
    const QByteArray echoOfOld = HexToBytes(builtReadBackReply(0x3B, 0x3F, oldBytes));
    // An echoed area whose old bytes go back when the echo differs.
    const auto voiceArea = [&](const QString& name) {
        CodingArea voice;
        voice.name = name;
        voice.writeCommand = hexBytes("09");
        voice.readBackCommand = hexBytes("08 01");
        voice.bytes = newBytes;
        // The reply to the write is compared with the bytes sent. Only a matching echo leads on to
        // the read-back; a differing one leads to the restore.
        voice.echoed = true;
        voice.restoreBytes = oldBytes;
        return voice;
    };
    struct Case {
        const char* what;
        QByteArray restoreReply;
        qint32 error;
        CodingStage stage;
        bool restored;
        std::optional<quint8> status;
    };
    const Case cases[] = {
        {"echoed back", echoOfOld, err::errVerifyFailed, CodingStage::Write, true, {}},
        {"unanswered", {}, err::errNoResponse, CodingStage::Restore, false, {}},
        {"echoed otherwise", HexToBytes(builtReadBackReply(0x3B, 0x3F, otherEcho)), err::errVerifyFailed,
         CodingStage::Restore, false, {}},
        {"refused", qmtest::replyToTester(0x3B, 0xA2), 0, CodingStage::Restore, false, 0xA2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodingJobPlan s = plan();
        s.readsBefore = nullptr;
        s.snapshot = [&](const DeviceIdentity&) { return CodingSnapshot{{voiceArea(QStringLiteral("Voice recognition"))}}; };
        QByteArray echoSeen;
        std::vector<bool> written;
        s.echoDiffers = [&](const CodingArea&, const QByteArray& echo) { echoSeen = echo; };
        s.written = [&](const CodingArea&, bool restore) { written.push_back(restore); };
        link.requests.clear();
        link.answerWithSimulatedReply = false;
        // The first write sends 01 0C 01 01 but gets 01 0C 00 01 echoed, so it fails in each row.
        // The third reply answers the restore and is what the rows vary.
        link.replies = {hexBytes(kIdentityReply), echoOfOld, c.restoreReply};
        CodingJob job(link, s);
        const std::optional<QmError> error = job.runCaught();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->number(), c.error);
        // The hook receives the data alone, without header or checksum.
        EXPECT_EQ(echoSeen, oldBytes);
        // The flag tells a restore (true) from an ordinary write (false). The failed first write
        // is not reported at all.
        EXPECT_EQ(written, c.restored ? std::vector<bool>{true} : std::vector<bool>{})
            << "the old coding is claimed back only after its echo";
        const std::vector<QByteArray> data = {hexBytes("00"), hexBytes("09") + newBytes, hexBytes("09") + oldBytes};
        EXPECT_EQ(sentData(), data) << "no read-back after a failed echo";
        const CodingFailure& f = *job.failure();
        EXPECT_EQ(f.stage, c.stage);
        EXPECT_EQ(f.restored, c.restored);
        EXPECT_EQ(f.status, c.status);
        EXPECT_EQ(f.areaMayHaveChanged, !c.restored);
        // Holds even after a successful restore, where no area is verified and none may have
        // changed: bytes were sent and then put back, which is not the same as nothing written.
        EXPECT_FALSE(f.nothingWritten());
        const QString text = codingFailureText(f);
        const QString name = QStringLiteral("Voice recognition");
        EXPECT_EQ(text.contains(LoadResString(1684).replace(QStringLiteral("%%"), name)), c.restored) << text.toStdString();
        EXPECT_EQ(text.contains(LoadResString(1685).replace(QStringLiteral("%%"), name)), !c.restored) << text.toStdString();
    }

    // A matching echo goes on to the read-back; in simulation the echo and read-back are built from the bytes.
    link.requests.clear();
    link.simulating = true;
    link.answerWithSimulatedReply = true;
    CodingJobPlan s = plan();
    s.snapshot = [&](const DeviceIdentity&) { return CodingSnapshot{{voiceArea({})}}; };
    std::vector<bool> written;
    s.written = [&](const CodingArea&, bool restore) { written.push_back(restore); };
    CodingJob good(link, s);
    good.run();
    EXPECT_EQ(written, std::vector<bool>{false});
    // Request 2 is the write, after the identity and the read. Length 07 covers 3F, A0, four data
    // bytes and the checksum, and AE is the XOR of the eight bytes before it.
    EXPECT_EQ(HexToBytes(link.requests[2].simulatedReply.trimmed()), hexBytes("3B 07 3F A0 01 0C 01 01 AE"))
        << "length byte counts the data written";
}

// A failure after the last verified area must not cast doubt on the coding. Here the restart first
// stays silent and then answers too briefly; both times the failure belongs to the After stage and
// the text says the coding stands.
TEST_F(CodingJobTest, AStepAfterVerifiedWritesThatFailsLeavesTheCodingWrittenAndVerified) {
    // The restart of plan(): five tries, none answered.
    link.answerWithSimulatedReply = false;
    link.replies = {hexBytes(kIdentityReply), hexBytes("3B 04 3F A0 00 A0"), hexBytes("3B 03 3F A0 A7"),
                    HexToBytes(builtReadBackReply(0x3B, 0x3F, block))};
    CodingJob job(link, plan());
    EXPECT_QM_ERROR(job.run(), err::errNoResponse);
    // Identity, read, write and read-back make four, and the restart uses up all five of its
    // tries.
    EXPECT_EQ(link.requests.size(), 4u + 5u);
    ASSERT_TRUE(job.failure().has_value());
    const CodingFailure& f = *job.failure();
    EXPECT_EQ(f.stage, CodingStage::After);
    EXPECT_TRUE(f.codingVerified());
    EXPECT_EQ(f.where, QStringLiteral("\"restart\"")) << "an unnamed step goes by its progress text";
    EXPECT_FALSE(f.nothingWritten());
    // For a step that stayed silent the box is this one sentence, without the usual text for a
    // missing answer in front.
    EXPECT_EQ(codingFailureText(f), LoadResString(1686).replace(QStringLiteral("%%"), QStringLiteral("\"restart\"")));

    // A named step that answers too short: its error, and still the coding written and verified.
    link.requests.clear();
    // The last reply, 7F 02 3F, ends before the status byte, so it counts as too short instead of
    // as no answer.
    link.replies = {hexBytes(kIdentityReply), hexBytes("3B 04 3F A0 00 A0"), hexBytes("3B 03 3F A0 A7"),
                    HexToBytes(builtReadBackReply(0x3B, 0x3F, block)), hexBytes("7F 02 3F")};
    CodingJobPlan named = plan();
    // Taken as a copy first, since the replacement calls it; going through named.snapshot would
    // recurse.
    const auto snapshot = named.snapshot;
    named.snapshot = [&](const DeviceIdentity& id) {
        CodingSnapshot snap = snapshot(id);
        // A step with a name is shown by it, without the quotation marks put around a progress
        // text.
        snap.after[0].name = QStringLiteral("the restart of the navigation computer");
        return snap;
    };
    CodingJob shortReply(link, named);
    EXPECT_QM_ERROR(shortReply.run(), err::errResponseTooShort);
    EXPECT_TRUE(shortReply.failure()->codingVerified());
    const QString text = codingFailureText(*shortReply.failure());
    EXPECT_TRUE(text.startsWith(LoadResString(10004))) << text.toStdString();
    // The sentence about the step closes the part before the tab, so any detail of the error stays
    // at the very end.
    EXPECT_TRUE(text.section(u'\t', 0, 0).endsWith(
        LoadResString(1687).replace(QStringLiteral("%%"), QStringLiteral("the restart of the navigation computer"))))
        << text.toStdString();
}

// Checks the exact text, line breaks included, on failures built by hand. The added sentences
// stand between the message and its tab-separated detail.
TEST_F(CodingJobTest, FailureTextNamesTheAreaSaysWhatTheDeviceHoldsAndKeepsTheMessageLast) {
    const QString crLf = QStringLiteral("\r\n");
    const auto with = [](int id, const QString& name) { return LoadResString(id).replace(QStringLiteral("%%"), name); };
    struct Case {
        const char* what;
        CodingFailure failure;
        QString text;
    };
    const Case cases[] = {
        {"before the writes", {QmError(0, QStringLiteral("Refused\tD0 03"), QString())},
         QStringLiteral("Refused") + crLf + crLf + LoadResString(1680) + QStringLiteral("\tD0 03")},
        {"third refused after two",
         {QmError(0, QStringLiteral("Refused"), QString()), CodingStage::Write, QStringLiteral("C"),
          {QStringLiteral("A"), QStringLiteral("B")}, false, false, 0xA2},
         QStringLiteral("Refused") + crLf + crLf + with(1681, QStringLiteral("C")) + crLf +
             with(1682, QStringLiteral("A, B"))},
        {"the one unnamed area unanswered",
         {QmError(err::errNoResponse, QStringLiteral("No answer\t"), QString()), CodingStage::Write, QString(), {}, true},
         QStringLiteral("No answer") + crLf + crLf + with(1683, LoadResString(1689)) + u'\t'},
    };
    for (const Case& c : cases) EXPECT_EQ(codingFailureText(c.failure), c.text) << c.what;
}
