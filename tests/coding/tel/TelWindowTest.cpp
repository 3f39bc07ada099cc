// The telephone window: the unit-type rules, the busy lock, Read ID, the volume hint, the standard name, and the
// hands-free unit's read, coding and pairing runs against a scripted unit.
#include "TelWindowFixture.h"
#include "frame/core/ByteText.h"

#include "bus/DeviceNames.h"
#include "coding/tel/TelTypes.h"
#include "coding/tel/UlfCodec.h"
#include "frame/core/Language.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/ProgressBarWindow.h"
#include "frame/widgets/ProgressLogWindow.h"
#include "support/CloseWays.h"
#include "support/Frames.h"
#include "support/TextFit.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <utility>

using namespace qm;
using qmtest::hexBytes;

namespace {

using qm::kCrLf;
// The frame is sender C8, a length of 0F that counts the 15 bytes after it, receiver 3F, reply
// command A0, the data and a checksum. The part number is the data's hex digits without the
// leading 8, so 86 98 75 46 gives 6987546. Coding tests queue this frame as the first reply so
// that the unit found matches the one read.
const char* kReadIdentity = "C8 0F 3F A0 86 98 75 46 12 06 15 13 25 06 57 76 65";  // 6987546, a ULF

QString windowText(int id) { return LoadResString(id); }

// Everything a ULF coding run writes and reads back with the window's sample fields: each value read back right
// after its own write.
std::vector<QByteArray> ulfCodingRequests(const char* vrBlock) {
    // nameBytes supplies the block id 03 and the NUL-filled 20-byte field, so only the write
    // command 09 is put in front. The read-back of the same block is 08 03.
    const QByteArray name = hexBytes("09") + ulf::nameBytes(QStringLiteral("BMW 12345"));
    // The order is part of the expectation: identity first, then the old voice-recognition block,
    // which the later write is built from, and only then the five pairs of write and read-back.
    // The volume bytes 06 28 0A are 6 steps, speed 40 and delay 10. The voice-recognition write is
    // the ninth entry, and a test that cuts the list there depends on that position.
    return {hexBytes("00"), hexBytes("08 01"), name, hexBytes("08 03"), hexBytes("1C 86 12 34 FF FF"), hexBytes("1B 86"),
            hexBytes("1C 85 31 31 32"), hexBytes("1B 85"), hexBytes(vrBlock), hexBytes("08 01"), hexBytes("09 02 06 28 0A"),
            hexBytes("08 02")};
}

// Adds the two preparations the coding tests share. readUlf comes first because coding needs a
// unit read before it, and sampleFields then replaces what that read put in the fields. In the
// other order the read would overwrite the sample values.
class TelWindowUlf : public qmtest::TelWindowTest {
protected:
    // A ULF read with the canned replies: Code is enabled, the fields hold the unit's values.
    TelWindow& readUlf() {
        TelWindow& w = window();
        w.setTelType(1);
        w.read_ULF_AllSettings();
        // The read leaves its own result box and its six requests behind. Both are dropped so that
        // a test can compare the recorded messages and requests with those of the coding alone.
        // The count of bus jobs is not reset, so a read still counts in jobStarts.
        dialogs.messages.clear();
        link.requests.clear();
        return w;
    }
    // The sample fields a coding writes.
    void sampleFields(TelWindow& w) {
        w.Txt_Name->setText(QStringLiteral("BMW 12345"));
        w.Txt_Passkey->setText(QStringLiteral("1234"));
        w.Txt_EmergNbr->setText(QStringLiteral("112"));
        // The canned read leaves this box clear, so ticking it makes the coding change the
        // voice-recognition bit. The volume defaults on the next line also differ from the canned
        // values, 6 steps against 8.
        w.Chk_VR->setChecked(true);
        w.Cmd_SDVdefault_Click();
    }
};
}  // namespace

// With no type selected (-1) there is no unit to read, code or pair, so those buttons wait for a
// choice. The count of 4 matters because positions 0 to 3 are used as the type numbers throughout
// these tests.
TEST_F(TelWindowUlf, AfterLoadingOnlyReadIdCloseAndTheTypeListCanBeUsed) {
    TelWindow& w = window();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Telephone"));
    EXPECT_EQ(w.telType(), -1);
    EXPECT_EQ(w.Cbo_TelType->count(), 4);
    for (QPushButton* b : {w.Cmd_ReadTel, w.Cmd_CodeTel, w.Cmd_Pairing, w.Cmd_SetStdName, w.Cmd_SDVdefault})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QWidget* c : std::initializer_list<QWidget*>{w.Cmd_ReadID, w.Cmd_Close, w.Cbo_TelType})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(w.Lbl_SDVhint->text().isEmpty());
}

