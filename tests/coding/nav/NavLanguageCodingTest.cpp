// The navigation languages: the slot byte both ways, reading them from the GT's reply, and Code Language writing
// them through the coding job with its warning, identity check, status judgement and read-back.
#include "NavWindowFixture.h"
#include "frame/core/ByteText.h"

#include "bus/Frame.h"
#include "coding/nav/NavLanguageCoding.h"
#include "frame/core/Language.h"
#include "support/ErrorMatchers.h"
#include "support/Frames.h"

#include <QPlainTextEdit>

using namespace qm;
using namespace qm::nav;
using qmtest::hexBytes;

namespace {

// The identity reply that answers request 00, the first request of a coding run. Its length byte
// 0x22 counts the 34 bytes that follow it, checksum included, so an edit to the data must keep
// both in step.
const char* kGtIdentity = "3B 22 3F A0 36 39 32 30 31 38 32 31 30 30 38 30 36 31 34 33 31 30 33 30 31 30 38 37 38 38 "
                          "2E 31 30 30 30 AA";
// The acknowledgement to a write: status A0 and no data. The last byte is the XOR of those before
// it: 3B ^ 03 ^ 3F ^ A0 = A7. The refusals further down differ in the status and therefore in the
// checksum too.
const char* kAck = "3B 03 3F A0 A7";
using qm::kCrLf;

// A reply to 06 whose data bytes are `data` (positions 5 onwards), with its length and checksum.
QByteArray languageReply(const char* data) {
    // The 00 in second place is a placeholder for the length. Six data bytes make a frame of
    // eleven, so the length becomes 9.
    return qmtest::withLengthAndChecksum(hexBytes("3B 00 3F A0") + hexBytes(data));
}
}  // namespace

TEST(NavLanguageSlots, ChoicesAndSlotBytesBothWays) {
    struct Case {
        LanguageChoice choice;
        quint8 byte;
    };
    // A label and its byte agree both ways: position 0 names no language, 0xFF.
    for (const Case& c : {Case{{2, 1}, 0x82}, Case{{5, 1}, 0x85}, Case{{3, 0}, 0x03}, Case{{15, 1}, 0x8F},
                          Case{{0, -1}, 0xFF}, Case{{1, 0}, 0x01}}) {
        // For a choice with a language and a voice, the low half of the byte is the language and
        // bit 0x80 the voice: {5, 1} gives 0x85, {3, 0} gives 0x03. {0, -1} also passes as
        // complete, because no language needs no voice.
        EXPECT_EQ(languageProblem(c.choice), LanguageProblem::None) << c.choice.language << '/' << c.choice.gender;
        EXPECT_EQ(slotByte(c.choice), c.byte) << c.choice.language << '/' << c.choice.gender;
        EXPECT_EQ(choiceFromSlotByte(c.byte), c.choice) << int(c.byte);
    }
    // No language with either voice is no language, never the device's language 0.
    EXPECT_EQ(slotByte({0, 1}), 0xFF);
    EXPECT_EQ(slotByte({0, 0}), 0xFF);
    // A part of the byte a list cannot show leaves that list without a selection.
    for (const Case& c : {Case{{3, -1}, 0xC3}, Case{{3, -1}, 0x43}, Case{{-1, 0}, 0x00}, Case{{-1, 1}, 0x80},
                          Case{{-1, -1}, 0x50}, Case{{4, -1}, 0xB4}})
        EXPECT_EQ(choiceFromSlotByte(c.byte), c.choice) << int(c.byte);

    // The three slot bytes follow 07 01 FF and are closed by 00. The middle choice {0, 0} goes out
    // as FF, not as 00.
    EXPECT_EQ(languageWriteCommand() + languageWriteBytes({slotByte({2, 1}), slotByte({0, 0}), slotByte({5, 1})}),
              hexBytes("07 01 FF 82 FF 85 00"));
    // The two conversions are not inverses of one another: 6 goes out as 9, while an incoming 6
    // stays 6. Do not replace one by a reverse lookup in the other.
    EXPECT_EQ(LanguageQuillmarToBMW(6), 9);
    EXPECT_EQ(LanguageBMWTOQuillmar(8), 1);
    EXPECT_EQ(LanguageBMWTOQuillmar(6), 6);
}

