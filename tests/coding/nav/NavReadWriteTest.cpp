// Read Nav and Code Nav against a recorded GT: what is asked in which order, what the window shows, what is
// written and verified, and what stops a job.
#include "NavWindowFixture.h"

#include "bus/Frame.h"
#include "bus/Identity.h"
#include "coding/nav/NavCodingBlock.h"
#include "frame/core/Language.h"
#include "support/Frames.h"

#include <QProgressBar>

using namespace qm;
using qmtest::hexBytes;
using qmtest::NavWindowTest;

namespace {

// A GT with part number 6942908 and coding index 08, the digits at bytes 13 and 14 of the frame.
// The part number is listed as nav type 2.
const char* kIdentityCi08 = "3B 22 3F A0 36 39 34 32 39 30 38 31 30 30 38 30 36 31 34 31 38 30 34 30 31 34 35 30 36 "
                            "37 2E 31 30 30 30 A7";
// The reply to a read of 32 bytes, 37 with its frame. The first fourteen data bytes are what Code
// Nav writes for this coding index: the region 00, three FF, the seven characters DN65317 and the
// three bytes 10 04 01.
const char* kBlock = "3B 23 3F A0 00 FF FF FF 44 4E 36 35 33 31 37 10 04 01 00 00 20 20 20 20 20 20 20 20 20 20 20 "
                     "20 20 20 00 00 51";
const char* kCodingAck = "3B 03 3F A0 A7";

// The GT identity above with another coding index; with `unlisted`, a part number no nav generation lists, so
// that the coding index gives the nav type.
QByteArray identityWithCi(int ci, bool unlisted = true) {
    // Bytes 4 to 10 hold the part number, so the changed first digit turns 6942908 into 1942908.
    // The coding index is two ASCII digits, 5 becoming "05", which limits ci to 0 to 99. The
    // checksum is renewed last because it covers all these bytes.
    QByteArray frame = hexBytes(kIdentityCi08);
    if (unlisted) frame[4] = '1';
    frame[13] = char('0' + ci / 10);
    frame[14] = char('0' + ci % 10);
    return qmtest::withFreshChecksum(frame);
}

// Wraps data in a reply frame of the GT. The helper delivers hex text, which has to be turned into
// bytes before the requester can hand it out.
QByteArray numberReply(const QByteArray& data) { return HexToBytes(nav::readBackReply(data)); }

// The GT's reply to Code Nav's read of the block's fifteen bytes.
QByteArray blockOf15() { return numberReply(hexBytes(kBlock).mid(4, 15)); }

// Notes the progress window's state whenever the job asks the bus, and whether the coding fields are editable.
class WatchingRequester : public qmtest::RecordingRequester {
public:
    // Everything is noted before the base class records and answers the request. So
    // requests.size() is still the zero-based index of this request, and a window closed in
    // onRequest shows its effect from the next request on. A percentage of -1 means that no
    // progress window was up.
    QByteArray request(const BusRequest& r) override {
        ProgressBarWindow* p = ProgressBarWindow::isShown() ? ProgressBarWindow::loaded() : nullptr;
        percents.append(p ? p->ProgressBar1->value() : -1);
        texts.append(p ? p->label[0]->text() : QString());
        // Adds no entry while no coding window exists, so this list can be shorter than the others
        // and its indexes need not match the requests.
        if (NavCodingWindow* w = NavCodingWindow::loaded()) vinEditable.append(w->Txt_ChassisNbr->isEnabled());
        if (onRequest) onRequest(int(requests.size()));
        return RecordingRequester::request(r);
    }
    QList<int> percents;
    QStringList texts;
    QList<bool> vinEditable;
    std::function<void(int index)> onRequest;
};

class NavJobs : public NavWindowTest {
protected:
    // Puts the watching requester in place of the fixture's own, so the jobs' requests are found
    // in gt and not in link.
    NavJobs() {
        setWindowRequester(&gt);
        dialogs.questionsAnswerNo = true;
    }
    std::vector<QByteArray> asked() const {
        std::vector<QByteArray> data;
        for (const BusRequest& r : gt.requests) data.push_back(r.data);
        return data;
    }
    QStringList boxTexts() const {
        QStringList texts;
        for (const auto& m : dialogs.messages) texts.append(m.text);
        return texts;
    }
    // Both buttons have to be enabled again after each job, however it ended.
    bool buttonsUsable() { return window().Cmd_ReadNav->isEnabled() && window().Cmd_CodeNav->isEnabled(); }
    WatchingRequester gt;
};
}  // namespace