// Runs through the four list positions on one window, so each row also proves that nothing is left
// over from the type before it.
TEST_F(TelWindowUlf, EachTypeChoiceClearsTheFieldsAndSetsCaptionsAndWhatCanBeUsed) {
    struct Case { int position; const char* unit; const char* idLabel; bool read, pairing, tcuFields, bluetooth; };
    const Case cases[] = {
        {0, "???", "IMEI:", false, false, true, false},
        {1, "ULF", "IMEI:", true, true, false, false},
        {2, "TCU", "ESN:", true, false, true, true},
        {3, "TCU", "IMEI:", true, false, true, true},
    };
    TelWindow& w = window();
    for (const Case& c : cases) {
        // A name, a volume selection and an enabled Code button are planted before each choice.
        // Without them the checks for an empty name, index -1 and a disabled button would hold
        // even if the choice cleared nothing.
        w.Txt_Name->setText(QStringLiteral("old"));
        w.Cbo_SDVsteps->setCurrentIndex(3);
        w.Cmd_CodeTel->setEnabled(true);
        w.setTelType(c.position);
        EXPECT_EQ(w.Cmd_CodeTel->text(), QStringLiteral("Code ") + QLatin1String(c.unit)) << c.position;
        EXPECT_EQ(w.Cmd_ReadTel->text(), QStringLiteral("Read ") + QLatin1String(c.unit));
        EXPECT_EQ(w.Lbl_IMEI_ESN->text(), QLatin1String(c.idLabel));
        EXPECT_FALSE(w.Cmd_CodeTel->isEnabled()) << "every choice asks for a new read";
        EXPECT_EQ(w.Cmd_ReadTel->isEnabled(), c.read) << c.position;
        EXPECT_EQ(w.Cmd_Pairing->isEnabled(), c.pairing) << c.position;
        EXPECT_EQ(w.Txt_Trackwidth->isEnabled(), c.tcuFields) << c.position;
        EXPECT_EQ(w.Txt_Passkey->isReadOnly(), c.bluetooth) << "a TCU's passkey is never written";
        EXPECT_FALSE(w.Cbo_DSP_Profile->isEnabled()) << "the profile is never written";
        EXPECT_EQ(w.Chk_BT->isEnabled(), c.bluetooth) << c.position;
        EXPECT_TRUE(w.Txt_Name->text().isEmpty());
        EXPECT_EQ(w.Cbo_SDVsteps->currentIndex(), -1);
    }
}

// A language change must put new captions on the controls without running the type choice again,
// because that choice empties the name, deselects the volume lists and disables Code. Losing these
// would force the user to read the unit again.
TEST_F(TelWindowUlf, LanguageChangeKeepsTheFieldsTheSelectionsAndTheEnabling) {
    TelWindow& w = window();
    w.setTelType(1);
    w.Txt_Name->setText(QStringLiteral("BMW 1"));
    w.Cmd_SDVdefault_Click();
    // Choosing type 1 has just disabled Code, so it is enabled by hand here to give the language
    // change a state it could lose.
    w.Cmd_CodeTel->setEnabled(true);
    w.Cbo_DriveWheels->setCurrentIndex(2);
    w.loadLngResource(QStringLiteral("EN"));
    EXPECT_EQ(w.telType(), 1);
    EXPECT_EQ(w.Txt_Name->text(), QStringLiteral("BMW 1"));
    EXPECT_EQ(w.Cbo_SDVsteps->currentText(), QStringLiteral("6"));
    EXPECT_EQ(w.Cbo_DriveWheels->currentIndex(), 2);
    EXPECT_TRUE(w.Cmd_CodeTel->isEnabled());
    EXPECT_TRUE(w.Cmd_Pairing->isEnabled());
    EXPECT_EQ(w.Cmd_CodeTel->text(), QStringLiteral("Code ULF"));
}

TEST_F(TelWindowUlf, VolumeDefaultsAndHint) {
    TelWindow& w = window();
    w.Cmd_SDVdefault_Click();
    EXPECT_EQ(w.Cbo_SDVsteps->currentText(), QStringLiteral("6"));
    EXPECT_EQ(w.Cbo_SDVlevels->currentText(), QStringLiteral("40"));
    EXPECT_EQ(w.Cbo_SDVhysterisis->currentText(), QStringLiteral("10"));
    // The lists start at 1, so an index is its value less one: 2, 19 and 4 select 3 steps, speed
    // 20 and delay 5. The first hint line holds the multiples 20, 40, 60 and the second the same
    // speeds less the delay, 15, 35, 55.
    w.Cbo_SDVsteps->setCurrentIndex(2);
    w.Cbo_SDVlevels->setCurrentIndex(19);
    w.Cbo_SDVhysterisis->setCurrentIndex(4);
    EXPECT_EQ(w.Lbl_SDVhint->text(), windowText(1620).replace("%%", "20, 40, 60") + kCrLf + windowText(1621).replace("%%", "15, 35, 55"));
    // With the speed deselected there is nothing to calculate, so the hint must become empty and
    // not keep the lines of the last complete selection.
    w.Cbo_SDVlevels->setCurrentIndex(-1);
    EXPECT_TRUE(w.Lbl_SDVhint->text().isEmpty());
}

