// The light-module window offscreen: its controls and texts, the tab switch, the input clamps and its setting,
// Read and Code against a recorded light module, and what stops a Code before anything is written.
#include "LcmWindowFixture.h"
#include "frame/core/ByteText.h"

#include "bus/Frame.h"
#include "coding/CodingJob.h"
#include "frame/core/Language.h"
#include "frame/core/Settings.h"
#include "support/ErrorMatchers.h"
#include "support/Frames.h"

using namespace qm;
using qmtest::hexBytes;
using qmtest::LcmWindowTest;

namespace {

using qm::kCrLf;

// Gives the request as the whole frame in hex, length and checksum included, so a mismatch can be
// read directly. Data 00 from 3F to D0 becomes "3F 03 D0 00 EC": the length 03 counts the
// receiver, the data byte and the checksum.
QString frameOf(const BusRequest& r) { return BytesToHex(buildSerialPacket(r.sender, r.receiver, r.data, 1)); }

// The canned block reply for `block` with another block number in it.
QByteArray withEcho(const QString& cannedReply, int echo) {
    QByteArray frame = HexToBytes(cannedReply);
    // Byte 4 holds the block number, after sender, length, receiver and the A0 status. The
    // checksum covers it and has to be renewed, so that the frame stays valid and can be refused
    // for its block number alone.
    frame[4] = char(echo);
    return qmtest::withFreshChecksum(frame);
}
}  // namespace

// Checks the window as it stands before any Read: texts in place, lists filled, Read open, and
// Code and the coding controls closed.
TEST_F(LcmWindowTest, OpensWithItsTabsRowsAndListsAndEveryCodingControlClosed) {
    LcmWindow& w = window();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Light Control Module"));
    ASSERT_EQ(w.TabStrip1->count(), 4);
    const int tabIds[] = {1356, 1357, 1358, 1359};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.TabStrip1->tabText(i), LoadResString(tabIds[i]));
    // These are in row order, not in numeric order: row 4 takes 1354 and row 6 takes 1353. Sorting
    // the list would break the check.
    const int lampIds[] = {1307, 1308, 1309, 1310, 1354, 1311, 1353, 1313, 1312, 1351,
                           1316, 1314, 1315, 1355, 1317, 1318, 1319, 1320, 1321};
    for (int i = 0; i < lcm::kLampRows; ++i) EXPECT_EQ(w.txt_lamp[i]->text(), LoadResString(lampIds[i]));
    // Some rows take their text from the language resource and others are plain English, so the
    // comparison depends on the fixture's English texts.
    const QString fmh[] = {LoadResString(1307), LoadResString(1308), LoadResString(1309), "Blinkers",
                           "Parking lights, Front", "Instrument Illumination", "Rear taillamps", "Tail lamp 3",
                           LoadResString(1314), "Reversing lamps", "Rear fog lamps", LoadResString(1319)};
    for (int i = 0; i < lcm::kFmhRows; ++i) EXPECT_EQ(w.txt_FMH[i]->text(), fmh[i]);
    EXPECT_EQ(w.txt_CCtip->text(),
              QStringLiteral("Any checkboxes above which are disabled are not supported by your LCM/LSZ"));
    // The text sits in the note's Tag from the start. It is the same text that the LSZ and LSZ2
    // tests expect to see in the note of an unsupported row.
    EXPECT_EQ(w.txt_Note[12]->property("Tag").toString(), LoadResString(1352));

    EXPECT_TRUE(w.Cmd_Read->isEnabled());
    EXPECT_FALSE(w.Cmd_Code->isEnabled());
    // The expectation holds only when both boxes of the row are disabled; either one enabled fails
    // it.
    for (int i = 0; i < lcm::kLampRows; ++i) EXPECT_FALSE(w.chk_Cold[i]->isEnabled() || w.chk_CC[i]->isEnabled());
    EXPECT_FALSE(w.cbo_WarnBlinker->isEnabled());

    // The number of items follows warnBlinkerTag, which must be set before the list is loaded:
    // "36" gives four items and "16" gives two.
    w.warnBlinkerTag = QStringLiteral("36");
    w.loadWarnBlinkerComboBoxOptions();
    EXPECT_EQ(w.cbo_WarnBlinker->count(), 4);
    EXPECT_EQ(w.cbo_WarnBlinker->itemText(3), QStringLiteral("Double Flash (04)"));
    w.warnBlinkerTag = QStringLiteral("16");
    w.loadWarnBlinkerComboBoxOptions();
    EXPECT_EQ(w.cbo_WarnBlinker->count(), 2);
    // Refilling the list leaves no item selected, so whoever reloads it has to set the index
    // afterwards.
    EXPECT_EQ(w.cbo_WarnBlinker->currentIndex(), -1);
    // An item carries the byte it stands for as its data; 0x21 is the byte that the LSZ2 test
    // reads back as "Medium (21)".
    EXPECT_EQ(w.cbo_DRL_FL_dimming->itemData(1).toInt(), 0x21);
    EXPECT_EQ(w.cbo_FMHtime->itemData(4).toInt(), 240);
}