TEST_F(NavJobs, ReadNavAsksTheGtInOrderAndShowsItsCoding) {
    gt.simulating = true;  // every request answered by its canned reply
    NavCodingWindow& w = window();
    w.Cmd_ReadNav_Click();

    // A coding read is 08, two address bytes and the number of bytes: 32 from 00 00, then 14 each
    // from 00 10, 00 30 and 00 50. The entry at index 1 just holds a place and is not compared.
    const std::vector<QByteArray> expected = {hexBytes("00"), hexBytes("0B"), hexBytes("08 00 00 20"), hexBytes("08 00 10 0E"),
                                              hexBytes("08 00 30 0E"), hexBytes("08 00 50 0E")};
    ASSERT_EQ(gt.requests.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const BusRequest& r = gt.requests[i];
        if (i != 1) {  // the screen mode's request is its own
            EXPECT_EQ(r.data, expected[i]) << i;
        }
        EXPECT_EQ(r.sender, 0x3F) << i;
        EXPECT_EQ(r.receiver, 0x3B) << i;
        EXPECT_EQ(r.replyTo, std::optional<quint8>(0x3F)) << i;
        EXPECT_EQ(r.replyCommand, std::optional<quint8>(0xA0)) << i;
    }
    // A coding read of n bytes is answered by n + 5: no reply of another shape is taken for it.
    EXPECT_EQ(gt.requests[2].replyLength, 0x20 + 5);
    // For 14 bytes that is 19: sender, length, receiver and A0 in front, the checksum behind.
    for (size_t i = 3; i < 6; ++i) EXPECT_EQ(gt.requests[i].replyLength, 14 + 5) << i;
    const DeviceIdentity identity = DecodeIdentity(hexBytes(kIdentityCi08));
    EXPECT_EQ(w.Txt_ID->text(), formatIdentity(identity, 0) + QStringLiteral(",  BMWC01S"));
    // The nav type comes from the GT's identity, while the fields below are filled from the block
    // and the three numbers.
    EXPECT_EQ(w.Cbo_NavType->currentIndex(), 2);
    EXPECT_EQ(w.Cbo_Region->currentIndex(), 0);
    EXPECT_EQ(w.Txt_ChassisNbr->text(), QStringLiteral("DN65317"));
    EXPECT_EQ(w.Cbo_Series->currentIndex(), 0);
    EXPECT_EQ(w.Cbo_Model->currentIndex(), 1);
    EXPECT_EQ(w.Cbo_Widescreen->currentIndex(), 1);
    EXPECT_TRUE(w.Chk_ArrivalTime->isChecked());
    EXPECT_TRUE(w.Chk_FleetMode->isEnabled()) << "CI 8 holds fleet mode";
    // The number has thirteen characters and the GT's fourteenth byte is zero. The box keeps that
    // zero, so a later Code Nav can write the same fourteen bytes back.
    EXPECT_EQ(w.Txt_Default_SMSC_Address->text(), QStringLiteral("+491712345678") + QChar(0));
    EXPECT_EQ(w.Txt_Hotline->text(), QString()) << "fourteen blanks show as an empty box";
    EXPECT_TRUE(w.Txt_Hotline->isEnabled());
    // All six requests belong to one bus job.
    EXPECT_EQ(gt.jobStarts, 1);

    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString crLf = QStringLiteral("\r\n");
    EXPECT_EQ(dialogs.messages[0].text, LoadResString(1447) + crLf + crLf + LoadResString(1448) + crLf);
    EXPECT_TRUE(dialogs.messages[0].title.startsWith(w.Cmd_ReadNav->text()));
    EXPECT_TRUE(buttonsUsable());
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ") + w.windowTitle() + QStringLiteral(" - ") + w.Cmd_ReadNav->text()));
}

