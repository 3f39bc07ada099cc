// The light module's Code on the real link: a second block that fails is named and the first is said to be in the
// module; a reply of the module that is not the block asked (a stale identity, waiting or arriving with the block)
// is never taken for it; a value refused before anything is sent leaves Code open with every edit.
#include "LcmPtyFixture.h"

#include "frame/core/Language.h"
#include "support/EventWait.h"

#include <ostream>
#include <string>

using namespace qm;
using namespace qmtest;

namespace {
// How the module answers the write of block 3, the second block of an LCM_IV, each time it is sent.
struct SecondBlockAnswer {
    const char* name;
    QList<QByteArray> replies;  // none: no answer at all
    int writesOfBlock3;         // a busy module is asked again; any other answer is final
    int textId;                 // the window's own words for the answer
};

class LcmPartialWrite : public LcmOnPty, public testing::WithParamInterface<SecondBlockAnswer> {};

void PrintTo(const SecondBlockAnswer& a, std::ostream* out) { *out << a.name; }
}  // namespace

TEST_P(LcmPartialWrite, ASecondBlockThatFailsIsNamedAndTheFirstIsSaidToBeInTheModule) {
    const SecondBlockAnswer& answer = GetParam();
    const QList<int> list = {0, 3};
    CodingBlocks blocks = lcm::emptyBlocksFor(list);
    for (int b : list) blocks[b] = mixedBlock(quint32(b) + 7u);
    fitModule(0x13, list, blocks, blocks, 3);
    for (const QByteArray& reply : answer.replies) bus_.answer(writeFrame(3, blocks[3]), reply, 2, 1);

    LcmWindow& w = window();
    w.show();
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    dialogs.messages.clear();
    w.Cmd_Code_Click();

    // Block 0 was written and read back before block 3 was sent.
    const QByteArray readBack0 = frameTo(kModule, hexBytes("08 00"));
    const QByteArray& sent = bus_.written();
    const qsizetype write3 = sent.indexOf(writeFrame(3, blocks[3]));
    ASSERT_GE(write3, 0);
    EXPECT_GT(sent.lastIndexOf(readBack0, write3), sent.indexOf(writeFrame(0, blocks[0])));
    EXPECT_EQ(bus_.timesWritten(writeFrame(3, blocks[3])), answer.writesOfBlock3);
    EXPECT_EQ(bus_.timesWritten(frameTo(kModule, hexBytes("08 03"))), 2) << "block 3 is never read back";

    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString text = dialogs.messages[0].text;
    const auto block = [](int n) { return LoadResString(1363).replace(QStringLiteral("%%"), QString::number(n)); };
    const QString expected = LoadResString(answer.textId).replace(QStringLiteral("%%"), QStringLiteral("0xA2"));
    EXPECT_TRUE(answer.textId == 10035 ? text.startsWith(LoadResString(10035).section(QStringLiteral("%%"), 0, 0))
                                       : text.startsWith(expected))
        << text.toStdString();
    EXPECT_TRUE(text.contains(LoadResString(1681).replace(QStringLiteral("%%"), block(3)))) << text.toStdString();
    EXPECT_TRUE(text.contains(LoadResString(1682).replace(QStringLiteral("%%"), block(0)))) << text.toStdString();
    EXPECT_FALSE(w.Cmd_Code->isEnabled()) << "the module is read again before it is coded again";
    EXPECT_TRUE(w.Cmd_Read->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Lcm, LcmPartialWrite,
    testing::Values(SecondBlockAnswer{"refused", {replyToTester(kModule, 0xA2)}, 1, 1340},
                    SecondBlockAnswer{"not_acknowledged", {replyToTester(kModule, 0xFF)}, 1, 1338},
                    SecondBlockAnswer{"busy", QList<QByteArray>(3, replyToTester(kModule, 0xA1)), 3, 1336},
                    // The module answered the job's first block: the box says it did not answer this one in time.
                    SecondBlockAnswer{"unanswered", {}, 1, 10035}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {
// A stale identity of the module on the bus as a block is read or read back.
enum class Stale { WithTheBlock, LeftWaiting, WithTheReadBack };
struct StaleIdentity {
    const char* name;
    Stale when;  // sent just before the block the Read and Code ask, a second copy left waiting, or just before
                 // the block a write is read back with
};

class LcmStaleReply : public LcmOnPty, public testing::WithParamInterface<StaleIdentity> {};

void PrintTo(const StaleIdentity& s, std::ostream* out) { *out << s.name; }
}  // namespace

TEST_P(LcmStaleReply, ABlockReadTakesOnlyTheBlockItAsked) {
    const QList<int> list = {0, 3};
    CodingBlocks blocks = lcm::emptyBlocksFor(list);
    for (int b : list) blocks[b] = mixedBlock(quint32(b) + 11u);
    const QByteArray identity = identityWithCi(0x13);
    // Taken before the module's own answers: the stale identity comes with block 0 to the Read and to the Code.
    const QByteArray readBlock0 = frameTo(kModule, hexBytes("08 00"));
    switch (GetParam().when) {
    case Stale::WithTheBlock: bus_.answer(readBlock0, identity + blockReply(0, blocks[0]), 2, 2); break;
    case Stale::LeftWaiting: bus_.answer(frameTo(kModule, hexBytes("00")), identity + identity, 2); break;
    case Stale::WithTheReadBack:
        bus_.answer(readBlock0, blockReply(0, blocks[0]), 2, 2);
        bus_.answer(readBlock0, identity + blockReply(0, blocks[0]), 2, 1);
        break;
    }
    fitModule(0x13, list, blocks, blocks);

    LcmWindow& w = window();
    w.show();
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1326))) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(w.txt_LCMtype->text(), QStringLiteral("LCM_IV (L30)"));

    expectCodeWrites(w, list, blocks);
}