// The volume hint as laid out, for the ULF and the TCU: both texts whole in their label, each on its line with its
// unit at its end, up to the longest lists the three lists can make. A list that fits is shown whole; a longer one
// keeps its first speeds and its last.
TEST_F(TelWindowUlf, VolumeHintTextsFitTheirLabelWithTheirUnits) {
    const struct {
        const char* name;
        int steps, speed, delay;
        bool whole;
    } cases[] = {
        {"the defaults", 6, 40, 10, true},
        {"eight steps", 8, 40, 10, false},
        {"the longest lists", tel::kSdvMaxSteps, tel::kSdvMaxSpeed, 1, false},
        {"the longest lists, the longest delay", tel::kSdvMaxSteps, tel::kSdvMaxSpeed, tel::kSdvMaxDelay, false},
    };
    TelWindow& w = window();
    // The window is shown so that the label gets its laid-out width, which the checks below
    // compare with the width of the text.
    w.show();
    for (const int type : {tel::kUlf, tel::kTcuEsn, tel::kTcuImei}) {
        w.setTelType(type);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", " << c.name);
            // The volume lists are set again for every case because choosing a type deselects
            // them. The case table holds values, and the index is one lower.
            w.Cbo_SDVsteps->setCurrentIndex(c.steps - 1);
            w.Cbo_SDVlevels->setCurrentIndex(c.speed - 1);
            w.Cbo_SDVhysterisis->setCurrentIndex(c.delay - 1);
            QStringList cut;
            // cutTexts reports on the whole window, so only the entries that name the hint label
            // are kept. Another control's text cannot fail this test.
            for (const QString& t : qmtest::cutTexts(&w))
                if (t.contains(QLatin1String("/Lbl_SDVhint:"))) cut << t;
            EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
            const QStringList lines = w.Lbl_SDVhint->text().split(kCrLf);
            ASSERT_EQ(lines.size(), 2);
            const QFontMetrics metrics = w.Lbl_SDVhint->fontMetrics();
            for (int i = 0; i < 2; ++i) {
                // Splitting the resource text at its placeholder gives the words before the speeds
                // and the unit after them. Both are needed to build the expected line, so exactly
                // two parts are required.
                const QStringList text = windowText(1620 + i).split(QStringLiteral("%%"));
                ASSERT_EQ(text.size(), 2);
                // The first line lists the plain speeds and the second subtracts the delay. For
                // eight steps of 40 with delay 10 the first runs from 40 to 320 and the second
                // from 30 to 310.
                const int delay = i == 0 ? 0 : c.delay;
                const auto speed = [&](int step) { return QString::number(step * c.speed - delay); };
                QStringList speeds;
                for (int step = 1; step <= c.steps; ++step) speeds << speed(step);
                const QString& line = lines[i];
                EXPECT_LE(metrics.horizontalAdvance(line), w.Lbl_SDVhint->contentsRect().width()) << line.toStdString();
                if (c.whole) {
                    EXPECT_EQ(line, text[0] + speeds.join(QStringLiteral(", ")) + text[1]);
                } else {
                    // A shortened line must still begin with its first two speeds and end with an
                    // ellipsis, the last speed and the unit. In the eight-step case the second
                    // line therefore starts with 30, 70 and ends with 310.
                    const QString first = text[0] + speed(1) + QStringLiteral(", ") + speed(2) + QStringLiteral(", ");
                    EXPECT_TRUE(line.startsWith(first)) << line.toStdString();
                    const QString last = QStringLiteral(", \u2026, ") + speed(c.steps) + text[1];
                    EXPECT_TRUE(line.endsWith(last)) << line.toStdString();
                }
            }
        }
    }
}

// One request is enough when the unit at C8 answers. The detected type is then selected as if
// picked from the list, which is why Read and Pairing become usable without another step.
TEST_F(TelWindowUlf, ReadIdSelectsTheDetectedTypeAndAnUnansweredRequestSelectsUnknown) {
    TelWindow& w = window();
    w.Cmd_ReadID_Click();
    EXPECT_EQ(w.telType(), 1);
    EXPECT_TRUE(w.Txt_ID->text().startsWith(QStringLiteral("6 987 546"))) << w.Txt_ID->text().toStdString();
    ASSERT_EQ(link.requests.size(), 1u);
    EXPECT_EQ(link.requests[0].receiver, 0xC8);
    EXPECT_EQ(link.jobStarts, 1) << "Read ID holds the bus";
    EXPECT_TRUE(w.Cmd_ReadTel->isEnabled());
    EXPECT_TRUE(w.Cmd_Pairing->isEnabled());

    // With the canned replies off the request stays unanswered. For Read ID that is a result and
    // not an error: position 0 is selected, the identity shows two dashes, Read is disabled and no
    // box appears.
    link.answerWithSimulatedReply = false;
    w.Cmd_ReadID_Click();
    EXPECT_EQ(w.telType(), 0);
    EXPECT_EQ(w.Txt_ID->text(), QStringLiteral("--"));
    EXPECT_FALSE(w.Cmd_ReadTel->isEnabled());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(TelWindowUlf, StandardNameFromTheLightModulesVin) {
    TelWindow& w = window();
    const std::pair<int, const char*> cases[] = {{1, "BMW 03850"}, {3, "BM03850"}, {2, "BM03850"}};
    for (const auto& [position, name] : cases) {
        // Choosing the type empties the name field, so the text checked below can only come from
        // the click. The same vehicle number gives a longer prefix for the ULF, BMW and a space,
        // than for the two TCU types, BM alone.
        w.setTelType(position);
        w.Cmd_SetStdName_Click();
        EXPECT_EQ(w.Txt_Name->text(), QLatin1String(name));
        EXPECT_EQ(link.requests.back().receiver, 0xD0);
    }
    // An error of the request ends in the box; the window stays usable.
    link.failure = QmError(err::errComRead, QStringLiteral("Reading from the COM port failed."), QString());
    // The failure set on the link is raised inside the request, after the job has begun. The
    // checks that follow make sure the error path still shows its box, enables the button again
    // and releases the job, since a lock left behind would block every later job.
    w.Cmd_SetStdName_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].title.startsWith(w.Cmd_SetStdName->text()));
    EXPECT_TRUE(w.Cmd_SetStdName->isEnabled());
    EXPECT_FALSE(w.jobRunning());
}