TEST_F(NavJobs, ReadNavBelowCodingIndexSixReadsOnlyTheBlock) {
    gt.simulating = true;
    // The changed part number is unlisted, so index 05 has to supply the nav type. The list ends
    // with the block, because a GT below index 6 is not asked for its three numbers.
    gt.replies = {identityWithCi(5), hexBytes("3B 0C 3F A0 42 4D 57 43 30 31 53 00 00 E1"), hexBytes(kBlock)};
    NavCodingWindow& w = window();
    // Text from before the read, to show that a box the GT has no value for is disabled but not
    // emptied.
    w.Txt_Hotline->setText(QStringLiteral("12"));
    w.Cmd_ReadNav_Click();
    EXPECT_EQ(gt.requests.size(), 3u);
    EXPECT_EQ(w.Txt_Hotline->text(), QStringLiteral("12")) << "the box keeps its text";
    EXPECT_FALSE(w.Txt_Hotline->isEnabled());
    EXPECT_FALSE(w.lbl_Hotline->isEnabled());
    EXPECT_FALSE(w.Chk_FleetMode->isEnabled()) << "the coding index wins over the rules";
    EXPECT_EQ(w.Cbo_NavType->currentIndex(), 1) << "nav type 1 by its coding index";
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.endsWith(LoadResString(1449) + QStringLiteral("\r\n")))
        << "below nav type 2 the closing box says what the system lacks";
}

TEST_F(NavJobs, ReadNavFailuresLeaveTheCodingFieldsAsTheyWere) {
    // Each case lists the replies up to the one that stops the read. inSource is looked for in the
    // error line of the log, and error selects the expected message: 10001 for no response, 10004
    // for too short.
    struct Case {
        const char* what;
        QList<QByteArray> replies;
        qint32 error;
        const char* inSource;
    };
    const QByteArray screen = hexBytes("3B 0C 3F A0 42 4D 57 43 30 31 53 00 00 E1");
    const QByteArray blanks = numberReply(QByteArray(14, ' '));
    // The block's reply must have exactly 37 bytes. The screen mode has 14 and the identity 36, a
    // single byte less, so both are too short. 33 data bytes make 38, and a longer frame counts as
    // no response. The last case fails at the sixth request, when the block and two numbers have
    // already arrived, and still nothing of them may show.
    const Case cases[] = {
        {"silent GT", {QByteArray()}, err::errNoResponse, "CheckResponse"},
        // A reply that is not the shape of the read is not its reply, whatever it holds.
        {"block too short for the flags", {hexBytes(kIdentityCi08), screen, hexBytes("3B 06 3F A0 07 FF 00")},
         err::errResponseTooShort, "CheckResponse"},
        {"block answered by the screen mode's reply", {hexBytes(kIdentityCi08), screen, screen}, err::errResponseTooShort,
         "CheckResponse"},
        {"block answered by the identity's reply", {hexBytes(kIdentityCi08), screen, hexBytes(kIdentityCi08)},
         err::errResponseTooShort, "CheckResponse"},
        {"block of more bytes than asked for", {hexBytes(kIdentityCi08), screen, numberReply(QByteArray(33, '\0'))},
         err::errNoResponse, "CheckResponse"},
        {"silent at the hotline", {hexBytes(kIdentityCi08), screen, hexBytes(kBlock), blanks, blanks, QByteArray()},
         err::errNoResponse, "CheckResponse"},
    };
    for (const Case& c : cases) {
        NavCodingWindow& w = window();
        // Starts each case from nav type 0. The identity in most cases belongs to type 2, so a
        // type applied before the read had finished would be noticed.
        w.setNavType(0);
        // The whole set of fields is compared, which holds the window to one rule: values are
        // shown after the last reply is in, not as they come.
        const nav::NavCodingFields before = w.codingFields();
        gt.requests.clear();
        gt.answerWithSimulatedReply = false;
        gt.replies = c.replies;
        dialogs.messages.clear();
        log.lines.clear();
        w.Cmd_ReadNav_Click();
        EXPECT_EQ(w.codingFields(), before) << c.what;
        EXPECT_EQ(w.Cbo_NavType->currentIndex(), 0) << c.what;
        ASSERT_EQ(dialogs.messages.size(), 1) << c.what;
        EXPECT_TRUE(dialogs.messages[0].title.startsWith(w.Cmd_ReadNav->text() + QStringLiteral(" - "))) << c.what;
        EXPECT_TRUE(log.lines.filter(QStringLiteral("! ERROR: ")).join(u'|').contains(QLatin1String(c.inSource)))
            << c.what << log.lines.join(u'|').toStdString();
        // A plain message, never the unexpected-error box.
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(c.error == err::errNoResponse ? 10001 : 10004)))
            << c.what << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(buttonsUsable()) << c.what;

        // The fields the read left are no coding of this GT: Code writes nothing until a Read has finished.
        gt.requests.clear();
        dialogs.messages.clear();
        // No answer is queued and none is needed: the refusal, 1533, comes before the warning and
        // before any request.
        w.Cmd_CodeNav_Click();
        EXPECT_TRUE(gt.requests.empty()) << c.what;
        ASSERT_EQ(dialogs.messages.size(), 1) << c.what;
        EXPECT_EQ(dialogs.messages[0].text, LoadResString(1533)) << c.what;
        EXPECT_TRUE(buttonsUsable()) << c.what;
    }
    // A Read that finishes lets Code run again.
    gt.replies = {identityWithCi(5), screen, hexBytes(kBlock)};
    // The refusal must end with the next complete read. Reaching the warning, 1451, proves that;
    // Cancel then keeps this part from coding anything.
    dialogs.messages.clear();
    window().Cmd_ReadNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    ASSERT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1447))) << dialogs.messages[0].text.toStdString();
    gt.requests.clear();
    dialogs.messages.clear();
    dialogs.answers.enqueue(ResultCancel);
    window().Cmd_CodeNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, LoadResString(1451));
}