TEST(NavLanguageSlots, IncompleteChoicesAreRefusedNotWrittenAsOtherLanguages) {
    struct Case {
        LanguageChoice choice;
        LanguageProblem problem;
    };
    // Language 16 is the first value that no longer fits the low half of the byte, and voice 2
    // lies past the two known ones. A missing language is reported ahead of a missing voice when
    // both are absent.
    for (const Case& c : {Case{{4, -1}, LanguageProblem::NoGender}, Case{{-1, 1}, LanguageProblem::NoLanguageChosen},
                          Case{{-1, -1}, LanguageProblem::NoLanguageChosen},
                          Case{{1, 2}, LanguageProblem::GenderOutOfRange},
                          Case{{16, 0}, LanguageProblem::LanguageOutOfRange}}) {
        EXPECT_EQ(languageProblem(c.choice), c.problem) << c.choice.language << '/' << c.choice.gender;
        // The same choices that languageProblem names make slotByte raise an error, so a caller
        // that skips the check still gets no byte to send.
        EXPECT_QM_ERROR(slotByte(c.choice), err::InvalidPropertyValue);
    }
}

TEST(NavLanguageSlots, SlotsStillShowingWhatWasReadAreWrittenBackAsRead) {
    // What a read leaves behind: the raw bytes and the choices they show. 0xC3 and 0x00 each lack
    // one part, so neither could be rebuilt from its choice; the raw byte has to be kept for it.
    const LanguageShown read{{0xC3, 0x00, 0xFF}, {{{3, -1}, {-1, 0}, {0, -1}}}};
    LanguageChoices choices = read.choices;
    // -1 means that all slots can be coded. The incomplete ones pass because they still equal what
    // was read.
    EXPECT_EQ(firstUncodableSlot(choices, &read), -1);
    // Untouched slots take the raw byte, so 0xC3 goes back as 0xC3 although {3, -1} alone has no
    // slot byte.
    EXPECT_EQ(slotsToWrite(choices, &read), read.slotBytes);
    EXPECT_EQ(firstUncodableSlot(choices, nullptr), 0) << "nothing read: every slot is the user's";

    choices[0].gender = 1;  // the user picks the voice of slot 1 only
    // Slot 1 differs from the read now and is encoded afresh: language 3 with voice 1 gives 0x83.
    // The comparison is made per slot, so the other two keep 0x00 and 0xFF.
    EXPECT_EQ(slotsToWrite(choices, &read), (LanguageSlots{0x83, 0x00, 0xFF}));
    choices[1].gender = 1;  // a voice for a slot without language: it must get one first
    // The result is an index from 0, so 1 is the second slot. A changed slot loses its claim to
    // the raw byte and must be complete by itself.
    EXPECT_EQ(firstUncodableSlot(choices, &read), 1);
    choices[1].language = 2;
    EXPECT_EQ(slotsToWrite(choices, &read), (LanguageSlots{0x83, 0x82, 0xFF}));
}