TEST_F(LcmWindowTest, TabsShowTheirOwnControls) {
    LcmWindow& w = window();
    // A child of a hidden window is never visible in Qt, so without this call the isVisible checks
    // that expect true would fail.
    w.show();
    EXPECT_TRUE(w.chk_Cold[18]->isVisible());
    EXPECT_FALSE(w.Chk_GED_FL_ALS_DRL->isVisible());
    w.TabStrip1->setCurrentIndex(1);
    EXPECT_FALSE(w.chk_Cold[18]->isVisible());
    EXPECT_TRUE(w.Chk_GED_FL_ALS_DRL->isVisible());
    EXPECT_TRUE(w.Txt_FLdimmingValue->isVisible());
    EXPECT_FALSE(w.cbo_DRL_FL_dimming->isVisible());
    // With the tag set, the second tab also shows the dimming list. The tab index does not change
    // here, so no change signal would come, and the handler is called directly to apply the tag.
    w.dimmingTag = QStringLiteral("1");
    w.TabStrip1_Click();
    EXPECT_TRUE(w.cbo_DRL_FL_dimming->isVisible());
    EXPECT_TRUE(w.txt_DRL_FL_dimming->isVisible());
    w.TabStrip1->setCurrentIndex(2);
    EXPECT_TRUE(w.chk_FMH[11]->isVisible());
    EXPECT_FALSE(w.cbo_DRL_FL_dimming->isVisible());
    w.TabStrip1->setCurrentIndex(3);
    EXPECT_TRUE(w.cbo_WarnBlinker->isVisible());
    EXPECT_FALSE(w.chk_FMH[11]->isVisible());
}

// Follows the inputs through their limits, then through closing and reopening the window, to see
// what is kept.
TEST_F(LcmWindowTest, ClampsTheInputsAndKeepsPercentAndTabForTheRun) {
    LcmWindow& w = window();
    EXPECT_EQ(w.Txt_FLdimmingValue->text(), QStringLiteral("18"));  // the default
    // The limit acts on the text change itself, without a key press or a loss of focus: 75 becomes
    // 50 at once.
    w.Txt_FLdimmingValue->setText(QStringLiteral("75"));
    EXPECT_EQ(w.Txt_FLdimmingValue->text(), QStringLiteral("50"));
    // The time has to fit in one byte, so 300 becomes 255, and the negative value below becomes 0.
    w.cbo_FMHtime->setEditText(QStringLiteral("300"));
    EXPECT_EQ(w.cbo_FMHtime->currentText(), QStringLiteral("255"));
    w.cbo_FMHtime->setEditText(QStringLiteral("-4"));
    EXPECT_EQ(w.cbo_FMHtime->currentText(), QStringLiteral("0"));

    // An emptied field is stored as 0 on closing, not as an empty text and not as the default 18,
    // and the next window shows that 0.
    w.Txt_FLdimmingValue->clear();
    w.TabStrip1->setCurrentIndex(1);
    // The close also delivers the deferred delete, so the next window() call builds a new window
    // that has to load its values again.
    closeWindow();
    EXPECT_EQ(GetSettingInt(QStringLiteral("LcmDrlHighbeamDimmingValue"), -1), 0);
    EXPECT_EQ(window().Txt_FLdimmingValue->text(), QStringLiteral("0"));
    EXPECT_EQ(window().TabStrip1->currentIndex(), 1);

    // A stored value outside 0 to 50 gives the default; a text without a number reads as 0.
    const std::pair<const char*, const char*> stored[] = {{"75", "18"}, {"-5", "18"}, {"abc", "0"}, {"7", "7"}};
    for (const auto& [value, shown] : stored) {
        // The window must be closed before the setting is saved: closing stores the field's own
        // value and would overwrite the one under test.
        closeWindow();
        SaveSetting(QStringLiteral("LcmDrlHighbeamDimmingValue"), QString::fromLatin1(value));
        EXPECT_EQ(window().Txt_FLdimmingValue->text(), QString::fromLatin1(shown)) << value;
    }
}