TEST_F(NavJobs, CodeNavRunsTheFourteenStepsForATelematicsGt) {
    NavCodingWindow& w = window();
    w.setNavType(2);
    w.Txt_ChassisNbr->setText(QStringLiteral("DN65317"));
    w.Txt_Default_SMSC_Address->setText(QStringLiteral("+491712345678") + QChar(0));
    // Taken from the fields before the job starts, as the value to expect. Index 8 gives fourteen
    // bytes, so the scripted read-back below adds a zero to fill the fifteen that are asked for.
    const QByteArray block = nav::makeCodeNavCmd(w.codingFields(), 8);
    const QByteArray smsc = hexBytes("2B 34 39 31 37 31 32 33 34 35 36 37 38 00");
    // Fourteen blanks, the counterpart of the read, which shows fourteen blanks as an empty box.
    // The two empty number boxes are written this way.
    const QByteArray blank = QByteArray(13, ' ') + ' ';
    const QByteArray zeros = numberReply(QByteArray(14, '\0'));
    dialogs.answers.enqueue(ResultOk);
    // The replies follow the requests one for one: the identity and the four present values, then
    // an acknowledgement and a read-back for each of the four areas. Two silences and the
    // navigation computer's acknowledgement answer the restart, 9F 0C.
    gt.replies = {hexBytes(kIdentityCi08), blockOf15(), zeros, zeros, zeros,
                  hexBytes(kCodingAck), numberReply(block + QByteArray(1, '\0')), hexBytes(kCodingAck), numberReply(smsc),
                  hexBytes(kCodingAck), numberReply(blank), hexBytes(kCodingAck), numberReply(blank),
                  {}, {}, hexBytes("7F 03 3F A0 E3")};
    w.Cmd_CodeNav_Click();

    // Each area is read back before the next is written.
    const std::vector<QByteArray> expected = {
        hexBytes("00"), hexBytes("08 00 00 0F"), hexBytes("08 00 10 0E"), hexBytes("08 00 30 0E"), hexBytes("08 00 50 0E"),
        hexBytes("09 00 00") + block, hexBytes("08 00 00 0F"), hexBytes("09 00 10") + smsc, hexBytes("08 00 10 0E"),
        hexBytes("09 00 30") + blank, hexBytes("08 00 30 0E"), hexBytes("09 00 50") + blank, hexBytes("08 00 50 0E"),
        hexBytes("9F 0C"), hexBytes("9F 0C"), hexBytes("9F 0C")};
    EXPECT_EQ(asked(), expected);
    // Code Nav reads fifteen bytes of the block where Read Nav takes 32, so its reply has 20.
    EXPECT_EQ(gt.requests[1].replyLength, 15 + 5);
    EXPECT_EQ(gt.requests.back().receiver, 0x7F);
    // One pause after each unanswered try, and none after the answer.
    EXPECT_EQ(gt.waits, (QList<int>{4000, 4000})) << "the navigation computer answers the third try";
    // Step n of 14 shows n * 100 / 14: step 3 gives 21.4 and so 21, step 4 gives 28.6 and so 29.
    // The two repeats of the restart stay at 100, which is why there are sixteen values for
    // fourteen steps.
    EXPECT_EQ(gt.percents, (QList<int>{7, 14, 21, 29, 36, 43, 50, 57, 64, 71, 79, 86, 93, 100, 100, 100})) << "rounded";
    const QString ellipsis = QStringLiteral("\u2026");
    EXPECT_EQ(gt.texts[0], LoadResString(1452) + u' ' + LoadResString(1455) + ellipsis);
    EXPECT_EQ(gt.texts[6], LoadResString(1454) + u' ' + LoadResString(1456) + ellipsis);
    EXPECT_EQ(gt.texts[7], LoadResString(1453) + u' ' + LoadResString(1457) + ellipsis);
    EXPECT_EQ(gt.texts[13], LoadResString(1460) + ellipsis);
    EXPECT_FALSE(gt.vinEditable.contains(true)) << "the coding fields are read-only from the warning to the end";

    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[0].text, LoadResString(1451));
    // The second button is the default, so pressing Enter without reading cancels and does not
    // write to the car.
    EXPECT_EQ(dialogs.messages[0].style, box::OkCancel | box::Exclamation | box::DefaultButton2);
    EXPECT_EQ(dialogs.messages[0].title, w.Cmd_CodeNav->text());
    EXPECT_EQ(dialogs.messages[1].text, LoadResString(1461));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ") + w.Cmd_CodeNav->text()));
    EXPECT_FALSE(ProgressBarWindow::isShown());
    EXPECT_TRUE(buttonsUsable());
    EXPECT_TRUE(w.Txt_ChassisNbr->isEnabled());
}

