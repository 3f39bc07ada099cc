// Read then Code against a light module that answers every request from a table, in the ways of a device on a
// real bus: late, past the reply wait, sending every reply again right after the echo of the next request (one
// block's copy stands where the other's read waits, a write's acknowledgement where its read-back waits); or slow,
// with the program's default settings. The blocks show as the module holds them and Code writes back exactly those
// blocks, or a box says how the module answered; never "No response", and nothing else is written. Read and Code in
// the order a row says end as it says, the module getting the requests it counts.
#include "LcmPtyFixture.h"

#include "coding/lcm/CodingMapEngine.h"
#include "frame/core/Language.h"
#include "frame/widgets/ProgressLogWindow.h"
#include "support/LateRepeatingDevice.h"

#include <string>
#include <vector>

using namespace qm;
using qmtest::Exchange;

namespace {

// An LCM_IV, blocks 0 and 3: its identity's coding index byte, and the number it stands for.
constexpr quint8 kLateLcmCiByte = 0x20;
constexpr int kLateLcmCi = 20;

class LcmOnTheLine : public qmtest::DeviceOnTheLineTest {
protected:
    LcmOnTheLine() {
        lcm::LastLcmTab = 0;
        dialogs.questionsAnswerNo = true;
    }
    ~LcmOnTheLine() override {
        delete LcmWindow::loaded();
        delete ProgressLogWindow::loaded();
    }

    // What Read and Code ask the module holding `blocks`: its identity, each block, and the write of each block as
    // it holds it.
    static std::vector<Exchange> tableOf(quint8 ci, const QList<int>& list, const CodingBlocks& blocks) {
        using qmtest::frameTo;
        using qmtest::kModule;
        std::vector<Exchange> table{{frameTo(kModule, qmtest::hexBytes("00")), qmtest::identityWithCi(ci)}};
        for (int b : list) {
            table.push_back({frameTo(kModule, QByteArray("\x08", 1) + char(b)), qmtest::blockReply(b, blocks[b])});
            table.push_back({frameTo(kModule, QByteArray("\x09", 1) + char(b) + blocks[b]), qmtest::kAcknowledgement});
        }
        return table;
    }

    // An LCM_IV with blocks of its own answering Read and Code: the blocks it holds.
    CodingBlocks moduleAnswers() {
        const QList<int> list = lcm::lcmVariant(kLateLcmCi).blocks;
        CodingBlocks blocks = lcm::emptyBlocksFor(list);
        for (int b : list) blocks[b] = qmtest::mixedBlock(0x5EED00u + quint32(b));
        deviceAnswers(tableOf(kLateLcmCiByte, list, blocks));
        return blocks;
    }

    // The window's values with `blocks` shown over what it shows now.
    static std::vector<std::string> shownAsHeld(const LcmWindow& w, const CodingBlocks& blocks) {
        lcm::LcmPanel asHeld = w.panel();
        coding::showCodingMap(lcm::lcmMapTable(lcm::LcmFamily::LcmIV), kLateLcmCi, blocks, asHeld);
        return qmtest::valuesOf(asHeld);
    }
};

// Read and Code in the order a row says. Code stays disabled until a Read has ended in its information box: the
// window has no box that refuses it, and a user's click on it sends nothing.
class LcmJobs : public LcmOnTheLine {
protected:
    JobEnd run(qmtest::Job job) override {
        LcmWindow& w = *LcmWindow::instance();
        if (job == qmtest::Job::Code && !w.Cmd_Code->isEnabled()) return {.refused = true};
        const qsizetype before = dialogs.messages.size();
        if (job == qmtest::Job::Read) w.Cmd_Read_Click();
        else w.Cmd_Code_Click();
        const QString box = dialogs.messages.size() > before ? dialogs.messages.last().text : QString();
        const bool done = box.startsWith(LoadResString(job == qmtest::Job::Read ? 1326 : 1333));
        if (job == qmtest::Job::Read) readDone_ = done;
        return {box, done, false, lastBoxTitledWith(before, *(job == qmtest::Job::Read ? w.Cmd_Read : w.Cmd_Code))};
    }

    bool readDone_ = false;  // the last Read ended in its information box
};

using qmtest::Ends;
using qmtest::Job;

// A module that answers at once: Code is refused before a Read, and each job sends what a prompt module is sent.
const qmtest::DeviceRow kLcmJobRows[] = {
    {.name = "Answers5ms",
     .steps = {{Job::Code, Ends::Refuses}, {Job::Read, Ends::Succeeds, 3}, {Job::Code, Ends::Succeeds, 7}}},
    // The second block's write acknowledged too late: the box names the first, written before it.
    qmtest::writeAcknowledgedTooLateRow("09 03", 3, {"Coding block 3", "Coding block 0"}),
};

}  // namespace

TEST_P(LcmOnTheLine, ReadThenCodeShowAndWriteTheBlocksAsTheModuleHoldsThemOrSayHowItAnswered) {
    const CodingBlocks blocks = moduleAnswers();
    LcmWindow& w = *LcmWindow::instance();
    w.show();
    const lcm::LcmPanel before = w.panel();

    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString read = dialogs.messages[0].text;
    const bool readDone = read.startsWith(LoadResString(1326));
    EXPECT_TRUE(endsAsTheRowAllows("Read", read, readDone));
    if (!readDone) {
        // Nothing shown, nothing to code.
        EXPECT_EQ(qmtest::valuesOf(w.panel()), qmtest::valuesOf(before));
        EXPECT_FALSE(w.Cmd_Code->isEnabled());
        EXPECT_TRUE(framesNotInTheTable().empty());
        return;
    }
    // The module's own blocks shown over what the window shows change nothing.
    EXPECT_EQ(qmtest::valuesOf(w.panel()), shownAsHeld(w, blocks));

    userPause();
    dialogs.messages.clear();
    w.Cmd_Code_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString code = dialogs.messages[0].text;
    EXPECT_TRUE(endsAsTheRowAllows("Code", code, code.startsWith(LoadResString(1333))));
    // Every write carried the block the module holds.
    EXPECT_EQ(framesNotInTheTable(), std::vector<std::string>{}) << "Code said: " << code.toStdString();
}

// From one retry on, where each late reply comes while its request's last attempt waits, the module is read and
// coded.
INSTANTIATE_TEST_SUITE_P(LateRepeating, LcmOnTheLine, ::testing::ValuesIn(qmtest::lateRows(1)), qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(Slow, LcmOnTheLine, ::testing::ValuesIn(qmtest::slowRows()), qmtest::rowName);

TEST_P(LcmJobs, EachJobEndsAndIsSentAsTheRowSays) {
    const CodingBlocks blocks = moduleAnswers();
    LcmWindow& w = *LcmWindow::instance();
    w.show();
    const std::vector<std::string> before = qmtest::valuesOf(w.panel());
    runSteps();
    // The blocks as the module holds them once a Read has ended; nothing shown while none has.
    EXPECT_EQ(qmtest::valuesOf(w.panel()), readDone_ ? shownAsHeld(w, blocks) : before);
}

INSTANTIATE_TEST_SUITE_P(Rows, LcmJobs, ::testing::ValuesIn(kLcmJobRows), qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(SlowUnit, LcmJobs, ::testing::ValuesIn(qmtest::slowUnitRows({.read = 3, .code = 7})),
                         qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(TalkingUnit, LcmJobs, ::testing::ValuesIn(qmtest::talkingUnitRows({.read = 3, .code = 7})),
                         qmtest::rowName);