TEST_F(LcmWindowTest, ClearingAndClosingTheDrlControls) {
    LcmWindow& w = window();
    // The DRL controls are enabled and filled first, since the test could not otherwise tell
    // clearing from a control that was closed and empty all along.
    w.Chk_GED_FL_ALS_DRL->setEnabled(true);
    w.Chk_GED_FL_ALS_DRL->setChecked(true);
    w.Txt_FLdimmingValue->setEnabled(true);
    w.clearDRLsettings();
    EXPECT_FALSE(w.Chk_GED_FL_ALS_DRL->isEnabled() || w.Chk_GED_FL_ALS_DRL->isChecked());
    EXPECT_TRUE(w.Txt_FLdimmingValue->text().isEmpty());
    EXPECT_FALSE(w.Txt_FLdimmingValue->isEnabled());

    w.chk_CC[3]->setEnabled(true);
    w.chk_CC[3]->setChecked(true);
    w.txt_Note[3]->setEnabled(true);
    // This only closes the coding controls: unlike clearDRLsettings it keeps their values, and the
    // notes stay enabled.
    w.disableAllControls();
    EXPECT_FALSE(w.chk_CC[3]->isEnabled());
    EXPECT_TRUE(w.chk_CC[3]->isChecked());  // values stay
    EXPECT_TRUE(w.txt_Note[3]->isEnabled());
}

TEST_F(LcmWindowTest, ReadShowsTheSimulatedLcm2) {
    app::VerboseDebugMode = true;
    LcmWindow& w = window();
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(dialogs.messages[0].text, LoadResString(1326) + kCrLf + kCrLf + LoadResString(1327));
    EXPECT_TRUE(dialogs.messages[0].title.startsWith(w.Cmd_Read->text()));
    // The identity is asked first, because it decides which blocks follow. For this LCM_II they
    // are block 0 and block 18, which is 12 in hex.
    EXPECT_EQ(asked(), (QList<QByteArray>{hexBytes("00"), hexBytes("08 00"), hexBytes("08 12")}));
    EXPECT_EQ(w.txt_LCMtype->text(), QStringLiteral("LCM_II (E38, E39)"));
    EXPECT_TRUE(w.Txt_ID->toPlainText().contains(QStringLiteral("8 372 874"))) << w.Txt_ID->toPlainText().toStdString();
    EXPECT_TRUE(w.Cmd_Code->isEnabled());
    EXPECT_TRUE(w.Cmd_Read->isEnabled());
    // Block 0 byte 1 = 0x10 (warm row 2 off), byte 2 = 0x08 (warm row 17 on), byte 5 = 0x08 (cold row 2 off).
    EXPECT_FALSE(w.chk_Warm[2]->isChecked());
    EXPECT_TRUE(w.chk_Warm[12]->isChecked());
    EXPECT_TRUE(w.chk_Warm[17]->isChecked());
    EXPECT_FALSE(w.chk_Cold[2]->isChecked());
    EXPECT_TRUE(w.chk_Cold[0]->isChecked());
    // Block 18 byte 4 = 0x88: one of the three bits of row 16's field.
    EXPECT_EQ(w.chk_CC[16]->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(w.chk_CC[3]->isEnabled());
    EXPECT_TRUE(w.Chk_GED_FL_ALS_DRL->isEnabled());
    EXPECT_FALSE(w.Txt_FLdimmingValue->isEnabled());
    EXPECT_TRUE(w.cbo_WarnBlinker->isEnabled());
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! User clicked Read LCM button (Sub Cmd_Read_Click started)")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! Read LCM finished (End of sub Cmd_Read_Click)")));
}