TEST_F(NavJobs, CodeNavInSimulationWritesTheFiveByteBlockOfAGtWithoutIdentity) {
    gt.simulating = true;
    NavCodingWindow& w = window();
    // The region's index becomes the first byte of the block, 02 in the write below.
    w.Cbo_Region->setCurrentIndex(2);
    dialogs.answers.enqueue(ResultOk);
    w.Cmd_CodeNav_Click();
    // Below CI 2 no field maps the byte after the three FF: it is written as the simulated GT holds it.
    const std::vector<QByteArray> expected = {hexBytes("00"), hexBytes("08 00 00 0F"), hexBytes("09 00 00 02 FF FF FF 50"),
                                              hexBytes("08 00 00 0F"), hexBytes("9F 0C")};
    EXPECT_EQ(asked(), expected);
    // The bar keeps the numbering of the full job when steps are left out: without the three
    // numbers it jumps from step 2 to step 6, 43 percent.
    EXPECT_EQ(gt.percents, (QList<int>{7, 14, 43, 71, 100})) << "steps 1, 2, 6, 10 and 14";
    EXPECT_EQ(w.Cbo_NavType->currentIndex(), 0);
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].text, LoadResString(1461));
    // Nav type 0 keeps its output-mode controls disabled after the job.
    EXPECT_FALSE(w.Cmd_CodeOutputMode->isEnabled());
    EXPECT_FALSE(w.Opt_Output[0]->isEnabled());
    EXPECT_FALSE(w.Label5->isEnabled());
    EXPECT_TRUE(w.Cmd_ReadNav->isEnabled());
}

