// The coding job: the order that keeps a write safe, the read-back compare and what stops a write.
#include "coding/CodingJob.h"

#include "frame/ByteText.h"
#include "support/ErrorMatchers.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingLogSink.h"
#include "support/RecordingRequester.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {
// A GT identity with coding index 08.
const char* kIdentity = "3B 22 3F A0 36 39 34 32 39 30 38 31 30 30 38 30 36 31 34 31 38 30 34 30 31 34 35 30 36 37 "
                        "2E 31 30 30 30 A7";

using qmtest::hexBytes;

class CodingJobTest : public ::testing::Test {
protected:
    qmtest::ProgramStateGuard state;
    qmtest::RecordingLogSink log;
    qmtest::RecordingRequester link;
    std::vector<QString> events;
    QByteArray block = hexBytes("05 FF FF FF 41 42");

    CodingJobPlan plan() {
        CodingJobPlan s;
        s.device = 0x3B;
        s.missingIdentity = MissingIdentity::GoOnIfSimulating;
        s.identityText = QStringLiteral("identity");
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
            read.request.simulatedReply = QStringLiteral("3B 04 3F A0 00 A0");
            return std::vector<CodingStep>{read};
        };
        s.snapshot = [this](const DeviceIdentity& id) {
            events.push_back(QStringLiteral("snapshot CI ") + id.CI);
            CodingSnapshot snap;
            CodingArea area;
            area.writeStep = 3;
            area.writeText = QStringLiteral("write");
            area.verifyStep = 4;
            area.verifyText = QStringLiteral("verify");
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
            restart.tries = 5;
            restart.waitAfterEmptyMs = 4000;
            snap.after.push_back(restart);
            return snap;
        };
        s.progress = [this](int step, const QString& text) {
            events.push_back(QString::number(step) + u' ' + text);
        };
        return s;
    }
    std::vector<QByteArray> sentData() const {
        std::vector<QByteArray> out;
        for (const BusRequest& r : link.requests) out.push_back(r.data);
        return out;
    }
    bool wroteAnything() const {
        for (const BusRequest& r : link.requests)
            if (!r.data.isEmpty() && quint8(r.data[0]) == 0x09) return true;
        return false;
    }
};
}  // namespace

TEST_F(CodingJobTest, GoodWriteRunsInOrderAndWritesOnlyTheSnapshot) {
    link.replies = {hexBytes(kIdentity), hexBytes("3B 04 3F A0 00 A0"), hexBytes("3B 03 3F A0 A7"),
                    HexToBytes(builtReadBackReply(0x3B, 0x3F, block) ), {}, {}, hexBytes("7F 03 3F A0 E3")};
    CodingJob job(link, plan());
    job.run();
    const std::vector<QString> expected = {
        "check", "confirm", "started", "1 identity", "2 read", "snapshot CI 08", "3 write", "4 verify", "5 restart"};
    EXPECT_EQ(events, std::vector<QString>(expected.begin(), expected.end()));
    const std::vector<QByteArray> data = {hexBytes("00"), hexBytes("08 00 00 0F"), hexBytes("09 00 00") + block,
                                          hexBytes("08 00 00 0F"), hexBytes("9F 0C"), hexBytes("9F 0C"), hexBytes("9F 0C")};
    EXPECT_EQ(sentData(), data);
    EXPECT_EQ(link.waits, (QList<int>{4000, 4000})) << "a pause after each empty restart answer";
    EXPECT_EQ(link.jobStarts, 1);
    EXPECT_FALSE(link.busJobRunning());
    for (size_t written : {2u, 3u}) {  // the write and its read-back: only an acknowledgement to us counts
        EXPECT_EQ(link.requests[written].receiver, 0x3B);
        EXPECT_EQ(link.requests[written].replyTo, std::optional<quint8>(0x3F));
        EXPECT_EQ(link.requests[written].replyCommand, std::optional<quint8>(0xA0));
    }
}