// The read asks for the identity first and then for the name, passkey, emergency number,
// voice-recognition block and volume block. Code becomes available at the end, when the fields
// hold what this unit reported.
TEST_F(TelWindowUlf, ReadRunFillsTheFieldsAndOffersCode) {
    TelWindow& w = window();
    w.setTelType(1);
    w.read_ULF_AllSettings();
    EXPECT_EQ(sentData(), (std::vector<QByteArray>{hexBytes("00"), hexBytes("08 03"), hexBytes("1B 86"), hexBytes("1B 85"), hexBytes("08 01"),
                                                   hexBytes("08 02")}));
    for (const BusRequest& r : link.requests) {
        EXPECT_EQ(r.receiver, 0xC8);
        EXPECT_EQ(r.replyCommand, std::optional<quint8>(0xA0));
    }
    // Each reply echoes the value's id; the name, passkey and block replies have their fixed lengths.
    const std::pair<QByteArray, int> shapes[] = {{hexBytes("03"), 26}, {hexBytes("86"), 10}, {hexBytes("85"), 0},
                                                 {hexBytes("01"), 9}, {hexBytes("02"), 9}};
    // The index is shifted by one to skip the identity request. The lengths are those of whole
    // frames: 26 is four header bytes, the id, 20 name bytes and the checksum. The 0 for the
    // emergency number stands for no fixed length, as that number may have one to three digits.
    for (size_t i = 0; i < std::size(shapes); ++i) {
        EXPECT_EQ(link.requests[i + 1].replyData, shapes[i].first) << i;
        EXPECT_EQ(link.requests[i + 1].replyLength, shapes[i].second) << i;
    }
    EXPECT_EQ(w.Txt_Name->text(), QStringLiteral("BMW 12345"));
    EXPECT_EQ(w.Txt_Passkey->text(), QStringLiteral("1234"));
    EXPECT_EQ(w.Txt_EmergNbr->text(), QStringLiteral("112"));
    EXPECT_FALSE(w.Chk_VR->isChecked()) << "block 0C 00 07: bit 0 of its second byte is clear";
    EXPECT_FALSE(w.Cbo_VRlng->isEnabled());
    EXPECT_EQ(w.Cbo_SDVsteps->currentText(), QStringLiteral("8"));
    EXPECT_EQ(w.Cbo_SDVlevels->currentText(), QStringLiteral("40"));
    EXPECT_EQ(w.Cbo_SDVhysterisis->currentText(), QStringLiteral("10"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, windowText(1630).replace("%%", "ULF") + kCrLf + kCrLf +
                                            windowText(1631).replace(QStringLiteral("\u00A7\u00A7"), "ULF"));
    EXPECT_TRUE(dialogs.messages[0].title.startsWith(QStringLiteral("Read ULF")));
    EXPECT_TRUE(w.Cmd_CodeTel->isEnabled());
    // The part number of the unit read is kept because coding compares it with the unit it finds
    // later and refuses another one.
    EXPECT_EQ(w.lastReadPartNumber(), QStringLiteral("6987546"));
    EXPECT_FALSE(w.jobRunning());
}

// The three rows stop the read at different depths: at the identity, in the middle of the values,
// and at the last reply. In the last row every reply is well formed, but 1F asks for 31 steps
// where the list ends at 30. Offering Code after that would write back a value the window never
// showed.
TEST_F(TelWindowUlf, ReadRunErrorsEndInTheBoxWithoutOfferingCode) {
    struct Case { const char* what; QList<QByteArray> replies; qint32 error; };
    const Case cases[] = {
        {"no unit", {QByteArray(), QByteArray()}, err::errNoResponse},
        {"short passkey", {hexBytes(kReadIdentity), HexToBytes(ulf::canned::name()), hexBytes("C8 05 3F A0 86 12 00")},
         err::errResponseTooShort},
        {"SDV past the list", {hexBytes(kReadIdentity), HexToBytes(ulf::canned::name()), HexToBytes(ulf::canned::passkey()),
                               HexToBytes(ulf::canned::emergency()), hexBytes(ulf::canned::kVr.toLatin1()),
                               hexBytes("C8 07 3F A0 02 1F 28 0A 00")},
         err::InvalidPropertyValue},
    };
    for (const Case& c : cases) {
        TelWindow& w = window();
        w.setTelType(1);
        dialogs.messages.clear();
        link.replies = c.replies;
        // The canned replies are switched off so that the queued ones are the only answers.
        // Otherwise a row meant to have a silent unit could be answered after all. An empty entry
        // in the queue stands for no answer.
        link.answerWithSimulatedReply = false;
        w.read_ULF_AllSettings();
        ASSERT_EQ(dialogs.messages.size(), 1) << c.what;
        EXPECT_TRUE(dialogs.messages[0].title.startsWith(QStringLiteral("Read ULF"))) << c.what;
        EXPECT_FALSE(w.Cmd_CodeTel->isEnabled()) << c.what;
        EXPECT_TRUE(w.Cmd_ReadTel->isEnabled()) << c.what;
        EXPECT_FALSE(w.jobRunning());
        // The silent unit is checked further: its box opens with the no-response text, and the
        // identity field falls back to two dashes.
        if (c.error == err::errNoResponse) {
            EXPECT_TRUE(dialogs.messages[0].text.startsWith(windowText(10001))) << c.what;
            EXPECT_EQ(w.Txt_ID->text(), QStringLiteral("--"));
        }
    }
}

TEST_F(TelWindowUlf, CodingRunWritesTheSnapshotReadsEveryValueBackAndReports) {
    TelWindow& w = readUlf();
    sampleFields(w);
    app::DebugMode = true;
    link.simulating = false;
    link.replies = {hexBytes(kReadIdentity)};  // the unit read, on a real bus
    // From the first request on, the progress window shows the steps above the telephone window and cannot be
    // cancelled; the progress log stays hidden.
    QList<int> shownPercents;
    // The hook runs with each request, while the coding is still busy, which is the only time the
    // progress window can be examined. It is removed after the run because it refers to local
    // variables of this test.
    link.onRequest = [&](const BusRequest&) {
        ProgressBarWindow* bar = ProgressBarWindow::loaded();
        ASSERT_TRUE(bar && bar->isVisible());
        EXPECT_EQ(bar->parentWidget(), &w);
        EXPECT_FALSE(bar->cancellable());
        shownPercents << bar->ProgressBar1->value();
        EXPECT_FALSE(ProgressLogWindow::loaded() && ProgressLogWindow::loaded()->isVisible());
    };
    w.Code_ULF_All_Settings();
    link.onRequest = nullptr;
    EXPECT_FALSE(ProgressBarWindow::isShown()) << "closed before the result box";
    ASSERT_FALSE(shownPercents.isEmpty());
    // The percentages are collected in request order, so a sorted list means the bar never moved
    // backwards. The last one must lie beyond the middle, which a bar stuck near its start would
    // not reach.
    EXPECT_TRUE(std::is_sorted(shownPercents.cbegin(), shownPercents.cend()));
    EXPECT_GT(shownPercents.last(), 50);
    // Voice recognition switched on in the block as Code read it, 01 0C 00 07.
    EXPECT_EQ(sentData(), ulfCodingRequests("09 01 0C 01 07"));
    ASSERT_EQ(dialogs.messages.size(), 1) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(dialogs.messages[0].text, windowText(1636).replace("%%", "ULF") + kCrLf + kCrLf +
                                            windowText(1637).replace("%%", "ULF") + kCrLf);
    // Four of the five coded values have their own log line. The emergency number is coded too, as
    // the requests above show, but no line with this wording is logged for it.
    for (const char* line : {"! Coding ULF name", "! Coding ULF passkey", "! Coding ULF VR", "! Coding ULF SDV"})
        EXPECT_TRUE(log.lines.contains(QLatin1String(line))) << line;
    EXPECT_FALSE(log.lines.join(u'\n').contains(QStringLiteral("Coding ULF emerg")));
    EXPECT_EQ(link.jobStarts, 2) << "one bus job for the read, one for the coding";
    EXPECT_FALSE(w.jobRunning());
    EXPECT_TRUE(w.Cmd_CodeTel->isEnabled());
    EXPECT_FALSE(ProgressLogWindow::loaded() && ProgressLogWindow::loaded()->isVisible());
}

TEST_F(TelWindowUlf, AnotherUnitIsNeverCodedFromTheFieldsOfTheOneRead) {
    // The mismatch box, whatever the answer: nothing written, the lock released.
    for (BoxResult answer : {ResultYes, ResultNo}) {
        TelWindow& w = readUlf();
        sampleFields(w);
        // This identity belongs to another type than the selected one, so the run must stop after
        // its first request. The box has Yes and No buttons, yet both answers lead to the same
        // end, and that is what the loop establishes.
        link.replies = {hexBytes("C8 0F 3F A0 89 12 31 90 12 06 15 13 25 06 57 76 00")};  // 9123190, a TCU
        dialogs.answers.enqueue(answer);
        w.Code_ULF_All_Settings();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].text,
                  QStringLiteral("Warning: detected Telephone unit is a not the same as the selected telephone type") +
                      kCrLf + QStringLiteral("Telephone type = ") + w.Cbo_TelType->itemText(1) + kCrLf +
                      QStringLiteral("Detected Telephone = ") + w.Cbo_TelType->itemText(2));
        EXPECT_EQ(box::buttonsOf(dialogs.messages[0].style), box::YesNo);
        EXPECT_EQ(sentData(), std::vector<QByteArray>{hexBytes("00")});
        EXPECT_FALSE(w.jobRunning());
        EXPECT_TRUE(w.Cmd_CodeTel->isEnabled());
    }

    // A ULF of another part number on a real bus: refused with the part numbers named.
    TelWindow& w = readUlf();
    sampleFields(w);
    // Here the type does match, so only the part number can stop the run: 6950089 was found, while
    // the fields came from 6987546. The link is presented as a real bus for this check.
    link.simulating = false;
    link.replies = {hexBytes("C8 0F 3F A0 86 95 00 89 08 03 15 13 19 04 57 56 D3")};  // 6950089
    w.Code_ULF_All_Settings();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("6950089")));
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("6987546")));
    EXPECT_FALSE(wroteAnything());

    // No unit answering: the no-response box, nothing written, no coding-failure box.
    dialogs.messages.clear();
    link.requests.clear();
    // The unit was read earlier but is silent now. The run ends at the identity request, so the
    // user gets the no-response box alone and not a second one about a failed area.
    link.answerWithSimulatedReply = false;
    w.Code_ULF_All_Settings();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(windowText(10001)));
    EXPECT_FALSE(wroteAnything());
}