TEST_F(NavJobs, CodeNavLeavesTheNumbersAloneWhereReadNavCannotReadThem) {
    // Nav type 2 by its part number, but a coding index below 6: the boxes hold no device data.
    gt.simulating = true;
    // Keeps the listed part number, which gives nav type 2 although index 5 alone would give type
    // 1. The later requests get their canned replies.
    gt.replies = {identityWithCi(5, false)};
    dialogs.answers.enqueue(ResultOk);
    NavCodingWindow& w = window();
    w.Cmd_CodeNav_Click();
    EXPECT_EQ(w.Cbo_NavType->currentIndex(), 2);
    const std::vector<QByteArray> data = asked();
    ASSERT_EQ(data.size(), 5u);
    // The block is still written in its full length for this index, 3 bytes of command and 14 of
    // data; only the steps for the numbers drop out.
    EXPECT_EQ(data[2].left(3), hexBytes("09 00 00"));
    EXPECT_EQ(data[2].size(), 3 + 14);
    EXPECT_EQ(gt.percents, (QList<int>{7, 14, 43, 71, 100}));
    EXPECT_EQ(dialogs.messages.last().text, LoadResString(1461));
}

TEST_F(NavJobs, CodeNavStopsAtAReadBackThatDiffers) {
    gt.simulating = true;
    NavCodingWindow& w = window();
    QByteArray changed = blockOf15();
    // Byte 4 is the first data byte, the region: 00 was written and 10 comes back.
    changed[4] = 0x10;
    // The empty first reply is no obstacle while simulating: the job goes on with the short block.
    // The fourth reply is the read-back that differs.
    gt.replies = {QByteArray(), blockOf15(), hexBytes(kCodingAck), changed};
    dialogs.answers.enqueue(ResultOk);
    w.Cmd_CodeNav_Click();
    // The four are the identity, the read of the block, its write and the read-back. The restart
    // 9F 0C would have been the fifth.
    EXPECT_EQ(gt.requests.size(), 4u) << "no restart after a failed verify";
    ASSERT_EQ(dialogs.messages.size(), 2);
    // Titled with the step alone, whichever of its progress texts was shown when it stopped.
    EXPECT_EQ(dialogs.messages[1].title, w.Cmd_CodeNav->text() + QStringLiteral(" - ") + LoadResString(50));
    EXPECT_TRUE(dialogs.messages[1].text.startsWith(LoadResString(10005)));
    // One log line for the failure, not one for each level the error passes through.
    EXPECT_TRUE(log.lines.filter(QStringLiteral("! ERROR: Quillmar.Cmd_CodeNav")).size() == 1) << log.lines.join(u'|').toStdString();
    EXPECT_FALSE(ProgressBarWindow::isShown());
    EXPECT_TRUE(buttonsUsable());
}

TEST_F(NavJobs, CodeNavWritesNothingWhenRefusedCancelledOrUnidentified) {
    NavCodingWindow& w = window();

    // A field that cannot be coded: a box naming it, nothing else.
    w.Txt_ChassisNbr->setText(QStringLiteral("ab-12"));
    w.Cmd_CodeNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(LoadResString(1406)));
    EXPECT_TRUE(gt.requests.empty());
    EXPECT_TRUE(log.lines.isEmpty());
    w.Txt_ChassisNbr->setText(QStringLiteral("AB12345"));
    // An index of -1 means that nothing is selected. There is no value to code then, so the job is
    // refused with the name of the list, 1417.
    w.Cbo_Widescreen->setCurrentIndex(-1);
    w.Cmd_CodeNav_Click();
    EXPECT_TRUE(dialogs.messages.last().text.contains(LoadResString(1417)));
    EXPECT_TRUE(gt.requests.empty());
    // Makes the fields codable again; otherwise the next click would end at the field check and
    // not reach the warning.
    w.Cbo_Widescreen->setCurrentIndex(1);

    // Cancel at the warning.
    dialogs.messages.clear();
    dialogs.answers.enqueue(ResultCancel);
    w.Cmd_CodeNav_Click();
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(gt.requests.empty());
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_TRUE(buttonsUsable());

    // A GT that gives no identity on a real bus: the no-response error in step 1, nothing written.
    dialogs.messages.clear();
    // In simulation a GT without identity is coded with the short block. On a real bus its coding
    // index must be known before anything is written, so the same silence ends the job.
    gt.answerWithSimulatedReply = false;
    dialogs.answers.enqueue(ResultOk);
    w.Cmd_CodeNav_Click();
    EXPECT_EQ(asked(), std::vector<QByteArray>{hexBytes("00")});
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[1].text.startsWith(LoadResString(10001)));
    EXPECT_EQ(dialogs.messages[1].title, w.Cmd_CodeNav->text() + QStringLiteral(" - ") + LoadResString(50));
    EXPECT_TRUE(buttonsUsable());
}