TEST(NavLanguageSlots, ReplyGroupsShortRepliesAndReadBacks) {
    // The slots are the third to fifth data bytes; the 00 01 before them is skipped.
    const LanguageReading first = languageSlotsFromReply(languageReply("00 01 04 01 00 00"));
    EXPECT_EQ(first.slotBytes, (LanguageSlots{0x04, 0x01, 0x00}));
    EXPECT_FALSE(first.secondGroup);
    // FF FF FF in the first group sends the reader on to the second one, which starts after a
    // separating byte: 84 81 86.
    const LanguageReading second = languageSlotsFromReply(languageReply("00 01 FF FF FF 00 84 81 86"));
    EXPECT_EQ(second.slotBytes, (LanguageSlots{0x84, 0x81, 0x86}));
    EXPECT_TRUE(second.secondGroup);

    // Too short for the group it needs: nothing is invented.
    EXPECT_QM_ERROR(languageSlotsFromReply(languageReply("00 01 04")), err::errResponseTooShort);
    // Long enough for the first group, but that one is all FF and the second holds one byte of
    // three. Falling back on the first group would pass a cut-off reply as "no languages".
    EXPECT_QM_ERROR(languageSlotsFromReply(languageReply("00 01 FF FF FF 00 84")), err::errResponseTooShort);

    // Read-backs: no languages need FF FF FF in the first group, whatever the second holds.
    const LanguageSlots none{0xFF, 0xFF, 0xFF};
    EXPECT_TRUE(languageReadBackMatches(languageReply("00 01 FF FF FF 00 04 01 FF"), none));
    EXPECT_FALSE(languageReadBackMatches(languageReply("00 01 04 01 00 00 04 01 FF"), none));
    const LanguageSlots written{0x82, 0xFF, 0x85};
    // The final byte after the three slots takes no part in the comparison.
    EXPECT_TRUE(languageReadBackMatches(languageReply("00 01 82 FF 85 00"), written));
    EXPECT_FALSE(languageReadBackMatches(languageReply("00 01 82 FF 86 00"), written));
    // A short read-back is a plain mismatch here, whereas languageSlotsFromReply raises an error
    // for the same data.
    EXPECT_FALSE(languageReadBackMatches(languageReply("00 01 82"), written));
    // The reply built for simulation has to pass the same check as a real one, or a simulated
    // coding would end in a verification error.
    for (const LanguageSlots& s : {none, written})
        EXPECT_TRUE(languageReadBackMatches(HexToBytes(languageReadBackReply(s)), s));
    EXPECT_EQ(languageReadBackReply({0x04, 0x01, 0x00}), languageReadReply()) << "the canned read, rebuilt";
}

namespace {
// Drives the real window against a recorded link and recorded dialogs: a test queues bus replies
// and box answers, clicks a button, then compares requests, boxes and list positions. These
// records pile up across clicks, so a test that clicks again clears them before counting.
class NavLanguageWindow : public qmtest::NavWindowTest {
protected:
    // With no answer queued, the coding warning ends in Cancel. A test that expects a write must
    // therefore enqueue ResultOk before the click.
    NavLanguageWindow() { dialogs.questionsAnswerNo = true; }
    // Sets the list positions as a user would, after selecting navigation type 2. Position -1
    // leaves a list without a selection.
    void choose(const std::array<LanguageChoice, 3>& choices) {
        window().setNavType(2);
        for (int i = 0; i < 3; ++i) {
            window().Cbo_Lang[i]->setCurrentIndex(choices[i].language);
            window().Cbo_Gndr[i]->setCurrentIndex(choices[i].gender);
        }
    }
    std::array<LanguageChoice, 3> shown() { return window().languageChoices(); }
    // Keeps just the data of the requests, in sending order, so a whole run can be compared with
    // one list. Receiver and expected reply are checked on link.requests itself.
    std::vector<QByteArray> asked() const {
        std::vector<QByteArray> data;
        for (const BusRequest& r : link.requests) data.push_back(r.data);
        return data;
    }
    // The button and the first language list stand for the controls that a running job locks; both
    // must be free again however the job ended.
    bool usable() { return window().Cmd_CodeLang->isEnabled() && window().Cbo_Lang[0]->isEnabled(); }
};
}  // namespace

