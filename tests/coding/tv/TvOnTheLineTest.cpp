// Read then Code against a TV module that answers every request from a table: at once, or slow, with the program's
// default settings. Its write's acknowledgement carries the bytes written, as its read's reply does: the same
// answer to the write and the read of one value. The settings show as the module holds them and Code writes back
// exactly those bytes; a module that answers at once is written once and read back once. Read and Code in the order
// a row says end as it says, the module getting the requests it counts.
#include "coding/tv/TvCoding.h"
#include "coding/tv/TvWindow.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "support/Frames.h"
#include "support/LateRepeatingDevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QStringList>

#include <string>
#include <vector>

using namespace qm;
using qmtest::hexBytes;

namespace {

// The module's two coding bytes: the clock on; the backup camera on PAL, the US version; bits no control shows.
const QByteArray kTvHeld = hexBytes("9C A8");

class TvOnTheLine : public qmtest::DeviceOnTheLineTest {
protected:
    ~TvOnTheLine() override { delete TvWindow::loaded(); }

    static QByteArray readFrame() { return toDevice(0xED, tvReadCommand()); }
    static QByteArray writeFrame() { return toDevice(0xED, tvWriteCommand() + kTvHeld); }

    // What Read and Code ask: the identity, the coding bytes, and their write as the module holds them, which it
    // acknowledges with the bytes written.
    void moduleAnswers() {
        const QByteArray held = qmtest::replyToTester(0xED, 0xA0, kTvHeld);
        deviceAnswers({{toDevice(0xED, hexBytes("00")),
                        hexBytes("ED 0F 3F A0 86 92 32 68 06 02 02 13 47 02 09 16 7C")},
                       {readFrame(), held},
                       {writeFrame(), held}});
    }

    static QStringList shown(const TvWindow& w) {
        QStringList out;
        for (const QCheckBox* box : {w.Chk_EnableWhenMoving, w.Chk_EnableTeletextWhenMoving, w.Chk_TVclock,
                                     w.Chk_HideWithHandbrake, w.Chk_CountryVersionUSA})
            out.append(box->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
        out.append(w.Cbo_BackupCam->currentText());
        return out;
    }

    // Read, then Code with no change: both succeed where the row demands it, the settings show as the module
    // holds them, and nothing is written but the bytes it holds.
    void readThenCode() {
        moduleAnswers();
        TvWindow& w = *TvWindow::instance();
        w.Cmd_Read_Click();
        EXPECT_EQ(dialogs.messages.size(), 1);
        const QString read = dialogs.messages.value(0).text;
        const bool readDone = read == LoadResString(1561) + QStringLiteral("\r\n\r\n") + LoadResString(1562);
        EXPECT_TRUE(endsAsTheRowAllows("Read", read, readDone));
        if (!readDone) return;
        EXPECT_EQ(shown(w), (QStringList{"off", "off", "on", "off", "on", "PAL (50Hz)"}))
            << shown(w).join(u'|').toStdString();

        userPause();
        dialogs.messages.clear();
        w.Cmd_Code_Click();
        EXPECT_EQ(dialogs.messages.size(), 1);
        const QString code = dialogs.messages.value(0).text;
        EXPECT_TRUE(endsAsTheRowAllows("Code", code,
                                       code == LoadResString(1570) + QStringLiteral("\r\n\r\n") + LoadResString(1571)));
        EXPECT_EQ(framesNotInTheTable(), std::vector<std::string>{}) << "Code said: " << code.toStdString();
    }
};

// A module that answers every request once, at once.
class TvAnsweringAtOnce : public TvOnTheLine {};

// Read and Code in the order a row says, against a module that misbehaves and then answers at once.
class TvJobs : public TvOnTheLine {
protected:
    JobEnd run(qmtest::Job job) override {
        TvWindow& w = *TvWindow::instance();
        const qsizetype before = dialogs.messages.size();
        if (job == qmtest::Job::Read) w.Cmd_Read_Click();
        else w.Cmd_Code_Click();
        const QString box = dialogs.messages.size() > before ? dialogs.messages.last().text : QString();
        const auto twoLines = [](int id) {
            return LoadResString(id) + QStringLiteral("\r\n\r\n") + LoadResString(id + 1);
        };
        const QString done = twoLines(job == qmtest::Job::Read ? 1561 : 1570);
        const QPushButton& step = job == qmtest::Job::Read ? *w.Cmd_Read : *w.Cmd_Code;
        return {box, box == done, box == LoadResString(1572), lastBoxTitledWith(before, step)};
    }
};

using qmtest::Ends;
using qmtest::Job;
using qmtest::Once;

const qmtest::DeviceRow kTvJobRows[] = {
    {.name = "Answers5ms", .steps = {{Job::Read, Ends::Succeeds, 2}, {Job::Code, Ends::Succeeds, 4}}},
    // Once the late read is behind it, the module is waited for as a prompt one: each request answered in its own
    // wait, the coding written once.
    {.name = "CodingReadAnswered450msLateOnce",
     .once = Once{Once::Does::AnswersLate, "06 03 00 00 00 02", 450},
     .steps = {{Job::Read}, {Job::Code}, {Job::Read, Ends::Succeeds, 2}, {Job::Code, Ends::Succeeds, 4}}},
    // One stray copy of the identity's reply in the first Read: the next Read, answered at once, is not held for the
    // longest wait.
    {.name = "CopiesItsIdentityOnce",
     .once = Once{Once::Does::AnswersTwice, "00"},
     .steps = {{Job::Read}, {.job = Job::Read, .sends = 2, .atItsPace = true}, {Job::Code, Ends::Succeeds, 4}}},
    // Without retries the identity's answer comes after the wait: the Read says so, nothing is coded from it, and
    // the next Read waits for the module.
    {.name = "Late600ms_ComRetries0",
     .retries = 0,
     .delayMs = 600,
     .steps = {{Job::Read, Ends::SaysLate, 1}, {Job::Code, Ends::Refuses}, {Job::Read}}},
    // The coding's write acknowledged too late: the box says the write may have changed it.
    qmtest::writeAcknowledgedTooLateRow("07 03", 2, {"the coding"}),
};

}  // namespace

TEST_P(TvOnTheLine, ReadThenCodeShowAndWriteTheBytesAsTheModuleHoldsThem) { readThenCode(); }

TEST_P(TvAnsweringAtOnce, CodeReadsTheCodingWritesItOnceAndReadsItBackOnce) {
    readThenCode();
    // The same answer to the write and to the read of the coding is no reason to ask either again.
    EXPECT_EQ(bus().timesWritten(writeFrame()), 1) << framesWritten();
    EXPECT_EQ(bus().timesWritten(readFrame()), 3) << "Read's, Code's before the write, and the read-back: "
                                                   << framesWritten();
}

TEST_P(TvJobs, EachJobEndsAndIsSentAsTheRowSays) {
    moduleAnswers();
    runSteps();
}

INSTANTIATE_TEST_SUITE_P(Slow, TvOnTheLine, ::testing::ValuesIn(qmtest::slowRows()), qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(Rows, TvJobs, ::testing::ValuesIn(kTvJobRows), qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(SlowUnit, TvJobs, ::testing::ValuesIn(qmtest::slowUnitRows({.read = 2, .code = 4})),
                         qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(TalkingUnit, TvJobs, ::testing::ValuesIn(qmtest::talkingUnitRows({.read = 2, .code = 4})),
                         qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(InTime, TvAnsweringAtOnce,
                         ::testing::Values(qmtest::DeviceRow{.name = "Answers5ms", .mustReadAndCode = true}),
                         qmtest::rowName);