INSTANTIATE_TEST_SUITE_P(Lcm, LcmStaleReply,
                         testing::Values(StaleIdentity{"arriving_with_the_block", Stale::WithTheBlock},
                                         StaleIdentity{"left_waiting", Stale::LeftWaiting},
                                         StaleIdentity{"arriving_with_the_read_back", Stale::WithTheReadBack}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LcmOnPty, AValueRefusedBeforeAnythingIsSentKeepsCodeOpenAndEveryOtherEdit) {
    // An LCM_III: the ECE daytime lights at block 0 byte 19, the high beam level at byte 14.
    const QList<int> list = {0, 18};
    CodingBlocks blocks = lcm::emptyBlocksFor(list);
    for (int b : list) blocks[b] = mixedBlock(quint32(b) + 23u);
    blocks[0][19] = char(quint8(blocks[0][19]) & ~0x02);
    CodingBlocks coded = blocks;
    coded[0][19] = char(quint8(coded[0][19]) | 0x02);
    coded[0][14] = char((quint8(coded[0][14]) & 0x80) | coding::levelOfPercent(25));
    fitModule(0x17, list, blocks, coded);

    LcmWindow& w = window();
    w.show();
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_FALSE(w.Chk_TAGFAHRLICHT_ECE->isChecked());
    w.Chk_TAGFAHRLICHT_ECE->click();
    const auto typePercent = [&](const QString& text) {
        w.Txt_FLdimmingValue->setText(text);
        emit w.Txt_FLdimmingValue->textEdited(text);
    };
    typePercent(QStringLiteral("-5"));
    dialogs.messages.clear();
    const qsizetype sentBefore = bus_.written().size();
    w.Cmd_Code_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, LoadResString(1322));
    EXPECT_EQ(bus_.written().size(), sentBefore) << "nothing sent";
    EXPECT_TRUE(w.Cmd_Code->isEnabled());
    EXPECT_TRUE(w.Chk_TAGFAHRLICHT_ECE->isChecked());

    // The user mends the value and codes without a new Read: both edits are written.
    typePercent(QStringLiteral("25"));
    expectCodeWrites(w, list, coded);
}

namespace {
// A light module that sends a copy of the Read's last block right after the echo of Code's identity request,
// long after the Read: older than any time the program might keep a reply in mind.
struct OldCopy {
    const char* name;
    quint8 ci;
    QList<int> blocks;  // the Read's, the last one copied
    int retries;
};

class LcmOldCopy : public LcmOnPty, public testing::WithParamInterface<OldCopy> {
protected:
    LcmOldCopy() : LcmOnPty(GetParam().retries) {}
};

void PrintTo(const OldCopy& c, std::ostream* out) { *out << c.name; }

constexpr int kOlderThanAnyClockBoundMs = 3500;
}  // namespace