TEST_F(NavLanguageWindow, ReadLanguageSelectsTheSlotsOfEitherGroup) {
    NavCodingWindow& w = window();
    w.setNavType(2);
    // The reply carries both groups. The first is not all FF, so 04 01 00 counts and the second
    // group is ignored.
    link.replies = {languageReply("00 01 04 01 00 00 04 01 FF")};
    w.Cmd_ReadLang_Click();
    ASSERT_EQ(link.requests.size(), 1u);
    EXPECT_EQ(link.requests[0].data, hexBytes("06"));
    EXPECT_EQ(link.requests[0].receiver, 0x3B);
    EXPECT_EQ(link.requests[0].replyTo, std::optional<quint8>(0x3F));
    EXPECT_EQ(link.requests[0].replyCommand, std::optional<quint8>(0xA0));
    // The device's language 0 has no entry: the first one names no language.
    EXPECT_EQ(shown(), (std::array<LanguageChoice, 3>{{{4, 0}, {1, 0}, {-1, 0}}}));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, LoadResString(1506) + kCrLf + kCrLf + LoadResString(1507));
    EXPECT_TRUE(dialogs.messages[0].title.startsWith(w.Cmd_ReadLang->text()));

    dialogs.messages.clear();
    link.replies = {languageReply("00 01 FF FF FF 00 84 81 86")};
    w.Cmd_ReadLang_Click();
    EXPECT_EQ(shown(), (std::array<LanguageChoice, 3>{{{4, 1}, {1, 1}, {6, 1}}}));
    ASSERT_EQ(dialogs.messages.size(), 1);
    // A read from the second group closes with other texts than one from the first, so the user
    // can tell which group was shown.
    EXPECT_TRUE(dialogs.messages[0].text.endsWith(kCrLf + kCrLf + LoadResString(1508) + kCrLf + LoadResString(1509) + kCrLf));

    // A voice the list cannot show leaves it without a selection; 0xFF is no language.
    link.replies = {languageReply("00 01 C3 FF 05 00")};
    w.Cmd_ReadLang_Click();
    EXPECT_EQ(shown(), (std::array<LanguageChoice, 3>{{{3, -1}, {0, -1}, {5, 0}}}));
    // The lists offer the sixteen languages a slot can hold, the first of them no language.
    EXPECT_EQ(w.Cbo_Lang[0]->count(), 16);
    EXPECT_EQ(w.Cbo_Lang[0]->itemText(0), QStringLiteral("No language"));
    EXPECT_EQ(w.Cbo_Gndr[0]->count(), 2);
    EXPECT_TRUE(usable());
}

TEST_F(NavLanguageWindow, ReadLanguageWithAShortReplyChangesNothing) {
    choose({{{2, 1}, {0, 0}, {5, 1}}});
    // Three failures: too short for the first group, too short for the second, and an empty entry
    // that stands for no answer. The last has its own error, 10001 instead of 10004.
    for (const QByteArray& reply : {languageReply("00 01 04"), languageReply("00 01 FF FF FF 00 84"), QByteArray()}) {
        dialogs.messages.clear();
        link.replies = {reply};
        link.answerWithSimulatedReply = false;
        window().Cmd_ReadLang_Click();
        // The reply must be judged before any list is touched; otherwise a bad one would leave the
        // user's choices half overwritten.
        EXPECT_EQ(shown(), (std::array<LanguageChoice, 3>{{{2, 1}, {0, 0}, {5, 1}}})) << BytesToHex(reply).toStdString();
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString expected = LoadResString(reply.isEmpty() ? 10001 : 10004);
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(expected)) << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(usable());
    }
}