// Both cases end at the identity: one gets no reply, the other a well-formed reply with a coding
// index that no variant covers.
TEST_F(LcmWindowTest, ReadErrorsNameTheIdentityAndLeaveCodeClosed) {
    struct Case {
        const char* what;
        QByteArray identity;  // empty: no answer
        int number;
        QString text;
        const char* raw;
        const char* type;
    };
    // The raw text is the twelve bytes between the A0 status and the checksum. The coding index is
    // the sixth of them, 40 here.
    const Case cases[] = {
        {"no answer", {}, err::errNoResponse, LoadResString(10001), "", ""},
        {"coding index 40", hexBytes("D0 0F 3F A0 08 37 28 74 00 40 12 00 46 96 09 31 99"), err::errCodingIndexUnsupported,
         LoadResString(10018), "08 37 28 74 00 40 12 00 46 96 09 31", "???"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        // The request list is compared as a whole further down, so the requests of the previous
        // case have to go first.
        link.requests.clear();
        link.answer = [&c](const BusRequest& r) -> std::optional<QByteArray> {
            if (r.data == hexBytes("00")) return c.identity;
            // No value means the canned reply answers. An empty byte array, as in the first case,
            // means that the module stays silent.
            return std::nullopt;
        };
        LcmWindow& w = window();
        w.Cmd_Read_Click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString text = dialogs.messages[0].text;
        EXPECT_TRUE(text.startsWith(c.text)) << text.toStdString();
        // The line break is part of the expected text, so with no answer the raw data must be
        // really empty and not just missing from the check.
        EXPECT_TRUE(text.contains(QStringLiteral("ID.RawData=") + QString::fromLatin1(c.raw) + kCrLf))
            << text.toStdString();
        EXPECT_EQ(w.txt_LCMtype->text(), QString::fromLatin1(c.type));
        EXPECT_EQ(asked(), QList<QByteArray>{hexBytes("00")});  // no block read
        EXPECT_TRUE(w.Cmd_Read->isEnabled());
        EXPECT_FALSE(w.Cmd_Code->isEnabled());
        EXPECT_TRUE(log.lines.filter(QStringLiteral("! ERROR: ")).join(u'\n').contains(QStringLiteral("Cmd_Read_Click.")));
        // The next case needs a new window, or the type and identity shown by this one could pass
        // for its result.
        closeWindow();
    }
}

TEST_F(LcmWindowTest, ADisplayErrorCarriesTheBlockDump) {
    LcmWindow& w = window();
    // Code is opened by hand so that the last check shows the failed display closing it again.
    w.Cmd_Code->setEnabled(true);
    // Nineteen elements give the indexes 0 to 18. Block 0 has its full 31 bytes, block 18 only
    // two, and the rest are empty.
    CodingBlocks blocks(19);
    blocks[0] = QByteArray(31, 0);
    blocks[18] = hexBytes("01 02");
    const auto e = qmtest::raisedBy([&] { w.DisplayLCMdata(QString(), 17, blocks); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number(), err::InvalidCall);
    EXPECT_TRUE(e->source().startsWith(QStringLiteral("DisplayLCMdata.")));
    const QStringList lines = e->description().split(kCrLf);
    ASSERT_EQ(lines.size(), 1 + 3 + 19) << e->description().toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("LCMtype="));
    EXPECT_EQ(lines[2], QStringLiteral("CodingIndex=17"));
    EXPECT_EQ(lines[3], QStringLiteral("CodingData() size=19 elements"));
    EXPECT_EQ(lines[5], QStringLiteral("CodingData(1)="));
    EXPECT_EQ(lines.last(), QStringLiteral("CodingData(18)=01 02"));
    EXPECT_FALSE(w.Cmd_Code->isEnabled());
}

TEST_F(LcmWindowTest, CodeWritesBothBlocksBackReadsThemBackAndReports) {
    app::VerboseDebugMode = true;
    LcmWindow& w = window();
    w.Cmd_Read_Click();
    dialogs.messages.clear();
    link.requests.clear();
    // In simulation Code gets its own identity reply, that of an LCM_IV. It therefore works on
    // blocks 0 and 3, although the Read before it fetched 0 and 18.
    w.Cmd_Code_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(dialogs.messages[0].text, LoadResString(1333) + kCrLf + kCrLf + LoadResString(1334) + kCrLf + kCrLf +
                                            LoadResString(1335));
    // Code switched the log on itself, and did so once.
    EXPECT_EQ(host.loggingSwitches, QList<bool>{true});
    QStringList frames;
    for (const BusRequest& r : link.requests) frames.append(frameOf(r));
    // The order is part of the check: identity, a fresh read of both blocks, then a write and its
    // read-back for each block. The length 23 of a write is 35 bytes: receiver, command 09, block
    // number, 31 data bytes and checksum.
    const QStringList expected = {
        QStringLiteral("3F 03 D0 00 EC"),
        QStringLiteral("3F 04 D0 08 00 E3"),
        QStringLiteral("3F 04 D0 08 03 E0"),
        QStringLiteral("3F 23 D0 09 00 37 00 00 03 00 08 00 00 00 00 00 4A 64 00 00 00 4E 40 90 00 00 00 00 00 00 00 "
                       "28 01 40 8E E0 4E"),
        QStringLiteral("3F 04 D0 08 00 E3"),  // each block read back before the next is written
        QStringLiteral("3F 23 D0 09 03 FF A9 6B 01 FF EF 6B 01 BF EF 40 00 0A 10 64 14 01 20 00 00 05 20 0A 46 00 00 "
                       "00 00 00 00 00 B2"),
        QStringLiteral("3F 04 D0 08 03 E0"),
    };
    EXPECT_EQ(frames, expected);
    // Request 3 is the first write, after the identity and the two fresh reads.
    EXPECT_FALSE(link.requests[3].replyCommand.has_value());  // the module's own answer is judged, whatever it is
    EXPECT_TRUE(w.Cmd_Code->isEnabled());
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! User clicked Code LCM button (Sub LCM.Cmd_Code_Click started)")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! Code LCM finished (End of sub Cmd_Code_Click)")));

    // A log that is on keeps its file.
    w.Cmd_Code_Click();
    EXPECT_EQ(host.loggingSwitches, QList<bool>{true});
}