TEST_F(CodingJobTest, ReadBackThatDiffersIsAnErrorAndNothingFollows) {
    QByteArray changed = HexToBytes(builtReadBackReply(0x3B, 0x3F, block));
    changed[6] = char(0xFE);
    link.replies = {hexBytes(kIdentity), hexBytes("3B 04 3F A0 00 A0"), hexBytes("3B 03 3F A0 A7"), changed};
    CodingJob job(link, plan());
    const auto error = qmtest::raisedBy([&] { job.run(); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number(), err::errVerifyFailed);
    EXPECT_EQ(error->source(), app::AppTitle);
    EXPECT_EQ(job.stepText(), QStringLiteral("verify"));
    EXPECT_EQ(link.requests.size(), 4u) << "no restart after a failed verify";

    // A read-back that stops short of the written bytes is no match either.
    link.requests.clear();
    link.replies = {hexBytes(kIdentity), hexBytes("3B 04 3F A0 00 A0"), hexBytes("3B 03 3F A0 A7"), hexBytes("3B 06 3F A0 05 FF FF 50")};
    EXPECT_QM_ERROR(CodingJob(link, plan()).run(), err::errVerifyFailed);
}

TEST_F(CodingJobTest, NothingIsWrittenWithoutIdentityOnARealBusOrWithABadField) {
    // A silent device on a real bus: the job stops at the identity, whatever the caller's rule.
    for (MissingIdentity rule : {MissingIdentity::Stop, MissingIdentity::GoOnIfSimulating}) {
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
    refused.snapshot = [](const DeviceIdentity&) -> CodingSnapshot { raiseError(err::InvalidPropertyValue); };
    EXPECT_QM_ERROR(CodingJob(link, refused).run(), err::InvalidPropertyValue);
    EXPECT_EQ(link.requests.size(), 2u);
    EXPECT_FALSE(wroteAnything());

    // A field that cannot be coded, or the user's cancel: nothing is asked at all.
    link.requests.clear();
    CodingJobPlan badField = plan();
    badField.checkFields = [] { raiseError(err::InvalidPropertyValue, QStringLiteral("Region")); };
    EXPECT_QM_ERROR(CodingJob(link, badField).run(), err::InvalidPropertyValue);
    CodingJobPlan cancelled = plan();
    cancelled.confirm = [] { return false; };
    EXPECT_QM_ERROR(CodingJob(link, cancelled).run(), err::UserInterrupt);
    EXPECT_TRUE(link.requests.empty());
    EXPECT_EQ(link.jobStarts, 5) << "the bus is held only once a job has been confirmed";
}

TEST_F(CodingJobTest, SecondJobWhileOneRunsIsRefusedBeforeItSends) {
    const BusJob other = link.beginBusJob();
    EXPECT_QM_ERROR(CodingJob(link, plan()).run(), err::errBusJobRunning);
    EXPECT_TRUE(link.requests.empty());
}

TEST_F(CodingJobTest, EchoThatDiffersWritesTheOldBytesBackAndFails) {
    CodingJobPlan s = plan();
    const QByteArray oldBytes = hexBytes("01 0C 00 01");
    const QByteArray newBytes = hexBytes("01 0C 01 01");
    s.snapshot = [&](const DeviceIdentity&) {
        CodingSnapshot snap;
        CodingArea area;
        area.writeCommand = hexBytes("09");
        area.readBackCommand = hexBytes("08 01");
        area.bytes = newBytes;
        area.echoed = true;
        area.restoreBytes = oldBytes;
        snap.areas.push_back(area);
        return snap;
    };
    QByteArray echoSeen;
    std::vector<bool> writes;
    s.echoDiffers = [&](const CodingArea&, const QByteArray& echo) { echoSeen = echo; };
    s.written = [&](const CodingArea&, bool restore) { writes.push_back(restore); };
    link.replies = {hexBytes(kIdentity), hexBytes("3B 04 3F A0 00 A0"), HexToBytes(builtReadBackReply(0x3B, 0x3F, oldBytes)),
                    HexToBytes(builtReadBackReply(0x3B, 0x3F, oldBytes))};
    CodingJob job(link, s);
    EXPECT_QM_ERROR(job.run(), err::errVerifyFailed);
    EXPECT_TRUE(job.wroteAny());
    EXPECT_EQ(echoSeen, oldBytes);
    EXPECT_EQ(writes, std::vector<bool>{true}) << "only the restore was acknowledged";
    const std::vector<QByteArray> data = {hexBytes("00"), hexBytes("08 00 00 0F"), hexBytes("09") + newBytes, hexBytes("09") + oldBytes};
    EXPECT_EQ(sentData(), data) << "no read-back after a failed echo";

    // A matching echo goes on to the read-back; in simulation the echo and read-back are built from the bytes.
    link.requests.clear();
    link.simulating = true;
    writes.clear();
    CodingJob good(link, s);
    good.run();
    EXPECT_EQ(writes, std::vector<bool>{false});
    EXPECT_EQ(HexToBytes(link.requests[2].simulatedReply.trimmed()), hexBytes("3B 07 3F A0 01 0C 01 01 AE"))
        << "length byte counts the data written";
}

TEST_F(CodingJobTest, IdentityOfAnotherDeviceStopsBeforeAnyRead) {
    CodingJobPlan s = plan();
    s.checkIdentity = [](const DeviceIdentity& id) {
        if (id.CI != QStringLiteral("07")) raiseError(err::UserInterrupt);
    };
    link.replies = {hexBytes(kIdentity)};
    CodingJob job(link, s);
    EXPECT_QM_ERROR(job.run(), err::UserInterrupt);
    EXPECT_EQ(link.requests.size(), 1u);
    EXPECT_FALSE(job.wroteAny());
}

TEST_F(CodingJobTest, AreasVerifiedOneByOneWithTheirOwnRepliesAndFurtherIdentitiesFirst) {
    link.simulating = true;
    CodingJobPlan s = plan();
    s.missingIdentity = MissingIdentity::Stop;
    s.identityReply.clear();
    s.identityDevice = 0x7F;
    s.furtherIdentities = {{0x3B, 2, QStringLiteral("GT")}};
    s.readsBefore = nullptr;
    s.snapshot = [](const DeviceIdentity&) {
        CodingSnapshot snap;
        snap.verifyEachWrite = true;
        CodingArea first;
        first.writeCommand = hexBytes("07 01 FF");
        first.bytes = hexBytes("FF FF FF 00");
        first.writeReply = QStringLiteral("3B 03 3F A0 A7");
        first.writeTries = 3;
        first.writeWaitAfterEmptyMs = 4000;
        first.readBackCommand = hexBytes("06");
        first.readBackReply = QStringLiteral("3B 06 3F A0 FF FF FF A6");
        first.readBackMatches = [](const QByteArray& reply) { return reply.mid(4, 3) == hexBytes("FF FF FF"); };
        CodingArea second;
        second.writeCommand = hexBytes("10 00");
        second.bytes = hexBytes("41 42");
        second.writeReply = QStringLiteral("3B 03 3F A2 A5");
        second.writeReplyTimeoutMs = 10000;
        second.judgeWriteReply = [](const QByteArray& reply) {
            if (quint8(reply[3]) != 0xA0) raiseError(err::InvalidPropertyValue, QStringLiteral("rejected"));
        };
        second.readBackCommand = hexBytes("11");
        snap.areas = {first, second};
        return snap;
    };
    // The first write needs three tries; the second is rejected by its judge, so nothing reads it back.
    link.replies = {hexBytes(kIdentity), hexBytes(kIdentity), {}, {}, hexBytes("3B 03 3F A0 A7"), hexBytes("3B 06 3F A0 FF FF FF A6"),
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
    EXPECT_EQ(link.requests[6].replyCommand, std::nullopt) << "the judge takes any status";
    EXPECT_EQ(link.requests[2].replyCommand, std::optional<quint8>(0xA0));

    // A further identity that does not answer stops the job before any write, simulated or not.
    link.requests.clear();
    link.replies = {hexBytes(kIdentity)};
    link.answerWithSimulatedReply = false;
    EXPECT_QM_ERROR(CodingJob(link, s).run(), err::errNoResponse);
    EXPECT_EQ(link.requests.size(), 2u);
}
