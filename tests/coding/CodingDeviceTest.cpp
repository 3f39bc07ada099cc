// A coding device described once: its map's write rules, lists whose data sit in upper bits, blocks of several
// lengths, and Read and Code run from the one description (the reads, the canned replies, the snapshot).
#include "coding/CodingDevice.h"

#include "MapChecks.h"
#include "bus/DeviceAddresses.h"
#include "bus/DiagRequests.h"
#include "frame/core/ByteText.h"
#include "support/ErrorMatchers.h"
#include "support/Frames.h"
#include "support/ProgramStateGuard.h"
#include "support/RecordingLogSink.h"
#include "support/RecordingRequester.h"

#include <gtest/gtest.h>

#include <utility>

using namespace qm;
using namespace qm::coding;
using qmtest::hexBytes;

namespace {
// A made-up device: block 0 holds a flag (bit 0 of byte 0) and a list of three items in the upper nibble of byte
// 1 (data 1, 2, 3 shifted up); block 1 a list by index in byte 0. Coding indexes 1 to 9.
constexpr ControlKey kFlag{0, 0};
constexpr ControlKey kUpper{1, 0};
constexpr ControlKey kIndexed{2, 0};
const CiSet kCoded = CiSet::range(1, 9);

const CodingMapTable& table() {
    static const CodingMapTable t = [] {
        CodingMapTable m;
        BitSetup flag;
        flag.control = kFlag;
        flag.parts = {{0, 0, 0x01}};
        flag.shown = flag.enabled = flag.written = kCoded;
        m.bits = {flag};
        m.values = {{kUpper, {0, 1, 0xF0}, ValueCodec::ComboShiftedData, kCoded, kCoded, kCoded},
                    {kIndexed, {1, 0, 0x03}, ValueCodec::ComboIndex, kCoded, kCoded, kCoded}};
        return m;
    }();
    return t;
}

ControlPanel freshPanel() {
    return {{kFlag, qmtest::checkControl()},
            {kUpper, qmtest::listControl({"one", "two", "three"}, {1, 2, 3})},
            {kIndexed, qmtest::listControl({"a", "b", "c"})}};
}

CodingBlocks blocksOf(const char* first, const char* second) { return {hexBytes(first), hexBytes(second)}; }

CodingDevice device() {
    CodingDevice d;
    d.address = 0x5A;
    d.readCanned = {QString(),
                    {{0, QStringLiteral("5A 06 3F A0 01 20 FF 1D")}, {1, QStringLiteral("5A 04 3F A0 02 C3")}}};
    d.codeCanned = {QString(), {{0, QStringLiteral("5A 06 3F A0 00 30 FF 0C")}}};
    d.reads = [](int ci) {
        if (ci == 0) raiseError(err::errCodingIndexUnsupported);
        return std::vector<BlockRead>{
            {0, acknowledgedRequest(0x5A, hexBytes("08 00"), QString()), {}, QStringLiteral("ReadFirst")},
            {1, acknowledgedRequest(0x5A, hexBytes("08 01"), QString()), {}, QString()}};
    };
    d.map = [](int) -> const CodingMapTable& { return table(); };
    d.area = [](int block, const QByteArray& data) {
        CodingArea area;
        area.writeCommand = hexBytes("09") + char(block);
        area.readBackCommand = hexBytes("08") + char(block);
        area.bytes = data;
        area.writeReply = QStringLiteral("5A 03 3F A0 C6");
        return area;
    };
    return d;
}

// The identity of the made-up device, coding index 03.
const QByteArray kIdentity = qmtest::frameOf("5A 0F 3F A0 11 22 33 44 01 03 01 01 01 01 01 01");

class DeviceRuns : public ::testing::Test {
protected:
    qmtest::ProgramStateGuard state;
    qmtest::RecordingLogSink log;
    qmtest::RecordingRequester link;
    CodingDevice dev = device();

    std::vector<QByteArray> sentData() const {
        std::vector<QByteArray> out;
        for (const BusRequest& r : link.requests) out.push_back(r.data);
        return out;
    }
};
}  // namespace