TEST_F(NavLanguageWindow, CodeLanguageWarnsWritesTheChosenSlotsAndVerifiesThem) {
    NavCodingWindow& w = window();
    choose({{{2, 1}, {0, 0}, {5, 1}}});
    QString progressAtEnd;
    bool listsLockedAtEnd = false;
    // Runs for both boxes, and the later call overwrites the earlier, so the values left are those
    // at the closing box. The progress window need not exist at the first call, hence the null
    // check.
    dialogs.onMessage = [&](const qmtest::RecordingDialogs::Message&) {
        if (ProgressLogWindow* p = ProgressLogWindow::loaded()) progressAtEnd = p->Text->toPlainText();
        listsLockedAtEnd = !w.Cbo_Lang[0]->isEnabled();
    };
    // The replies in the order they are used: identity, acknowledgement of the write, read-back.
    link.replies = {hexBytes(kGtIdentity), hexBytes(kAck), languageReply("00 01 82 FF 85 00 04 01 FF")};
    dialogs.answers.enqueue(ResultOk);
    w.Cmd_CodeLang_Click();

    const std::vector<QByteArray> expected = {hexBytes("00"), hexBytes("07 01 FF 82 FF 85 00"), hexBytes("06")};
    ASSERT_EQ(asked(), expected);
    // Were A0 demanded here, a refusal such as A2 would not count as an answer and could not be
    // told from silence.
    EXPECT_EQ(link.requests[1].replyCommand, std::nullopt) << "the write takes any status";
    EXPECT_EQ(link.requests[2].replyCommand, std::optional<quint8>(0xA0));
    EXPECT_EQ(link.requests[2].simulatedReply, languageReadBackReply({0x82, 0xFF, 0x85}));

    ASSERT_EQ(dialogs.messages.size(), 2);
    const auto& warning = dialogs.messages[0];
    EXPECT_EQ(warning.title, w.Cmd_CodeLang->text());
    // Cancel is the default button, so pressing Enter by reflex does not start a write.
    EXPECT_EQ(warning.style, box::OkCancel | box::Exclamation | box::DefaultButton2);
    EXPECT_EQ(warning.text, LoadResString(1516) + kCrLf + kCrLf + LoadResString(1517) + kCrLf + LoadResString(1518) +
                                kCrLf + kCrLf + LoadResString(1519));
    EXPECT_EQ(dialogs.messages[1].text, LoadResString(1512) + kCrLf + kCrLf + LoadResString(1513) + kCrLf + kCrLf +
                                            LoadResString(1514) + kCrLf);
    EXPECT_TRUE(dialogs.messages[1].title.startsWith(w.Cmd_CodeLang->text()));
    // One line per finished step. The text box gives back bare line feeds, unlike the kCrLf used
    // in the message boxes.
    EXPECT_EQ(progressAtEnd, LoadResString(1510) + QChar(0x2026) + LoadResString(17) + u'\n' + LoadResString(1511) +
                                 QChar(0x2026) + LoadResString(17) + u'\n');
    EXPECT_TRUE(log.lines.contains(QStringLiteral("! ") + w.Cmd_CodeLang->text()));
    EXPECT_FALSE(log.lines.filter(QStringLiteral("! ") + w.Cmd_CodeLang->text()).isEmpty());
    EXPECT_FALSE(listsLockedAtEnd) << "unlocked before the closing box";
    EXPECT_EQ(ProgressLogWindow::loaded(), nullptr);
    EXPECT_TRUE(usable());
    // Identity, write and read-back share a single job start.
    EXPECT_EQ(link.jobStarts, 1);
}