// Each case spoils one thing, and the counts of writes and requests show how far Code got. Three
// requests, the identity and two block reads, come before the first write.
TEST_F(LcmWindowTest, BadAnswersAndBadFieldsStopCodeBeforeAnythingMoreIsSent) {
    struct Case {
        const char* what;
        std::function<void(LcmWindow&)> prepare;
        std::function<std::optional<QByteArray>(const BusRequest&)> answer;
        QString boxStart;
        int writes;  // block writes sent
        int requests;
    };
    const QString cannedBlock3 = lcm::defaultCannedReplies().codeBlocks[3];
    // Code reads block 0 twice, first fresh and then as the read-back of its write. The counter
    // lets a case answer only the second read wrongly.
    int readsOfBlock0 = 0;
    const Case cases[] = {
        {"a late reply of another block", nullptr,
         [&](const BusRequest& r) -> std::optional<QByteArray> {
             // Block 3's request gets a valid frame that names block 0. Code has to notice this
             // among its fresh reads, so it stops after three requests with nothing written.
             if (r.data == hexBytes("08 03")) return withEcho(cannedBlock3, 0);
             return std::nullopt;
         },
         LoadResString(1341).replace(QStringLiteral("%%"), QStringLiteral("3")), 0, 3},
        {"a busy module", nullptr,
         [](const BusRequest& r) -> std::optional<QByteArray> {
             // A1 is the busy status. The write is sent three times in all, which with the three
             // requests before it makes six.
             if (r.data.startsWith(hexBytes("09"))) return hexBytes("D0 03 3F A1 4D");
             return std::nullopt;
         },
         LoadResString(1336), 3, 6},  // asked three times
        {"a read-back that differs", nullptr,
         [&](const BusRequest& r) -> std::optional<QByteArray> {
             if (r.data == hexBytes("08 00") && ++readsOfBlock0 == 2) {
                 QByteArray other = HexToBytes(lcm::defaultCannedReplies().codeBlocks[0]);
                 // Five bytes precede the data, so frame byte 10 is byte 5 of the block.
                 other[10] = char(0x55);
                 // The old checksum is replaced by a matching one. The frame is then valid in
                 // itself, and only the comparison with the written block can fail.
                 other.chop(1);
                 other.append(char(calcXorChecksum(other)));
                 return other;
             }
             return std::nullopt;
         },
         LoadResString(10005) + kCrLf + kCrLf +
             LoadResString(1681).replace(QStringLiteral("%%"), LoadResString(1363).replace(QStringLiteral("%%"), QStringLiteral("0"))),
         1, 5},
        {"a negative percentage",
         [](LcmWindow& w) {
             w.Txt_FLdimmingValue->setEnabled(true);
             w.Txt_FLdimmingValue->setText(QStringLiteral("-5"));
             // In Qt, setText does not emit textEdited, which stands for the user's typing, so it
             // is emitted by hand for the window to take the value as an edit.
             emit w.Txt_FLdimmingValue->textEdited(w.Txt_FLdimmingValue->text());
         },
         nullptr, LoadResString(1322), 0, 0},
        {"a typed time that is no number",
         [](LcmWindow& w) {
             w.cbo_FMHtime->setEnabled(true);
             w.cbo_FMHtime->setEditText(QStringLiteral("abc"));
             // For an editable list the typing signal comes from its line edit, so that is where
             // it is emitted.
             emit w.cbo_FMHtime->lineEdit()->textEdited(QStringLiteral("abc"));
         },
         nullptr, LoadResString(1323), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter is shared by the cases and must start again at 0 for each.
        readsOfBlock0 = 0;
        LcmWindow& w = window();
        // The Read has to succeed on canned replies. The case's own answers are installed only
        // afterwards, so they meet Code's requests alone.
        link.answer = nullptr;
        w.Cmd_Read_Click();
        if (c.prepare) c.prepare(w);
        // Taken after the case's preparation, so that the comparison at the end shows whether Code
        // altered the field.
        const QString percent = w.Txt_FLdimmingValue->text();
        dialogs.messages.clear();
        link.requests.clear();
        link.answer = c.answer;
        w.Cmd_Code_Click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(c.boxStart)) << dialogs.messages[0].text.toStdString();
        EXPECT_EQ(writesAsked(), c.writes);
        EXPECT_EQ(int(link.requests.size()), c.requests);
        EXPECT_TRUE(w.Cmd_Read->isEnabled());
        // A value refused before anything was sent keeps Code open, with every other edit still in place.
        EXPECT_EQ(w.Cmd_Code->isEnabled(), c.requests == 0);
        EXPECT_EQ(w.Txt_FLdimmingValue->text(), percent);
        closeWindow();
    }
}