TEST(CodingMapRules, EachRuleWritesItsControlsAndABitNoControlNamesKeepsItsValue) {
    // Blocks as read: flag on, upper list "two" (0x20), index list "c" (2); every other bit set.
    const CodingBlocks read = blocksOf("FF 2F", "FE");
    struct Case {
        const char* what;
        WriteRule rule;
        std::function<void(ControlPanel&)> change;
        CodingBlocks fresh;  // the blocks read again just before the write
        CodingBlocks written;
    };
    const Case cases[] = {
        // Untouched controls: the touched rule keeps the fresh bytes, the every-shown rule writes what is shown.
        {"touched, nothing changed", WriteRule::TouchedControls, {}, blocksOf("FE 3F", "FD"), blocksOf("FE 3F", "FD")},
        {"every shown, nothing changed", WriteRule::EveryShownControl, {}, blocksOf("FE 3F", "FD"),
         blocksOf("FF 2F", "FE")},
        {"touched, one list", WriteRule::TouchedControls, [](ControlPanel& p) { qmtest::pick(p, kUpper, 2); },
         blocksOf("FE 1F", "FD"), blocksOf("FE 3F", "FD")},
        {"every shown, one box", WriteRule::EveryShownControl, [](ControlPanel& p) { qmtest::tick(p, kFlag, false); },
         read, blocksOf("FE 2F", "FE")},
        // A list left without selection keeps its bits under either rule.
        {"every shown, a list without selection", WriteRule::EveryShownControl,
         [](ControlPanel& p) { p.at(kUpper).comboIndex = -1; }, blocksOf("FF 1F", "FE"), blocksOf("FF 1F", "FE")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlPanel panel = freshPanel();
        showCodingMap(table(), 3, read, panel);
        EXPECT_EQ(panel.at(kUpper).comboIndex, 1);
        EXPECT_EQ(panel.at(kIndexed).comboIndex, 2);
        if (c.change) c.change(panel);
        CodingBlocks written = c.fresh;
        writeCodingMap(table(), 3, written, panel, c.rule);
        EXPECT_EQ(BytesToHex(written[0]), BytesToHex(c.written[0]));
        EXPECT_EQ(BytesToHex(written[1]), BytesToHex(c.written[1]));
    }
}

TEST(CodingMapRules, AnUnchangedCodeWritesEveryBlockBackUnderEitherRule) {
    qmtest::expectSoundMap(table(), 3);
    for (WriteRule rule : {WriteRule::TouchedControls, WriteRule::EveryShownControl})
        for (const CodingBlocks& blocks : {blocksOf("00 00", "00"), blocksOf("FF FF", "FF"), blocksOf("A5 3C", "03")})
            qmtest::expectUnchangedCodeWritesBack(table(), rule, 3, blocks, freshPanel());
}

TEST(CodingMapRules, AShortBlockRaisesOrShowsLessAsTheTableSays) {
    ControlPanel panel = freshPanel();
    EXPECT_QM_ERROR(showCodingMap(table(), 3, blocksOf("01", "02"), panel), err::InvalidCall);
    CodingMapTable shorter = table();
    shorter.shortBlocksShowLess = true;
    panel.at(kUpper).comboIndex = 0;
    showCodingMap(shorter, 3, blocksOf("01", "02"), panel);
    EXPECT_TRUE(panel.at(kFlag).enabled);
    EXPECT_EQ(panel.at(kFlag).check, ControlState::Checked);
    EXPECT_FALSE(panel.at(kUpper).enabled) << "its byte is not in the block";
    EXPECT_EQ(panel.at(kUpper).comboIndex, 0) << "kept";
    EXPECT_EQ(panel.at(kIndexed).comboIndex, 2);
}

TEST_F(DeviceRuns, ReadAsksEveryBlockWithTheReadsCannedRepliesAndNamesTheReadThatFails) {
    link.simulating = true;
    const CodingBlocks blocks = readCodingBlocks(link, dev, 3, dev.readCanned);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0], hexBytes("01 20 FF"));
    EXPECT_EQ(blocks[1], hexBytes("02"));
    EXPECT_EQ(sentData(), (std::vector<QByteArray>{hexBytes("08 00"), hexBytes("08 01")}));

    link.answerWithSimulatedReply = false;
    const std::optional<QmError> error = qmtest::raisedBy([&] { readCodingBlocks(link, dev, 3, dev.readCanned); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number(), err::errNoResponse);
    EXPECT_TRUE(error->source().startsWith(QStringLiteral("ReadFirst."))) << error->source().toStdString();
    EXPECT_QM_ERROR(readCodingBlocks(link, dev, 0, dev.readCanned), err::errCodingIndexUnsupported);
}

TEST_F(DeviceRuns, CodeReadsAfreshWritesThePanelOverItAndEveryBlockBackInItsOrder) {
    link.simulating = true;
    const CodingBlocks read = readCodingBlocks(link, dev, 3, dev.readCanned);
    ControlPanel panel = freshPanel();
    showCodingMap(table(), 3, read, panel);
    qmtest::pick(panel, kIndexed, 0);
    link.requests.clear();
    link.replies = {kIdentity};
    // Code's canned replies have no block 1: the device answers it.
    link.answer = [answered = false](const BusRequest& r) mutable -> std::optional<QByteArray> {
        if (r.data != hexBytes("08 01") || std::exchange(answered, true)) return std::nullopt;
        return qmtest::replyToTester(0x5A, 0xA0, hexBytes("FE"));
    };
    DeviceCoding run(dev, panel);
    CodingJob job(link, run.plan());
    job.run();
    EXPECT_EQ(run.ci(), 3);
    // Code's own canned block 0 (00 30 FF): its flag and upper list stay as the device holds them; the list the
    // user picked goes into block 1 over the bits it does not name.
    EXPECT_EQ(run.fresh().value(0), hexBytes("00 30 FF"));
    EXPECT_EQ(run.written().value(0), hexBytes("00 30 FF"));
    EXPECT_EQ(run.written().value(1), hexBytes("FC"));
    EXPECT_EQ(sentData(), (std::vector<QByteArray>{hexBytes("00"), hexBytes("08 00"), hexBytes("08 01"),
                                                   hexBytes("09 00 00 30 FF"), hexBytes("08 00"),
                                                   hexBytes("09 01 FC"), hexBytes("08 01")}));
    EXPECT_EQ(link.requests[1].simulatedReply, dev.codeCanned.blocks.at(0));
    EXPECT_EQ(link.requests[1].replyLength, 0) << "no length taken from the Read";
}

TEST_F(DeviceRuns, ItsChecksRefuseBeforeAWrite) {
    dev.checkFresh = [](int, const CodingBlocks& fresh) {
        if (fresh.value(1).isEmpty()) refuseCoding({QStringLiteral("no second block"), QStringLiteral("Code")});
    };
    link.replies = {kIdentity, qmtest::replyToTester(0x5A, 0xA0, hexBytes("01 20 FF")),
                    qmtest::replyToTester(0x5A, 0xA0)};
    link.answerWithSimulatedReply = false;
    DeviceCoding run(dev, freshPanel());
    CodingJob job(link, run.plan());
    EXPECT_QM_ERROR(job.run(), err::UserInterrupt);
    ASSERT_TRUE(job.refusal().has_value());
    EXPECT_EQ(job.refusal()->text, QStringLiteral("no second block"));
    ASSERT_EQ(link.requests.size(), 3u) << "nothing written";
}
