// Code ULF against a ULF that acknowledges a new name with the bytes written but keeps its old one: every read of
// the name afterwards gives the old name. Its acknowledgement of the write and a copy of it look like the read-back
// of the new name, and it sends every reply once more right after the echo of the next request, where the
// read-back waits: late, past the reply wait, or in time; or it answers a second late, and its name's write and read
// later still, so that the acknowledgements of the write's retries come while the read-back waits. Code never says
// that a value read back matches what was written: it ends in "Verification failed", or in a box that says how the
// ULF answered.
#include "UlfOnTheLine.h"

#include "frame/core/Language.h"

#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <vector>

using namespace qm;
using qmtest::FakeUlf;

namespace {

class UlfKeepingItsName : public qmtest::UlfOnTheLine {};

}  // namespace

TEST_P(UlfKeepingItsName, CodeNeverSaysTheNameItKeptWasReadBackAsWritten) {
    const FakeUlf held = qmtest::ulfHolding(ulf::nameField(QStringLiteral("OLDNAME")), "12 34 FF FF", "112",
                                            "0C 00 07", "08 28 0A");
    deviceAnswers(tableOf(held, ulf::nameField(QStringLiteral("NEWNAME"))));
    TelWindow& w = *TelWindow::instance();
    w.setTelType(1);

    // A box that says how the unit answered asks the user to read again; he does, twice at most.
    bool readDone = false;
    for (int read = 0; read < 3 && !readDone; ++read) {
        if (read > 0) userPause();
        dialogs.messages.clear();
        w.Cmd_ReadTel_Click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString box = dialogs.messages[0].text;
        readDone = box.startsWith(qmtest::telReadDone("ULF"));
        // A unit late past the reply wait may show it only in the first Read: the reads may say so where the line
        // decides Code, and a unit that answers its name later than the program waits may say that.
        const bool saysHowItAnswered =
            (row().mustReadAndCode && isHonest(box)) || (answersPastTheLongestWait() && saysTooLate(box));
        if (!saysHowItAnswered) {
            EXPECT_TRUE(endsAsTheRowAllows("Read ULF", box, readDone));
        }
    }
    if (row().mustReadAndCode) {
        ASSERT_TRUE(readDone) << "the unit was not read in three Reads";
    }
    if (!readDone) {
        // Nothing to code from.
        EXPECT_FALSE(w.Cmd_CodeTel->isEnabled());
        EXPECT_TRUE(framesNotInTheTable().empty());
        return;
    }
    ASSERT_EQ(w.Txt_Name->text(), QStringLiteral("OLDNAME"));

    userPause();
    w.Txt_Name->setText(QStringLiteral("NEWNAME"));
    dialogs.messages.clear();
    w.Cmd_CodeTel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString code = dialogs.messages[0].text;
    // The name is the first value written: no value is verified before it fails.
    const int verified[] = {1637, 1682, 1686, 1687};
    for (int text : verified) {
        EXPECT_FALSE(code.contains(LoadResString(text).section(QStringLiteral("%%"), 0, 0)))
            << "Code said a value was read back as written: " << code.toStdString()
            << "\nThe program wrote: " << framesWritten();
    }
    if (row().mustReadAndCode) {
        // The name's read-back, late as it is, is taken: it differs from what was written.
        EXPECT_TRUE(code.startsWith(LoadResString(10005)))
            << "Code said: " << code.toStdString() << "\nThe program wrote: " << framesWritten();
    }
    // A Read whose identity request went unanswered leaves no part number: Code then refuses, writing nothing,
    // until the unit is read again.
    const bool refusedAsAnotherUnit = code.startsWith(LoadResString(1677).section(QStringLiteral("%%"), 0, 0));
    EXPECT_TRUE(code.startsWith(LoadResString(10005)) || isHonest(code) ||
                (answersPastTheLongestWait() && saysTooLate(code)) || refusedAsAnotherUnit)
        << "Code said: " << code.toStdString() << "\nThe program wrote: " << framesWritten();
    if (refusedAsAnotherUnit) {
        EXPECT_EQ(framesWritten().find(" C8 09 "), std::string::npos) << "no write went out";
    }
    // Nothing written but the new name and the values the unit holds.
    EXPECT_EQ(framesNotInTheTable(), std::vector<std::string>{}) << "Code said: " << code.toStdString();
}

// The late rows as every late device's; in time, with ComRetries 0 and 2.
INSTANTIATE_TEST_SUITE_P(LateRepeating, UlfKeepingItsName, ::testing::ValuesIn(qmtest::lateRows()), qmtest::rowName);
INSTANTIATE_TEST_SUITE_P(
    InTimeRepeating, UlfKeepingItsName,
    ::testing::Values(qmtest::DeviceRow{.name = "InTime5ms_ComRetries0", .retries = 0,
                                        .repeat = qmtest::PtyBus::RepeatWhen::AfterNextEcho},
                      qmtest::DeviceRow{.name = "InTime5ms_ComRetries2", .retries = 2,
                                        .repeat = qmtest::PtyBus::RepeatWhen::AfterNextEcho}),
    qmtest::rowName);

// Every request 1.0 s late, the name's write and its read 2.4 s late, with the program's default retries: within
// the longest lateness the program accepts, each send keeps its turn until its own answer came, the write's
// retries' acknowledgements are never taken for the read-back, and Code finds the old name. At 2.8 s the write is
// answered later than the program waits: Code may say so, never that a value was verified.
INSTANTIATE_TEST_SUITE_P(
    NameLaterThanTheRest, UlfKeepingItsName,
    ::testing::Values(qmtest::DeviceRow{.name = "Late1000ms_Name2400ms_ComRetries2", .retries = 2, .delayMs = 1000,
                                        .later = {{"09 03", 2400}, {"08 03", 2400}}, .mustReadAndCode = true},
                      qmtest::DeviceRow{.name = "Late1000ms_Name2800ms_ComRetries2", .retries = 2, .delayMs = 1000,
                                        .later = {{"09 03", 2800}, {"08 03", 2800}}}),
    qmtest::rowName);