// The fields are checked before the job touches the bus, so a refusal leaves no request at all,
// not even the one for the identity. The box begins with the field's name in quotes to show the
// user where to correct.
TEST_F(TelWindowUlf, FieldsTheUnitCannotTakeAreRefusedNamingTheFieldBeforeAnythingIsSent) {
    struct Case { const char* what; std::function<void(TelWindow&)> change; const char* field; };
    const Case cases[] = {
        {"long name", [](TelWindow& w) { w.Txt_Name->setText(QStringLiteral("ABCDEFGHIJKLMNOPQ")); }, "Name"},
        {"accent", [](TelWindow& w) { w.Txt_Name->setText(QStringLiteral("Jos\u00E9")); }, "Name"},
        {"passkey 12", [](TelWindow& w) { w.Txt_Passkey->setText(QStringLiteral("12")); }, "Passkey"},
        {"passkey 12a4", [](TelWindow& w) { w.Txt_Passkey->setText(QStringLiteral("12a4")); }, "Passkey"},
        {"emergency 1a", [](TelWindow& w) { w.Txt_EmergNbr->setText(QStringLiteral("1a")); }, "Emergency number"},
        {"emergency 1120", [](TelWindow& w) { w.Txt_EmergNbr->setText(QStringLiteral("1120")); }, "Emergency number"},
        {"no delay", [](TelWindow& w) { w.Cbo_SDVhysterisis->setCurrentIndex(-1); }, "Delay"},
    };
    for (const Case& c : cases) {
        // Each row starts from a new read and a full set of valid values and then spoils one
        // field. The box can therefore name only that field, and a bad value from the row before
        // cannot remain.
        TelWindow& w = readUlf();
        sampleFields(w);
        c.change(w);
        w.Code_ULF_All_Settings();
        ASSERT_EQ(dialogs.messages.size(), 1) << c.what;
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("\"") + QLatin1String(c.field) + u'"'))
            << c.what << ": " << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(link.requests.empty()) << c.what;
        EXPECT_FALSE(w.jobRunning());
    }
}