TEST_F(NavJobs, CodeNavClosesItsProgressBeforeItsBoxAndTellsAnUnansweredRestartApart) {
    gt.simulating = true;
    NavCodingWindow& w = window();
    w.show();
    bool progressUnderBox = false;
    // The flag gathers over both runs of this test, the successful one and the one without a
    // restart. The warning is left out, since it comes before the job's progress.
    dialogs.onMessage = [&](const qmtest::RecordingDialogs::Message& m) {
        if (m.text != LoadResString(1451)) progressUnderBox = progressUnderBox || ProgressBarWindow::isShown();
    };
    dialogs.answers.enqueue(ResultOk);
    w.Cmd_CodeNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].text, LoadResString(1461));

    // The navigation computer never acknowledges its restart: the coding is in the GT all the same.
    gt.answer = [](const BusRequest& r) -> std::optional<QByteArray> {
        // An empty reply silences the navigation computer alone. For the GT, nullopt leaves the
        // request to the usual simulated answer, so the coding itself succeeds.
        if (r.receiver == 0x7F) return QByteArray();
        return std::nullopt;
    };
    gt.requests.clear();
    dialogs.messages.clear();
    log.lines.clear();
    dialogs.answers.enqueue(ResultOk);
    w.Cmd_CodeNav_Click();
    // Five tries with a pause after each, the last included: 20 seconds in which the restart was
    // not confirmed.
    EXPECT_EQ(gt.waits, QList<int>(5, 4000));
    ASSERT_EQ(dialogs.messages.size(), 2);
    const auto& box = dialogs.messages[1];
    EXPECT_TRUE(box.text.startsWith(LoadResString(1686).replace(QStringLiteral("%%"), LoadResString(1450))))
        << box.text.toStdString();
    EXPECT_FALSE(box.text.contains(LoadResString(10001))) << "not a failed coding";
    EXPECT_EQ(box.owner, &w);
    // The missing acknowledgement is told to the user but not logged as an error, because every
    // read-back had matched by then.
    EXPECT_TRUE(log.lines.filter(QStringLiteral("! ERROR")).isEmpty()) << log.lines.join(u'|').toStdString();
    EXPECT_FALSE(progressUnderBox) << "the progress window is closed before the box opens";
    EXPECT_TRUE(buttonsUsable());
}