TEST_F(LcmWindowTest, ASecondBlockThatFailsIsNamedAndTheFirstIsSaidToBeWritten) {
    // Blocks 0 and 3: block 0 is written and read back before block 3 is sent.
    struct Case {
        const char* what;
        // The replies are used up in order, one for each time block 3 is written.
        QList<QByteArray> block3Replies;  // an empty reply: no answer
        int writes;
    };
    const QByteArray refused = qmtest::replyToTester(0xD0, 0xA2);
    const QByteArray busy = qmtest::replyToTester(0xD0, 0xA1);
    // The write count includes the one for block 0. A refusal or silence ends block 3 after one
    // attempt, 1 + 1 = 2, while a busy module is asked three times, 1 + 3 = 4.
    const Case cases[] = {
        {"refused", {refused}, 2},
        {"busy", {busy, busy, busy}, 4},
        {"unanswered", {QByteArray()}, 2},
    };
    // The block's name is itself a text with a placeholder. It is filled in here first and then
    // put into the placeholder of the message.
    const auto block = [](int n) { return LoadResString(1363).replace(QStringLiteral("%%"), QString::number(n)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LcmWindow& w = window();
        link.answer = nullptr;
        w.Cmd_Read_Click();
        dialogs.messages.clear();
        link.requests.clear();
        QList<QByteArray> replies = c.block3Replies;
        link.answer = [&](const BusRequest& r) -> std::optional<QByteArray> {
            // Once the list is used up, further writes of block 3 get no answer. Other requests
            // fall through to their canned replies.
            if (r.data.startsWith(hexBytes("09 03"))) return replies.isEmpty() ? QByteArray() : replies.takeFirst();
            return std::nullopt;
        };
        w.Cmd_Code_Click();
        EXPECT_EQ(writesAsked(), c.writes);
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString text = dialogs.messages[0].text;
        EXPECT_TRUE(text.contains(LoadResString(1681).replace(QStringLiteral("%%"), block(3)))) << text.toStdString();
        // The message has to name both blocks, because block 0 is already changed in the module
        // when block 3 fails.
        EXPECT_TRUE(text.contains(LoadResString(1682).replace(QStringLiteral("%%"), block(0)))) << text.toStdString();
        // The answer function refers to the replies of this round, which end with it, so it is
        // removed first.
        link.answer = nullptr;
        closeWindow();
    }
}

TEST_F(LcmWindowTest, OnARealBusCodeRefusesAnotherModuleThanTheOneRead) {
    // The identity comparison matters on a real bus only: in simulation the same pair, an LCM_II
    // read and an LCM_IV at Code, is coded without objection.
    link.simulating = false;
    const lcm::LcmCannedReplies canned = lcm::defaultCannedReplies();
    QByteArray identity = HexToBytes(canned.readIdentity);  // an LCM_II
    // The identity is captured by reference, so assigning to it below changes the module fitted
    // between Read and Code.
    link.answer = [&identity](const BusRequest& r) -> std::optional<QByteArray> {
        if (r.data == hexBytes("00")) return identity;
        return std::nullopt;  // the blocks: their canned replies
    };
    LcmWindow& w = window();
    // Code takes its fresh reads from codeBlocks. Giving it the blocks of the Read lets the LCM_II
    // be coded at the end of the test.
    w.canned.codeBlocks = canned.readBlocks;
    w.Cmd_Read_Click();
    identity = HexToBytes(canned.codeIdentity);  // an LCM_IV fitted since
    dialogs.messages.clear();
    link.requests.clear();
    w.Cmd_Code_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1361))) << dialogs.messages[0].text.toStdString();
    // Code stops at the identity: not even a block is read from the other module.
    EXPECT_EQ(asked(), QList<QByteArray>{hexBytes("00")});
    // Code stays closed until another Read, which opens it again below.
    EXPECT_FALSE(w.Cmd_Code->isEnabled());

    // The module read is coded.
    identity = HexToBytes(canned.readIdentity);
    w.Cmd_Read_Click();
    dialogs.messages.clear();
    w.Cmd_Code_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1333))) << dialogs.messages[0].text.toStdString();
}

