// Read then Code against a light module that answers every request from a table, in the ways of a device on a
// real bus: late, past the reply wait, sending every reply again right after the echo of the next request (one
// block's copy stands where the other's read waits, a write's acknowledgement where its read-back waits); or slow,
// with the program's default settings. The blocks show as the module holds them and Code writes back exactly those
// blocks, or a box says how the module answered; never "No response", and nothing else is written.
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
};

}  // namespace

TEST_P(LcmOnTheLine, ReadThenCodeShowAndWriteTheBlocksAsTheModuleHoldsThemOrSayHowItAnswered) {
    const QList<int> list = lcm::lcmVariant(kLateLcmCi).blocks;
    CodingBlocks blocks = lcm::emptyBlocksFor(list);
    for (int b : list) blocks[b] = qmtest::mixedBlock(0x5EED00u + quint32(b));
    deviceAnswers(tableOf(kLateLcmCiByte, list, blocks));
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
    lcm::LcmPanel asHeld = w.panel();
    coding::showCodingMap(lcm::lcmMapTable(lcm::LcmFamily::LcmIV), kLateLcmCi, blocks, asHeld);
    EXPECT_EQ(qmtest::valuesOf(w.panel()), qmtest::valuesOf(asHeld));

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