TEST_F(NavLanguageWindow, CodeLanguageOnlySucceedsOnAnAcknowledgedAndMatchingWrite) {
    struct Case {
        const char* writeReply;
        int writes;  // the same reply to each
        QByteArray readBack;
        QString boxText;  // starts with
        size_t requests;
    };
    const QString rejected = LoadResString(1515) + kCrLf + kCrLf;
    // The request counts follow from where the run stops: a rejection after identity and write
    // gives 2, a busy GT after identity and three writes gives 4, and an acknowledged write goes
    // on to the read-back, giving 3. The last case reads back FF FF FF, and its second group 04 01
    // FF does not match the written 82 FF 85 either.
    const Case cases[] = {
        {"3B 03 3F A2 A5", 1, {}, rejected + QStringLiteral("Diagnostic command rejected"), 2},
        {"3B 03 3F A1 A6", 3, {}, rejected + QStringLiteral("Diagnostic is busy"), 4},  // asked again; wrote nothing
        {kAck, 1, languageReply("00 01 82 FF 86 00"), LoadResString(10005), 3},
        {kAck, 1, languageReply("00 01 FF FF FF 00 04 01 FF"), LoadResString(10005), 3},
    };
    for (const Case& c : cases) {
        link.requests.clear();
        dialogs.messages.clear();
        choose({{{2, 1}, {0, 0}, {5, 1}}});
        link.replies = {hexBytes(kGtIdentity)};
        for (int i = 0; i < c.writes; ++i) link.replies.append(hexBytes(c.writeReply));
        // For the refused writes this is an empty entry that stays unused, because the run ends
        // before a read-back.
        link.replies.append(c.readBack);
        dialogs.answers.enqueue(ResultOk);
        window().Cmd_CodeLang_Click();
        EXPECT_EQ(link.requests.size(), c.requests) << c.writeReply;
        ASSERT_EQ(dialogs.messages.size(), 2) << c.writeReply;
        const auto& shownBox = dialogs.messages[1];
        EXPECT_TRUE(shownBox.text.startsWith(c.boxText)) << shownBox.text.toStdString();
        // The mask keeps the icon part of the style and drops the buttons and the default button.
        EXPECT_EQ(shownBox.style & 0xF0, box::Exclamation);
        EXPECT_FALSE(shownBox.text.contains(LoadResString(1512)));
        EXPECT_EQ(ProgressLogWindow::loaded(), nullptr);
        EXPECT_TRUE(usable());
    }
    // The records still hold the last case, a failed read-back. Its title begins with the caption
    // but may go on after it.
    EXPECT_EQ(dialogs.messages[1].title.left(window().Cmd_CodeLang->text().size()), window().Cmd_CodeLang->text());
    // The rejection is a report, titled with the caption alone.
    link.requests.clear();
    dialogs.messages.clear();
    link.replies = {hexBytes(kGtIdentity), hexBytes("3B 03 3F A2 A5")};
    dialogs.answers.enqueue(ResultOk);
    window().Cmd_CodeLang_Click();
    EXPECT_EQ(dialogs.messages.value(1).title, window().Cmd_CodeLang->text());
}

TEST_F(NavLanguageWindow, NoLanguageIsSentAsFFAndASlotTheListsCannotShowWaitsForTheUsersChoice) {
    // The first load: languages 1, "No language" and 6, all male voices.
    link.replies = {hexBytes(kGtIdentity), hexBytes(kAck), languageReply("00 01 81 FF 86 00")};
    dialogs.answers.enqueue(ResultOk);
    window().Cmd_CodeLang_Click();
    ASSERT_EQ(asked().size(), 3u);
    EXPECT_EQ(asked()[1], hexBytes("07 01 FF 81 FF 86 00"));
    EXPECT_TRUE(dialogs.messages.last().text.startsWith(LoadResString(1512)));

    // A voice the list cannot show: a new language in that slot needs a voice picked first.
    link.requests.clear();
    dialogs.messages.clear();
    // Shows {3, -1}, {1, 1} and {0, -1}. Left alone, slot 1 could go back as 0xC3; the new
    // language below makes it {5, -1}, which has no byte.
    link.replies = {languageReply("00 01 C3 81 FF 00")};
    window().Cmd_ReadLang_Click();
    window().Cbo_Lang[0]->setCurrentIndex(5);
    window().Cmd_CodeLang_Click();
    // The one request is that of the read itself.
    EXPECT_EQ(link.requests.size(), 1u) << "nothing sent for the code";
    ASSERT_EQ(dialogs.messages.size(), 2);
    // The message counts slots from 1, so index 0 appears as "1".
    EXPECT_EQ(dialogs.messages[1].text, LoadResString(1532).replace(QStringLiteral("%%"), QStringLiteral("1")));
    EXPECT_TRUE(usable());
}

