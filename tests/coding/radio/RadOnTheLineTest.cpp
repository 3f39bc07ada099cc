// Read then Code against a radio that answers every request from a table, in the ways of a device on a real bus:
// late, past the reply wait, sending every reply again right after the echo of the next request (the serial
// number's copy stands where the block read waits); or slow, with the program's default settings. The block shows
// as the radio holds it and Code writes back exactly that block, or a box says how the radio answered; never "No
// response", and nothing else is written. Read and Code in the order a row says end as it says, the radio getting
// the requests it counts.
#include "coding/radio/RadBlock.h"
#include "coding/radio/RadWindow.h"
#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "support/Frames.h"
#include "support/LateRepeatingDevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <vector>

using namespace qm;
using qmtest::Exchange;
using qmtest::hexBytes;

namespace {

// A radio of part number 6927910, coding index 1, with the serial number 5800000001.
const QByteArray kLateRadioIdentity =
    qmtest::withFreshChecksum(hexBytes("68 11 3F A0 86 92 79 10 03 01 32 12 05 04 20 88 30 31 00"));
const QByteArray kLateRadioSerial = hexBytes("68 08 3F A0 58 00 00 00 01 A6");
const QByteArray kLateRadioBlock = hexBytes("03 00 14 04 42 01 01 00");

class RadOnTheLine : public qmtest::DeviceOnTheLineTest {
protected:
    ~RadOnTheLine() override { delete RadWindow::loaded(); }

    // What Read and Code ask: the identity, the serial number, the block, and its write as the radio holds it.
    void radioAnswers() {
        deviceAnswers({{toDevice(0x68, hexBytes("00")), kLateRadioIdentity},
                       {toDevice(0x68, hexBytes("53")), kLateRadioSerial},
                       {toDevice(0x68, hexBytes("08")), qmtest::replyToTester(0x68, 0xA0, kLateRadioBlock)},
                       {toDevice(0x68, hexBytes("09") + kLateRadioBlock), qmtest::replyToTester(0x68, 0xA0)}});
    }
    // The block as the radio holds it, shown.
    static QStringList asHeld() {
        return {"X0000001", "Oceania", "4", "4", "Value 04", "Europe ECE", "RDS ON, AF AUTO", "on", "on"};
    }

    // What the radio window shows: the serial number and every setting.
    static QStringList shown(const RadWindow& w) {
        QStringList out{w.txt_SN->text()};
        for (RadField f : {RadField::Area, RadField::TPvol, RadField::GAL, RadField::REG, RadField::PTY,
                           RadField::RDS_AF})
            out.append(w.list(f)->currentText());
        for (RadField f : {RadField::KeyMemory, RadField::CDC_digitalLine})
            out.append(w.check(f)->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
        return out;
    }
};

// Read and Code in the order a row says. Code stays disabled until a Read has ended in its information box: a
// user's click on it sends nothing. The window's own refusal (another radio than the one read) comes only after
// the identity and the serial number have been asked.
class RadJobs : public RadOnTheLine {
protected:
    JobEnd run(qmtest::Job job) override {
        RadWindow& w = *RadWindow::instance();
        if (job == qmtest::Job::Code && !w.Cmd_Code->isEnabled()) return {.refused = true};
        const qsizetype before = dialogs.messages.size();
        if (job == qmtest::Job::Read) w.Cmd_Read_Click();
        else w.Cmd_Code_Click();
        const QString box = dialogs.messages.size() > before ? dialogs.messages.last().text : QString();
        const bool done = job == qmtest::Job::Read
                              ? box.startsWith(QStringLiteral("Coding successfully read"))
                              : box == LoadResString(60) + QStringLiteral("\r\n\r\n") + LoadResString(64);
        if (job == qmtest::Job::Read) readDone_ = done;
        return {box, done, false, lastBoxTitledWith(before, *(job == qmtest::Job::Read ? w.Cmd_Read : w.Cmd_Code))};
    }

    bool readDone_ = false;  // the last Read ended in its information box
};

using qmtest::Ends;
using qmtest::Job;

// A radio that answers at once: Code is refused before a Read, and each job sends what a prompt radio is sent.
const qmtest::DeviceRow kRadJobRows[] = {
    {.name = "Answers5ms",
     .steps = {{Job::Code, Ends::Refuses}, {Job::Read, Ends::Succeeds, 3}, {Job::Code, Ends::Succeeds, 5}}},
    // The block's write acknowledged too late: the box says the write may have changed the coding.
    qmtest::writeAcknowledgedTooLateRow("09", 3, {"the coding"}),
};

}  // namespace

TEST_P(RadOnTheLine, ReadThenCodeShowAndWriteTheBlockAsTheRadioHoldsItOrSayHowItAnswered) {
    radioAnswers();
    RadWindow& w = *RadWindow::instance();
    const QStringList before = shown(w);

    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString read = dialogs.messages[0].text;
    const bool readDone = read.startsWith(QStringLiteral("Coding successfully read"));
    EXPECT_TRUE(endsAsTheRowAllows("Read", read, readDone));
    if (!readDone) {
        // Nothing shown, nothing to code.
        EXPECT_EQ(shown(w), before);
        EXPECT_FALSE(w.Cmd_Code->isEnabled());
        EXPECT_TRUE(framesNotInTheTable().empty());
        return;
    }
    EXPECT_EQ(shown(w), asHeld()) << shown(w).join(u'|').toStdString();

    userPause();
    w.Cmd_Code_Click();
    ASSERT_EQ(dialogs.messages.size(), 2);
    const QString code = dialogs.messages[1].text;
    const bool coded = code == LoadResString(60) + QStringLiteral("\r\n\r\n") + LoadResString(64);
    EXPECT_TRUE(endsAsTheRowAllows("Code", code, coded));
    // The write carried the block the radio holds.
    EXPECT_EQ(framesNotInTheTable(), std::vector<std::string>{}) << "Code said: " << code.toStdString();
}

// From one retry on, where each late reply comes while its request's last attempt waits, the radio is read and coded.
INSTANTIATE_TEST_SUITE_P(LateRepeating, RadOnTheLine, ::testing::ValuesIn(qmtest::lateRows(1)), qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(Slow, RadOnTheLine, ::testing::ValuesIn(qmtest::slowRows()), qmtest::rowName);

TEST_P(RadJobs, EachJobEndsAndIsSentAsTheRowSays) {
    radioAnswers();
    RadWindow& w = *RadWindow::instance();
    const QStringList before = shown(w);
    runSteps();
    // The block as the radio holds it once a Read has ended; nothing shown while none has.
    EXPECT_EQ(shown(w), readDone_ ? asHeld() : before) << shown(w).join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, RadJobs, ::testing::ValuesIn(kRadJobRows), qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(SlowUnit, RadJobs, ::testing::ValuesIn(qmtest::slowUnitRows({.read = 3, .code = 5})),
                         qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(TalkingUnit, RadJobs, ::testing::ValuesIn(qmtest::talkingUnitRows({.read = 3, .code = 5})),
                         qmtest::rowName);