// A plain refill of the blinker list leaves index -1, as the opening test shows. After a language
// change the chosen index has to be there still.
TEST_F(LcmWindowTest, ALanguageChangeKeepsTheBlinkerAsShown) {
    LcmWindow& w = window();
    w.Cmd_Read_Click();
    w.cbo_WarnBlinker->setCurrentIndex(1);
    w.loadLngResource(QStringLiteral("EN"));
    EXPECT_EQ(w.cbo_WarnBlinker->currentIndex(), 1);
}

namespace {
// The simulated identity with another coding index.
QString identityTextWithCi(quint8 ci) {
    QByteArray frame = HexToBytes(lcm::defaultCannedReplies().readIdentity);
    // Byte 9 of the identity frame is the coding index, the sixth byte after the four header
    // bytes.
    frame[9] = char(ci);
    return BytesToHex(qmtest::withFreshChecksum(frame));
}

// A canned block reply: the block's number, its 31 bytes, the checksum.
QString blockReplyText(int block, const QByteArray& data) {
    // The reply goes from the module D0 to the tester 3F. It is returned as text because the
    // canned replies are kept as hex text.
    return builtReadBackReply(0xD0, 0x3F, char(block) + data);
}

QByteArray bytes31(std::initializer_list<std::pair<int, int>> bytes) {
    // A block starts as 31 zero bytes and only the named offsets, 0 to 30, are set: {{5, 0x2C}}
    // gives 2C at byte 5 and 00 elsewhere.
    QByteArray block(31, 0);
    for (const auto& [offset, value] : bytes) block[offset] = char(value);
    return block;
}
}  // namespace