TEST_F(TelWindowUlf, VoiceRecognitionEchoThatDiffersRestoresTheOldBlockAndFailsTheRun) {
    // The unit keeps voice recognition off; the old block goes back, and only its own echo makes it restored.
    struct Case {
        const char* what;
        QByteArray restoreReply;  // empty: no answer
        QString error;
        int holds;  // what the box says the block holds
    };
    const Case cases[] = {
        {"restored", hexBytes("C8 07 3F A0 01 0C 00 01 5C"), windowText(10005), 1684},
        {"restore unanswered", {}, windowText(10001), 1685},
        {"restore echoed otherwise", hexBytes("C8 07 3F A0 01 0C 01 01 5D"), windowText(10005), 1685},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TelWindow& w = readUlf();
        sampleFields(w);
        // The second reply answers the run's own read of the block. It ends in 01, where the
        // earlier read saw 07, so the expected write 01 0C 01 01 proves that the new block is
        // built from what the unit holds now and not from what the window read before.
        link.replies = {hexBytes(kReadIdentity), hexBytes("C8 07 3F A0 01 0C 00 01 5C")};
        // The write of the new block is answered with the old one, as by a unit that ignores the
        // change. The write of the old block gets the row's reply. For other requests nullopt
        // leaves the answer to the queued and canned replies, so the three areas before this one
        // succeed.
        link.answer = [&](const BusRequest& r) -> std::optional<QByteArray> {
            if (r.data == hexBytes("09 01 0C 01 01")) return hexBytes("C8 07 3F A0 01 0C 00 01 5C");
            if (r.data == hexBytes("09 01 0C 00 01")) return c.restoreReply;
            return std::nullopt;
        };
        // Every line the progress log shows while the step runs.
        QString progress;
        // The log text is copied at every request, so the last copy is the log as it stood when
        // the old block was being written back.
        link.onRequest = [&](const BusRequest&) {
            if (ProgressLogWindow* p = ProgressLogWindow::loaded()) progress = p->Text->toPlainText();
        };
        w.Code_ULF_All_Settings();
        link.answer = nullptr;
        link.onRequest = nullptr;
        std::vector<QByteArray> expected = ulfCodingRequests("09 01 0C 01 01");
        // Nine entries keep everything up to the refused voice-recognition write and drop its
        // read-back and the volume block. The write of the old block then takes the tenth place as
        // the last request of the run.
        expected.resize(9);
        expected.push_back(hexBytes("09 01 0C 00 01"));
        EXPECT_EQ(sentData(), expected) << "the old block goes back; nothing after it";
        EXPECT_TRUE(progress.contains(QStringLiteral("Verify failled, tried to load coding 01 0C 01 01, current coding "
                                                     "response is 01 0C 00 01\nRestoring original Bluetooth VR coding...")))
            << progress.toStdString();
        // Written back only when the unit echoed the old block; otherwise it may hold neither block.
        expectFailureBox(c.error, QStringLiteral("\"Voice recognition\""),
                         QStringLiteral("\"Name\", \"Passkey\", \"Emergency number\""), c.holds);
        EXPECT_TRUE(dialogs.messages.value(0).title.startsWith(QStringLiteral("Code ULF")));
        EXPECT_FALSE(w.jobRunning());
    }
}