TEST_F(NavLanguageWindow, AWriteTheGtRefusedKeepsTheSlotsAsReadAndAnUnansweredOneForgetsThem) {
    // Slot 1 holds a voice its list cannot show: it can only go back as read, while the read still counts.
    struct Case {
        const char* what;
        QByteArray writeReply;
        bool keptAsRead;
    };
    // A refusal means the GT still holds what was read, so 0xC3 may be sent again. After silence
    // nobody knows whether the write arrived, so the read no longer counts and slot 1 is just {3,
    // -1}, a language without a voice.
    const Case cases[] = {
        {"refused", hexBytes("3B 03 3F A2 A5"), true},
        {"unanswered", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.replies = {languageReply("00 01 C3 81 FF 00")};
        window().Cmd_ReadLang_Click();
        link.replies = {hexBytes(kGtIdentity), c.writeReply};
        dialogs.answers.enqueue(ResultOk);
        window().Cmd_CodeLang_Click();

        link.requests.clear();
        dialogs.messages.clear();
        // The second attempt, with the lists untouched. Whether it gets as far as the write shows
        // if the read was kept.
        link.replies = {hexBytes(kGtIdentity), hexBytes(kAck), languageReply("00 01 C3 81 FF 00")};
        dialogs.answers.enqueue(ResultOk);
        window().Cmd_CodeLang_Click();
        if (c.keptAsRead) {
            ASSERT_EQ(asked().size(), 3u);
            EXPECT_EQ(asked()[1], hexBytes("07 01 FF C3 81 FF 00"));
        } else {
            EXPECT_TRUE(link.requests.empty()) << "refused before anything is sent";
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_EQ(dialogs.messages[0].text, LoadResString(1532).replace(QStringLiteral("%%"), QStringLiteral("1")));
        }
        // When the choice is refused there is no warning, so the queued OK is left over and would
        // answer a box of a later round.
        dialogs.answers.clear();
        dialogs.messages.clear();
        link.requests.clear();
    }
}

// The order of the checks: choices first, then the warning, then the identity, and the write last.
// Each stage that fails must keep the later ones from happening.
TEST_F(NavLanguageWindow, NothingIsSentForABadChoiceACancelOrASilentGt) {
    // A language without its voice, a voice beyond the list: refused before any request.
    for (const auto& choices : {std::array<LanguageChoice, 3>{{{2, -1}, {0, 0}, {5, 1}}},
                                std::array<LanguageChoice, 3>{{{2, 1}, {0, 0}, {17, 1}}}}) {
        dialogs.messages.clear();
        // The second set asks for language position 17, while the lists end at 15.
        choose(choices);
        window().Cmd_CodeLang_Click();
        EXPECT_TRUE(link.requests.empty());
        // A single box: the refusal comes in place of the warning, not after it.
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].style & 0xF0, box::Exclamation);
        EXPECT_TRUE(usable());
    }

    // Cancel in the warning (its default button): nothing sent, nothing more shown, no log line.
    dialogs.messages.clear();
    choose({{{2, 1}, {0, 0}, {5, 1}}});
    window().Cmd_CodeLang_Click();
    EXPECT_TRUE(link.requests.empty());
    EXPECT_EQ(dialogs.messages.size(), 1);
    // The log entry belongs to a coding that was confirmed, so a cancelled one leaves no trace.
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(ProgressLogWindow::loaded(), nullptr);
    EXPECT_TRUE(usable());

    // A GT that gives no identity: the no-response error, nothing written, on a real bus as in simulation.
    for (bool simulating : {false, true}) {
        link.requests.clear();
        dialogs.messages.clear();
        link.simulating = simulating;
        link.answerWithSimulatedReply = false;
        dialogs.answers.enqueue(ResultOk);
        window().Cmd_CodeLang_Click();
        // The identity request is the last thing sent; without an answer to it the write must not
        // follow.
        EXPECT_EQ(asked(), std::vector<QByteArray>{hexBytes("00")});
        ASSERT_EQ(dialogs.messages.size(), 2);
        EXPECT_TRUE(dialogs.messages[1].text.startsWith(LoadResString(10001)));
        EXPECT_TRUE(usable());
    }
}