// Takes an LSZ2 from Read to Code with no edit in between, so the blocks written must equal the
// canned ones byte for byte.
TEST_F(LcmWindowTest, AnLsz2IsReadWithItsListsAndCodedThroughBlocks125) {
    LcmWindow& w = window();
    w.TabStrip1->setCurrentIndex(1);
    // The window is shown on the second tab before the Read, so that the checks see the Read
    // itself swap the percentage field for the dimming list.
    w.show();
    lcm::LcmCannedReplies lsz2;
    // Read and Code get the same identity here, so that both work on blocks 1, 2 and 5.
    lsz2.readIdentity = lsz2.codeIdentity = identityTextWithCi(0x36);
    lsz2.readBlocks[1] = lsz2.codeBlocks[1] = blockReplyText(1, bytes31({{1, 0x06}, {27, 0x20}}));
    // The blinker is bits 0x30 of byte 5: 0x2C & 0x30 = 0x20, the third item, Fast Flash. Byte 7
    // is the dimming byte 0x21, Medium, and byte 12 the time, 240.
    lsz2.readBlocks[2] = lsz2.codeBlocks[2] = blockReplyText(2, bytes31({{5, 0x2C}, {7, 0x21}, {12, 240}, {13, 0x81}}));
    lsz2.readBlocks[5] = lsz2.codeBlocks[5] = blockReplyText(5, bytes31({{0, 0x04}}));
    w.canned = lsz2;
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(w.txt_LCMtype->text(), QStringLiteral("LSZ2 (E46, E83, E85, E86)"));
    EXPECT_EQ(asked(), (QList<QByteArray>{hexBytes("00"), hexBytes("08 01"), hexBytes("08 02"), hexBytes("08 05")}));
    EXPECT_EQ(w.cbo_WarnBlinker->currentText(), QStringLiteral("Fast Flash (02)"));
    EXPECT_EQ(w.cbo_DRL_FL_dimming->currentText(), QStringLiteral("Medium (21)"));
    EXPECT_EQ(w.cbo_FMHtime->currentText(), QStringLiteral("240"));
    EXPECT_TRUE(w.cbo_DRL_FL_dimming->isVisible());
    EXPECT_TRUE(w.txt_DRL_FL_dimming->isVisible());
    EXPECT_FALSE(w.Txt_FLdimmingValue->isVisible());
    EXPECT_FALSE(w.txt_DRL_HBbrightness->isVisible());
    EXPECT_TRUE(w.chk_Cold[0]->isChecked());
    EXPECT_TRUE(w.chk_FMH[3]->isChecked());
    EXPECT_TRUE(w.chk_FMH[7]->isEnabled());
    EXPECT_EQ(w.txt_Note[2]->text(), LoadResString(1352));
    EXPECT_FALSE(w.txt_lamp[2]->isEnabled());
    // Leaving the tab and coming back must follow the LSZ2 choice as well.
    w.TabStrip1->setCurrentIndex(2);
    EXPECT_FALSE(w.cbo_DRL_FL_dimming->isVisible());
    w.TabStrip1->setCurrentIndex(1);

    dialogs.messages.clear();
    link.requests.clear();
    w.Cmd_Code_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << boxTexts().join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1333)));
    QStringList writes;
    for (const BusRequest& r : link.requests)
        if (r.data.startsWith(hexBytes("09"))) writes.append(BytesToHex(r.data.mid(1)));
    EXPECT_EQ(writes, (QStringList{BytesToHex(char(1) + bytes31({{1, 0x06}, {27, 0x20}})),
                                   BytesToHex(char(2) + bytes31({{5, 0x2C}, {7, 0x21}, {12, 240}, {13, 0x81}})),
                                   BytesToHex(char(5) + bytes31({{0, 0x04}}))}));
    // Each block is read back right after its own write.
    const QList<QByteArray> tail = asked().mid(4);
    ASSERT_EQ(tail.size(), 6);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(tail[2 * i].startsWith(hexBytes("09"))) << i;
        // The expected read is command 08 with the block number taken from the write before it,
        // its second byte.
        EXPECT_EQ(tail[2 * i + 1], hexBytes("08") + tail[2 * i].mid(1, 1)) << i;
    }

    // A second Read of an LCM_III takes the LSZ2 dimming list away.
    w.canned = lcm::defaultCannedReplies();
    w.canned.readIdentity = identityTextWithCi(0x17);
    w.Cmd_Read_Click();
    EXPECT_FALSE(w.cbo_DRL_FL_dimming->isVisible());
    EXPECT_TRUE(w.Txt_FLdimmingValue->isVisible());
}

TEST_F(LcmWindowTest, AnLszHasNoWarmColumnAndTwoRowsMarkedUnsupported) {
    LcmWindow& w = window();
    // Shown first, because in a hidden window the warm boxes would count as not visible whatever
    // the Read did.
    w.show();
    w.canned.readIdentity = identityTextWithCi(0x27);
    // Byte 5 is the only byte that is not zero, and its lowest bit selects the second blinker
    // item, index 1, checked below.
    w.canned.readBlocks[0] = blockReplyText(0, bytes31({{5, 0x01}}));
    w.Cmd_Read_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(w.txt_LCMtype->text(), QStringLiteral("LSZ (E46, E83, E85/86)"));
    EXPECT_EQ(w.lcmTypeTag, QStringLiteral("LSZ"));
    // The boxes of the warm column must be both hidden and closed, since either one left over
    // fails the check.
    for (QCheckBox* c : w.chk_Warm) EXPECT_FALSE(c->isVisible() || c->isEnabled());
    for (int row : {2, 12}) {
        EXPECT_EQ(w.txt_Note[row]->text(), LoadResString(1352));
        EXPECT_FALSE(w.txt_lamp[row]->isEnabled());
    }
    EXPECT_EQ(w.cbo_WarnBlinker->count(), 2);
    EXPECT_EQ(w.cbo_WarnBlinker->currentIndex(), 1);
    // Row 9 is the reversing lamps; its box and its label are closed together.
    EXPECT_FALSE(w.chk_FMH[9]->isEnabled());
    EXPECT_FALSE(w.txt_FMH[9]->isEnabled());
}