TEST_F(TelWindowUlf, AWriteTheUnitRefusesIsNamedWithTheAreasAlreadyInTheUnit) {
    // In holds, 0 means that the box has none of the four texts about what the area contains. The
    // first row expects 1680 because the refusal comes before anything was written, while in the
    // second the name and passkey are already in the unit and must be listed.
    struct Row { const char* what; const char* refused; const char* area; const char* verified; int holds; };
    const Row rows[] = {
        {"the first write refused: the unit holds nothing new", "09 03", "\"Name\"", "", 1680},
        {"the emergency number refused after name and passkey", "1C 85", "\"Emergency number\"",
         "\"Name\", \"Passkey\"", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TelWindow& w = readUlf();
        sampleFields(w);
        link.replies = {hexBytes(kReadIdentity)};
        link.answer = [&](const BusRequest& r) -> std::optional<QByteArray> {
            // Only the write that starts with the row's bytes is answered with A2 in place of A0.
            // The error text expected at the front of the box is the name of that reply command.
            if (r.data.startsWith(hexBytes(row.refused))) return qmtest::replyToTester(0xC8, 0xA2);
            return std::nullopt;
        };
        w.Code_ULF_All_Settings();
        link.answer = nullptr;
        EXPECT_TRUE(writes().back().startsWith(hexBytes(row.refused))) << "nothing is written after a refusal";
        expectFailureBox(getDiagCommandName(0xA2), QLatin1String(row.area), QLatin1String(row.verified), row.holds);
        EXPECT_FALSE(w.jobRunning());
    }
}

TEST_F(TelWindowUlf, ValueReadBackThatDiffersIsAFailureNeverASuccess) {
    TelWindow& w = readUlf();
    sampleFields(w);
    link.replies = {hexBytes(kReadIdentity)};
    // The name reads back as another name after every write was echoed.
    link.onRequest = [&](const BusRequest& r) {
        // The queue is filled as the read-back request goes out, so this reply answers that same
        // request. The write before it was accepted, and only the comparison with the value read
        // back can reveal the difference.
        if (r.data == hexBytes("08 03")) link.replies = {HexToBytes(ulf::replyWith(0xC8, ulf::nameBytes(QStringLiteral("OLD"))))};
    };
    w.Code_ULF_All_Settings();
    // Code 1683 fits because the unit accepted a write but does not return what was written. The
    // name is the first area, so the list of verified areas is empty.
    expectFailureBox(windowText(10005), QStringLiteral("\"Name\""), QString(), 1683);
    EXPECT_EQ(link.requests.back().data, hexBytes("08 03")) << "the run stops at the first difference";
}

// Each row tries one way of getting around the busy lock while the coding waits on its first
// request. It then checks that the lock held, that the coding finished all the same, and that the
// controls and Close work again afterwards.
TEST_F(TelWindowUlf, DuringAJobNothingUnlocksItsControlsAndTheWindowStaysUntilItHasEnded) {
    // Each row happens at the coding's first request; the coding then runs to its end.
    const auto esc = [](TelWindow& w) { qmtest::pressEsc(&w); };
    const auto titleBar = [](TelWindow& w) { EXPECT_FALSE(qmtest::closeByTitleBar(&w)); };
    struct Row { const char* what; std::function<void(TelWindow&)> act; const char* box; };
    const Row rows[] = {
        {"a second job", [](TelWindow& w) { w.Cmd_ReadID_Click(); }, "Another bus job"},
        {"Read, Pairing and Standard name", [](TelWindow& w) { w.Cmd_ReadTel_Click(), w.Cmd_Pairing_Click(), w.Cmd_SetStdName_Click(); },
         "Another bus job"},
        {"a rule enabling the job's buttons", [](TelWindow& w) { w.EnableTelButtons(true), w.Cmd_CodeTel->setEnabled(true); }, nullptr},
        {"Close", [](TelWindow& w) { w.Cmd_Close_Click(); }, nullptr},
        {"Esc", esc, nullptr},
        {"the title bar", titleBar, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TelWindow& w = readUlf();
        w.show();
        // The guarded pointer turns null when the window is destroyed, so the checks can detect a
        // freed window without touching it.
        QPointer<TelWindow> guard(&w);
        sampleFields(w);
        link.replies = {hexBytes(kReadIdentity)};
        bool acted = false;
        link.onRequest = [&](const BusRequest&) {
            // The hook is called for every request, but the row must act only once. The flag is
            // set before the action runs, so a request caused by the action itself would not start
            // it again.
            if (std::exchange(acted, true)) return;
            const size_t sent = link.requests.size();
            row.act(w);
            // A window closed with deleteLater would survive until the event loop runs next.
            // Delivering the pending deletions now makes such a window disappear here, where the
            // guard notices it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(guard.isNull()) << "never freed under its job";
            EXPECT_TRUE(w.isVisible());
            EXPECT_TRUE(w.jobRunning());
            EXPECT_EQ(link.requests.size(), sent) << "a refused job sends nothing";
            // These controls must be disabled even after the row that enables buttons directly. A
            // request to enable one during a job may not take effect before the job has ended.
            for (QWidget* c : std::initializer_list<QWidget*>{w.Cmd_CodeTel, w.Cmd_ReadTel, w.Cmd_ReadID, w.Cbo_TelType,
                                                              w.Cmd_Close, w.Cmd_Pairing, w.Cmd_SDVdefault, w.Txt_Name,
                                                              w.Cbo_SDVsteps})
                EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        };
        w.Code_ULF_All_Settings();
        link.onRequest = nullptr;
        ASSERT_TRUE(acted);
        ASSERT_FALSE(guard.isNull());
        // The five writes are the name, passkey, emergency number, voice-recognition block and
        // volume block. Fewer would mean that the action had cut the coding short.
        EXPECT_EQ(writes().size(), 5u) << "the coding ran to its end";
        ASSERT_FALSE(dialogs.messages.isEmpty());
        if (row.box) {
            EXPECT_TRUE(dialogs.messages[0].text.contains(QLatin1String(row.box))) << dialogs.messages[0].text.toStdString();
        }
        EXPECT_TRUE(dialogs.messages.last().text.startsWith(windowText(1636).replace("%%", "ULF")));
        EXPECT_EQ(dialogs.messages.last().owner, &w);
        for (QWidget* c : std::initializer_list<QWidget*>{w.Cmd_CodeTel, w.Cmd_ReadTel, w.Cmd_ReadID, w.Cbo_TelType,
                                                          w.Cmd_Close, w.Cmd_Pairing, w.Txt_Name})
            EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();

        // Without a job the window closes.
        w.Cmd_Close->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(TelWindow::loaded(), nullptr);
        // After a successful close the guard is null and this does nothing. If the close failed,
        // it removes the window so that the next row still starts with a new one.
        delete guard.data();
    }

    // Pairing is offered for the ULF only, also after a job.
    TelWindow& w = window();
    // Ending a job enables the controls again, and this must follow the rules of the selected type
    // instead of enabling everything. Position 3 is a TCU, so Pairing has to stay disabled after
    // its standard-name job.
    w.setTelType(3);
    w.Cmd_SetStdName_Click();
    EXPECT_FALSE(w.Cmd_Pairing->isEnabled());
}

// The passkey is read from the unit with 1B 86 before 1C 84 is sent, so the box can show the user
// the number to enter. In the log four asterisks take its place.
TEST_F(TelWindowUlf, PairingShowsThePasskeyButNeverLogsIt) {
    TelWindow& w = window();
    w.setTelType(1);
    w.Cmd_Pairing_Click();
    EXPECT_EQ(sentData(), (std::vector<QByteArray>{hexBytes("1B 86"), hexBytes("1C 84")}));
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString head = windowText(1625).replace("%%", "ULF") + kCrLf + kCrLf + windowText(1626) + kCrLf + kCrLf;
    EXPECT_EQ(dialogs.messages[0].text, head + windowText(1627).replace("%%", "1234"));
    const QString logged = log.lines.join(u'\n');
    EXPECT_TRUE(logged.contains(QStringLiteral("****")));
    EXPECT_FALSE(logged.contains(QStringLiteral("1234")));
}