TEST_P(LcmOldCopy, CodeNeverTakesTheCopyForTheModulesIdentity) {
    const OldCopy& row = GetParam();
    CodingBlocks blocks = lcm::emptyBlocksFor(row.blocks);
    for (int b : row.blocks) blocks[b] = mixedBlock(quint32(b) + 31u);
    const QByteArray identity = identityWithCi(row.ci);
    const QByteArray copy = blockReply(row.blocks.last(), blocks[row.blocks.last()]);
    const QByteArray askIdentity = frameTo(kModule, hexBytes("00"));
    bus_.answer(askIdentity, identity, 2, 1);
    bus_.answer(askIdentity, PtyBus::Reply{.bytes = copy + identity, .delayMs = 0, .times = 1});
    fitModule(row.ci, row.blocks, blocks, blocks);

    LcmWindow& w = window();
    w.show();
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1326))) << dialogs.messages[0].text.toStdString();
    waitUntil([] { return false; }, kOlderThanAnyClockBoundMs);

    // Taken for the identity, the copy ended Code in "This is not the light module read last".
    expectCodeWrites(w, row.blocks, blocks);
}

INSTANTIATE_TEST_SUITE_P(Lcm, LcmOldCopy,
                         testing::Values(OldCopy{"LcmIII_ComRetries0", 0x17, {0, 18}, 0},
                                         OldCopy{"LcmIII_ComRetries2", 0x17, {0, 18}, 2},
                                         OldCopy{"LcmIV_ComRetries0", 0x13, {0, 3}, 0},
                                         OldCopy{"LcmIV_ComRetries2", 0x13, {0, 3}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame of the acknowledged status that is no acknowledgement (a block the write did not ask for) comes right
// before the module's acknowledgement of a write: it is no answer to the write, which takes the acknowledgement.
// Taken for it, the frame ended Code in "answered the coding with status 0xA0", a refusal that never happened.
TEST_F(LcmOnPty, ABlockBeforeAWritesAcknowledgementIsNoAnswerToIt) {
    const QList<int> list = {0, 3};
    CodingBlocks blocks = lcm::emptyBlocksFor(list);
    for (int b : list) blocks[b] = mixedBlock(quint32(b) + 41u);
    fitModule(0x13, list, blocks, blocks, 0);
    bus_.answer(writeFrame(0, blocks[0]), blockReply(5, mixedBlock(5)) + kAcknowledgement, 2);

    LcmWindow& w = window();
    w.show();
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1326))) << dialogs.messages[0].text.toStdString();
    expectCodeWrites(w, list, blocks);
    EXPECT_EQ(bus_.timesWritten(writeFrame(0, blocks[0])), 1);
}

// A Read that ends without an answer from the module leaves every coding control as the last Read showed it: its
// blocks are read before a control changes.
TEST_F(LcmOnPty, AReadThatGetsNoBlockLeavesTheControlsAsTheyWere) {
    const QList<int> list = {0, 3};
    CodingBlocks blocks = lcm::emptyBlocksFor(list);
    for (int b : list) blocks[b] = mixedBlock(quint32(b) + 53u);
    bus_.answer(frameTo(kModule, hexBytes("00")), identityWithCi(0x13), 2);
    bus_.answer(frameTo(kModule, hexBytes("08 00")), blockReply(0, blocks[0]), 2);
    bus_.answer(frameTo(kModule, hexBytes("08 03")), blockReply(3, blocks[3]), 2, 1);  // the first Read's alone

    LcmWindow& w = window();
    w.show();
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1326))) << dialogs.messages[0].text.toStdString();
    const lcm::LcmPanel shown = w.panel();

    dialogs.messages.clear();
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    // It answered the identity: the box says the block did not come in time, never that nothing answers.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(10035).section(QStringLiteral("%%"), 0, 0)))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(valuesOf(w.panel()), valuesOf(shown));
    EXPECT_FALSE(w.Cmd_Code->isEnabled());
}