TEST_F(NavJobs, CodeNavChecksOnlyTheValuesOfTheUsersThatItWrites) {
    NavCodingWindow& w = window();
    const QByteArray screen = hexBytes("3B 0C 3F A0 42 4D 57 43 30 31 53 00 00 E1");
    gt.simulating = true;

    // A nav type 1 system writes no numbers: what its disabled boxes hold is never checked.
    w.setNavType(1);
    w.Txt_Hotline->setText(QStringLiteral("not a number"));
    // Index 8 would allow the numbers, so it is the part number 6908529, listed as nav type 1,
    // that has to rule them out. It replaces the seven digits from byte 4 on, and the checksum is
    // made anew afterwards.
    QByteArray gen1 = identityWithCi(8, false);
    gen1.replace(4, 7, "6908529");
    gt.replies = {qmtest::withFreshChecksum(gen1)};
    dialogs.answers.enqueue(ResultOk);
    w.Cmd_CodeNav_Click();
    EXPECT_EQ(dialogs.messages.last().text, LoadResString(1461));

    // Nor does a GT of coding index 5, listed as nav type 2: Read Nav disabled its number boxes.
    gt.requests.clear();
    dialogs.messages.clear();
    gt.replies = {identityWithCi(5, false), screen, hexBytes(kBlock)};
    w.Cmd_ReadNav_Click();
    EXPECT_EQ(w.Cbo_NavType->currentIndex(), 2);
    EXPECT_FALSE(w.Txt_Hotline->isEnabled());
    gt.replies = {identityWithCi(5, false)};
    dialogs.answers.enqueue(ResultOk);
    w.Cmd_CodeNav_Click();
    EXPECT_EQ(dialogs.messages.last().text, LoadResString(1461));
    // Three requests for the read, then five for the coding: identity, block, write, read-back and
    // restart. The hotline box still holds the text that is no number, since a read below index 6
    // leaves it alone.
    EXPECT_EQ(gt.requests.size(), 3u + 5u);

    // A number the user typed into a box he can edit is checked before anything is asked.
    gt.requests.clear();
    dialogs.messages.clear();
    w.setNavType(2);
    // Whether a number is checked depends on its box being enabled, so the box disabled by the
    // read above is opened again by hand.
    w.Txt_Hotline->setEnabled(true);
    w.Txt_Hotline->setText(QStringLiteral("12a"));
    w.Cmd_CodeNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(LoadResString(1415)));
    EXPECT_TRUE(gt.requests.empty());
}

TEST_F(NavJobs, CodeNavRunsToItsEndWhateverIsClosedMeanwhile) {
    gt.simulating = true;
    NavCodingWindow& w = window();
    w.show();
    // Becomes null if the window is deleted, so the checks after the job do not touch a dangling
    // reference.
    QPointer<NavCodingWindow> guard(&w);
    bool windowCloseRefused = false;
    // The indexes are zero-based: Cancel comes while the second request is being made, the attempt
    // to close the window during the third, which writes the block. Stopping there could leave the
    // GT written but not verified.
    gt.onRequest = [&](int index) {
        if (index == 1) ProgressBarWindow::loaded()->Cmd_Cancel_Click();  // the user's Cancel on the progress
        if (index == 2) windowCloseRefused = !guard->close();
    };
    dialogs.answers.enqueue(ResultOk);
    w.Cmd_CodeNav_Click();
    EXPECT_TRUE(windowCloseRefused);
    ASSERT_TRUE(guard);
    EXPECT_EQ(gt.requests.size(), 5u) << "the job goes on without its progress window";
    // The first two requests still saw the progress window; Cancel closed it after the second
    // percentage was noted. The remaining three ran without it.
    EXPECT_EQ(gt.percents.mid(2), (QList<int>{-1, -1, -1}));
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].text, LoadResString(1461));
    // The refusal holds for the length of the job, and afterwards the window closes as usual.
    EXPECT_TRUE(w.close());
}

TEST_F(NavJobs, ReadThenCodeWritesBackTheBytesThatWereRead) {
    gt.simulating = true;
    const QByteArray smsc = hexBytes("2B 34 39 31 37 31 32 33 34 35 36 37 38 00");
    NavCodingWindow& w = window();
    w.Cmd_ReadNav_Click();
    gt.requests.clear();
    // Code Nav asks for the identity again. Without a scripted one the simulated GT has none, and
    // the job would write the five-byte block and no numbers.
    gt.replies = {hexBytes(kIdentityCi08)};
    dialogs.answers.enqueue(ResultOk);
    w.Cmd_CodeNav_Click();
    const std::vector<QByteArray> data = asked();
    ASSERT_GE(data.size(), 9u);
    // Request 5 is the first write, after the identity and four reads. The block has passed from
    // bytes to fields and back, so this covers decoding and encoding together; request 7 does the
    // same for the number with its zero at the end.
    EXPECT_EQ(data[5], hexBytes("09 00 00") + hexBytes(kBlock).mid(4, 14));
    EXPECT_EQ(data[7], hexBytes("09 00 10") + smsc);
    EXPECT_EQ(dialogs.messages.last().text, LoadResString(1461));
}
