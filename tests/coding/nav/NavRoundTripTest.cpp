// Read then Code through the real link, against a GT on a pseudo-terminal: with no change the GT holds afterwards
// exactly the bytes it held before (navigation coding, numbers and language slots), whatever its coding index,
// nav type and contents; where the user changes one control, exactly its bits change.
#include "NavGtModel.h"
#include "NavWindowFixture.h"

#include "support/Frames.h"
#include "support/PtyLink.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <tuple>

using namespace qm;
using qmtest::hexBytes;

namespace {

// A GT: its identity (part number, coding index), the start of its coding memory, its numbers and its slots.
struct GtState {
    const char* partNumber;
    int ci;
    const char* block;  // from 0x0000; the rest of the 32 bytes read holds 5A
    std::array<QByteArray, 3> numbers;
    const char* slotBytes;  // the first group; the second holds 04 01 FF
};

// The identity frame of a GT with that part number and coding index.
QByteArray identityOf(const char* partNumber, int ci) {
    QByteArray frame = hexBytes("3B 22 3F A0 36 39 34 32 39 30 38 31 30 30 38 30 36 31 34 31 38 30 34 30 31 34 35 30 "
                                "36 37 2E 31 30 30 30 A7");
    frame.replace(4, 7, QByteArray(partNumber));
    frame[13] = char('0' + ci / 10);
    frame[14] = char('0' + ci % 10);
    return qmtest::withFreshChecksum(frame);
}

QByteArray number(const char* text) {
    QByteArray bytes(text);
    return bytes + QByteArray(14 - bytes.size(), ' ');
}
QByteArray zeros(int n) { return QByteArray(n, '\0'); }

qmtest::NavGtModel modelOf(const GtState& s) {
    qmtest::NavGtModel gt;
    gt.identity = identityOf(s.partNumber, s.ci);
    gt.memory.replace(0, 0x20, QByteArray(0x20, char(0x5A)));
    const QByteArray block = hexBytes(s.block);
    gt.memory.replace(0, int(block.size()), block);
    const int offsets[] = {0x10, 0x30, 0x50};
    for (int i = 0; i < 3; ++i) gt.memory.replace(offsets[i], 14, s.numbers[i]);
    const bool erased = QByteArray(s.slotBytes) == "FF FF FF";
    gt.languageData = hexBytes("00 01") + hexBytes(s.slotBytes) + hexBytes(erased ? "00 FF FF FF" : "00 04 01 FF");
    return gt;
}

const char* kGen2 = "6942908";  // nav type 2 by its part number
const char* kGen1 = "6908529";  // nav type 1 by its part number
const char* kUnlisted = "1942908";  // nav type by its coding index

const GtState kFullTelematics{kGen2, 8, "03 FF FF FF 57 42 41 31 32 33 34 23 FF 03",
                              {QByteArray("+491712345678\0", 14), number(""), number("ABC")}, "C3 00 FF"};
const GtState kArrivalTimeNavType1{kGen1, 5, "01 FF FF FF 44 4E 36 35 33 31 37 10 04 01", {}, "80 81 FF"};
const GtState kFleetNavType1{kGen1, 8, "00 FF FF FF 44 4E 36 35 33 31 37 10 18 02", {}, "04 01 00"};
const GtState kOddRegionCi3{kUnlisted, 3, "20 FF FF FF 41 42 43 00 00 00 00 00 03", {}, "01 02 03"};
const GtState kFiveBytesCi1{kUnlisted, 1, "05 FF FE FF 07", {}, "FF 85 FF"};
const GtState kZeroFields{kGen2, 6, "00 FF FF FF 00 00 00 00 00 00 00 00 00 00", {zeros(14), number(""), zeros(14)},
                          "00 00 00"};
const GtState kErased{kGen2, 7, "FF FF FF FF FF FF FF FF FF FF FF FF FF FF",
                      {QByteArray(14, char(0xFF)), QByteArray(14, char(0xFF)), QByteArray(14, char(0xFF))},
                      "FF FF FF"};

struct Row {
    const char* name;
    GtState gt;
    std::function<void(NavCodingWindow&)> change;  // the user's one change; none: Code with no change
    int at = 0;                                    // where the coding memory changes, to these bytes
    const char* bytes = "";
    int slot = -1;  // the language slot that changes, to this byte
    quint8 slotByte = 0;
};

const Row kRows[] = {
    {"FullTelematics", kFullTelematics, {}},
    {"ArrivalTimeNavType1", kArrivalTimeNavType1, {}},
    {"FleetNavType1", kFleetNavType1, {}},
    {"OddRegionCi3", kOddRegionCi3, {}},
    {"FiveBytesCi1", kFiveBytesCi1, {}},
    {"ZeroFields", kZeroFields, {}},
    {"Erased", kErased, {}},
    {"FleetModeOff", kFullTelematics, [](NavCodingWindow& w) { w.Chk_FleetMode->setChecked(false); }, 12, "EF"},
    {"ModelChanged", kArrivalTimeNavType1, [](NavCodingWindow& w) { w.Cbo_Model->setCurrentIndex(3); }, 11, "30"},
    {"HotlineTyped", kFullTelematics, [](NavCodingWindow& w) { w.Txt_Hotline->setText(QStringLiteral("112")); }, 0x50,
     "31 31 32 20 20 20 20 20 20 20 20 20 20 20"},
    {"RegionChosen", kOddRegionCi3, [](NavCodingWindow& w) { w.Cbo_Region->setCurrentIndex(2); }, 0, "02"},
    {"VoiceChosen", kFullTelematics, [](NavCodingWindow& w) { w.Cbo_Gndr[0]->setCurrentIndex(1); }, 0, "", 0, 0x83},
    {"NoLanguageChosen", kArrivalTimeNavType1, [](NavCodingWindow& w) { w.Cbo_Lang[0]->setCurrentIndex(0); }, 0, "",
     0, 0xFF},
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// The window's reads and codings of the navigation and the languages, each ending in its information box.
class NavOnTheBus : public qmtest::NavWindowTest {
protected:
    ~NavOnTheBus() override { delete NavCodingWindow::loaded(); }

    void readAll(NavCodingWindow& w) {
        w.Cmd_ReadNav_Click();
        w.Cmd_ReadLang_Click();
        ASSERT_EQ(dialogs.messages.size(), 2);
        ASSERT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1447))) << dialogs.messages[0].text.toStdString();
        ASSERT_TRUE(dialogs.messages[1].text.startsWith(LoadResString(1506))) << dialogs.messages[1].text.toStdString();
    }
    void codeAll(NavCodingWindow& w) {
        dialogs.messages.clear();
        dialogs.answers.enqueue(ResultOk);
        w.Cmd_CodeNav_Click();
        dialogs.answers.enqueue(ResultOk);
        w.Cmd_CodeLang_Click();
        ASSERT_EQ(dialogs.messages.size(), 4);
        EXPECT_EQ(dialogs.messages[1].text, LoadResString(1461)) << dialogs.messages[1].text.toStdString();
        EXPECT_TRUE(dialogs.messages[3].text.startsWith(LoadResString(1512))) << dialogs.messages[3].text.toStdString();
    }
};

class NavRoundTrip : public NavOnTheBus, public ::testing::WithParamInterface<Row> {
protected:

    // The GT answers within the first turns of a reply wait; a longer wait only costs when a test fails, and a
    // request answered late under load would otherwise be sent again.
    qmtest::PtyLink link_{{.comTimeoutMs = 1000, .retries = 2}};
    qmtest::PtyBus& bus_ = link_.bus;
};

}  // namespace

TEST_P(NavRoundTrip, ReadThenCodeChangesOnlyWhatTheUserChanged) {
    const Row& row = GetParam();
    const qmtest::PtyGt gt(bus_, modelOf(row.gt));
    NavCodingWindow& w = window();

    ASSERT_NO_FATAL_FAILURE(readAll(w));
    const QByteArray memory = gt.model().memory;
    const QByteArray languages = gt.model().languageData;
    if (row.change) row.change(w);
    const nav::NavCodingFields shown = w.codingFields();

    ASSERT_NO_FATAL_FAILURE(codeAll(w));

    QByteArray expected = memory;
    const QByteArray changed = hexBytes(row.bytes);
    expected.replace(row.at, int(changed.size()), changed);
    QByteArray expectedLanguages = languages;
    if (row.slot >= 0) expectedLanguages[2 + row.slot] = char(row.slotByte);
    const qmtest::NavGtModel after = gt.model();
    ASSERT_FALSE(after.writes.isEmpty());
    EXPECT_TRUE(after.writes.first().startsWith(hexBytes("09 00 00")));
    EXPECT_EQ(BytesToHex(after.memory), BytesToHex(expected));
    EXPECT_EQ(BytesToHex(after.languageData), BytesToHex(expectedLanguages));
    EXPECT_EQ(w.codingFields(), shown) << "the window shows what it wrote";
}

INSTANTIATE_TEST_SUITE_P(GtStates, NavRoundTrip, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST_F(NavRoundTrip, AGtThatAnswersLateIsNeverTakenForAnotherRequestsReply) {
    // Every reply comes after the request's wait has ended: the next attempt, or the next request, gets it.
    SaveSetting(QStringLiteral("ComTimeout"), 200);
    const qmtest::PtyGt gt(bus_, modelOf(kArrivalTimeNavType1), 300);
    NavCodingWindow& w = window();
    const nav::NavCodingFields before = w.codingFields();
    w.Cmd_ReadNav_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString text = dialogs.messages[0].text;
    if (text.startsWith(LoadResString(1447))) {
        // Each reply was taken by its own request.
        EXPECT_TRUE(w.Txt_ID->text().endsWith(QStringLiteral(",  BMWC01S"))) << w.Txt_ID->text().toStdString();
        EXPECT_EQ(w.Txt_ChassisNbr->text(), QStringLiteral("DN65317"));
        EXPECT_TRUE(w.Chk_ArrivalTime->isChecked());
    } else {
        // A plain message, the fields as they were.
        EXPECT_TRUE(text.startsWith(LoadResString(10001)) || text.startsWith(LoadResString(10004)))
            << text.toStdString();
        EXPECT_EQ(w.codingFields(), before);
    }
    EXPECT_FALSE(w.Txt_ID->text().contains(QStringLiteral("69085"))) << "no identity shown as the screen mode";
}

namespace {

struct HabitRow {
    const char* name;
    qmtest::GtHabits habits;
    bool screenMode;  // the screen mode shows in the identification
};

const HabitRow kHabitRows[] = {
    // Each reply comes again while the next request is already waiting for its own.
    {"RepeatsEachReplyAfter80ms", {.delayMs = 20, .repeatAfterMs = 80}, true},
    {"RepeatsEachReplyAfter150ms", {.delayMs = 80, .repeatAfterMs = 150}, true},
    {"RepeatsEachReplyAfter300ms", {.delayMs = 20, .repeatAfterMs = 300}, true},
    {"RepeatsEachReplyRightAfterTheNextRequestsEcho", {.delayMs = 20, .repeatsOnTheNextRequest = true}, true},
    {"SkipsTheScreenMode", {.skips = quint8(0x11)}, false},
    {"SkipsTheScreenModeAndRepeatsEachReply", {.delayMs = 20, .repeatAfterMs = 150, .skips = quint8(0x11)}, false},
};

void PrintTo(const HabitRow& row, std::ostream* os) { *os << row.name; }

class NavGtHabitRows : public NavOnTheBus, public ::testing::WithParamInterface<HabitRow> {
protected:
    qmtest::PtyLink link_{{.comTimeoutMs = 300, .retries = 2}};
    qmtest::PtyBus& bus_ = link_.bus;
};

}  // namespace

TEST_P(NavGtHabitRows, ReadShowsEachValueOnceAndCodeWritesBackWhatWasRead) {
    const HabitRow& row = GetParam();
    const qmtest::PtyGt gt(bus_, modelOf(kFullTelematics), row.habits);
    NavCodingWindow& w = window();

    ASSERT_NO_FATAL_FAILURE(readAll(w));
    EXPECT_EQ(w.Txt_Default_SMSC_Address->text(), QString::fromLatin1("+491712345678\0", 14));
    EXPECT_EQ(w.Txt_Def_Destination_Address->text(), QString());
    EXPECT_EQ(w.Txt_Hotline->text(), QStringLiteral("ABC"));
    EXPECT_EQ(w.Txt_ChassisNbr->text(), QStringLiteral("WBA1234"));
    EXPECT_EQ(w.Txt_ID->text().endsWith(QStringLiteral(",  BMWC01S")), row.screenMode) << w.Txt_ID->text().toStdString();
    const qmtest::NavGtModel read = gt.model();

    ASSERT_NO_FATAL_FAILURE(codeAll(w));
    EXPECT_EQ(BytesToHex(gt.model().memory), BytesToHex(read.memory));
    EXPECT_EQ(BytesToHex(gt.model().languageData), BytesToHex(read.languageData));
}

INSTANTIATE_TEST_SUITE_P(Habits, NavGtHabitRows, ::testing::ValuesIn(kHabitRows),
                         [](const ::testing::TestParamInfo<HabitRow>& info) { return std::string(info.param.name); });

namespace {

using qmtest::kHotlineRead;
using qmtest::kSmscRead;
using qmtest::kSmsNumberRead;
const QByteArray kSmsc("+491721234567\0", 14);

// A GT whose SMS number and hotline are both blank: it answers the reads at 0x30 and 0x50 with identical frames.
GtState withBlankNumbers() {
    GtState blank = kFullTelematics;
    blank.numbers = {kSmsc, number(""), number("")};
    return blank;
}

// The window against a GT with blank numbers, on a link that sends each request `retries` times again at most.
// The GT answers from the bus's thread: a request it answers never waits out the reply wait.
class NavGtBlankNumbersOnTheBus : public NavOnTheBus {
protected:
    explicit NavGtBlankNumbersOnTheBus(int retries)
        : link_{{.comTimeoutMs = qmtest::PtyLink::kAnsweredWaitMs, .retries = retries}} {}

    // The data of the frames the program wrote to the GT from `from` on, and how often each.
    std::map<QByteArray, int> framesWritten(qsizetype from) const {
        std::map<QByteArray, int> counts;
        const QByteArray& bytes = bus_.written();
        for (qsizetype at = from; at + 1 < bytes.size();) {
            const qsizetype size = quint8(bytes[at + 1]) + 2;
            ++counts[bytes.mid(at + 3, size - 4)];
            at += size;
        }
        return counts;
    }
    // Read Nav: the success box and the GT's own numbers.
    void expectReadAsTheGtHolds(NavCodingWindow& w) {
        ASSERT_EQ(dialogs.messages.size(), 1);
        ASSERT_TRUE(dialogs.messages[0].text.startsWith(LoadResString(1447))) << dialogs.messages[0].text.toStdString();
        EXPECT_EQ(w.Txt_Default_SMSC_Address->text(), QString::fromLatin1(kSmsc));
        EXPECT_EQ(w.Txt_Def_Destination_Address->text(), QString());
        EXPECT_EQ(w.Txt_Hotline->text(), QString());
    }
    // Code Nav with no change: "written and verified" (or, with `orSaysHow`, the box that says the GT's answers
    // could not be told apart), and the GT holds what it held.
    void expectCodeWritesBackWhatItHeld(NavCodingWindow& w, const qmtest::PtyGt& gt, bool orSaysHow = false) {
        const QByteArray memory = gt.model().memory;
        dialogs.messages.clear();
        dialogs.answers.enqueue(ResultOk);
        w.Cmd_CodeNav_Click();
        ASSERT_EQ(dialogs.messages.size(), 2);
        const QString& box = dialogs.messages[1].text;
        if (!orSaysHow || !box.startsWith(LoadResString(10032, 1))) {
            EXPECT_EQ(box, LoadResString(1461)) << box.toStdString();
        }
        EXPECT_EQ(BytesToHex(gt.model().memory), BytesToHex(memory));
    }

    qmtest::PtyLink link_;
    qmtest::PtyBus& bus_ = link_.bus;
};

class NavGtWithBlankNumbers : public NavGtBlankNumbersOnTheBus, public ::testing::WithParamInterface<int> {
protected:
    NavGtWithBlankNumbers() : NavGtBlankNumbersOnTheBus(GetParam()) {}
};

}  // namespace

TEST_P(NavGtWithBlankNumbers, ReadAndCodeTakeTheIdenticalAnswersAskingEachAtMostOnceMore) {
    const qmtest::PtyGt gt(bus_, modelOf(withBlankNumbers()));
    NavCodingWindow& w = window();

    w.Cmd_ReadNav_Click();
    ASSERT_NO_FATAL_FAILURE(expectReadAsTheGtHolds(w));
    // A blank answer equal to another number's may be confirmed by asking once more; the others are asked once.
    const auto blank = [](const QByteArray& data) { return data == kSmsNumberRead || data == kHotlineRead; };
    for (const auto& [data, times] : framesWritten(0)) {
        EXPECT_GE(times, 1) << BytesToHex(data).toStdString();
        EXPECT_LE(times, blank(data) ? 2 : 1) << BytesToHex(data).toStdString();
    }

    const qsizetype codeStarts = bus_.written().size();
    ASSERT_NO_FATAL_FAILURE(expectCodeWritesBackWhatItHeld(w, gt));
    // Code reads the block and each number before the writes and once more after its own write.
    for (const auto& [data, times] : framesWritten(codeStarts)) {
        const int asked = quint8(data[0]) == 0x08 ? 2 : 1;
        EXPECT_GE(times, asked) << BytesToHex(data).toStdString();
        EXPECT_LE(times, blank(data) ? 2 * asked : asked) << BytesToHex(data).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(ComRetries, NavGtWithBlankNumbers, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

namespace {

// A GT with blank numbers that sends a copy of one of its replies where another request waits for its answer.
struct CopyRow {
    const char* name;
    qmtest::GtHabits habits;
    QByteArray confirmed;  // the read that cannot be answered from its first attempt alone
    // How Read Nav, and the reads of Code Nav, end. A copy in a read's wait settles nothing, and the read is asked
    // again, where no retry is allowed too. A GT that sends more frames than the reads it was sent is not trusted
    // to agree on an answer that equals another question's (the blank hotline) until it is quiet and owes
    // nothing: then that read is asked once more, and confirmed.
    enum class Read {
        AsTheGtHolds,
        // The copy comes on the GT's clock, not on the line's events: where the line shows it in the read's wait,
        // the read is confirmed; where it shows the GT repeating near the blanks, the end may be a box that says
        // the GT's answers could not be told apart, or, where the skipped read is not sent again, that the GT,
        // which answered the Read's requests before, gave none in time, with nothing shown.
        AsTheGtHoldsOrHonest,
    } read;
};

const CopyRow kCopyRows[] = {
    // The SMS-number read is skipped once; every reply comes again 150 ms later, the SMSC's in its wait.
    {"SmsNumberSkippedEveryReplyAgain150msLater", {.repeatAfterMs = 150, .skipsOnce = kSmsNumberRead}, kSmsNumberRead,
     CopyRow::Read::AsTheGtHoldsOrHonest},
    // The SMS-number read is skipped once; right after its echo comes a copy of the SMSC's reply. The read is
    // confirmed and takes the blank, but its first send, whose turn only the copy took, may still be answered
    // with it: the hotline's blank may be that late reply, until the GT is quiet and the hotline is asked again.
    {"SmsNumberSkippedTheSmscCopiedRightAfterItsEcho",
     {.skipsOnce = kSmsNumberRead, .copy = qmtest::GtCopy{kSmscRead, kSmsNumberRead}}, kSmsNumberRead,
     CopyRow::Read::AsTheGtHolds},
    // Every request answered once and truly, 5 ms late; right after the hotline read's echo comes a copy of the
    // SMSC's reply, before the true blank answer, which equals the SMS number's: one frame more than the read,
    // until the GT is quiet and the hotline is asked again.
    {"SmscCopiedRightAfterTheHotlinesEcho", {.delayMs = 5, .copy = qmtest::GtCopy{kSmscRead, kHotlineRead}},
     kHotlineRead, CopyRow::Read::AsTheGtHolds},
};

void PrintTo(const CopyRow& row, std::ostream* os) { *os << row.name; }

using CopyParam = std::tuple<CopyRow, int>;

class NavGtCopies : public NavGtBlankNumbersOnTheBus, public ::testing::WithParamInterface<CopyParam> {
protected:
    NavGtCopies() : NavGtBlankNumbersOnTheBus(std::get<1>(GetParam())) {}
};

}  // namespace

TEST_P(NavGtCopies, ACopyOfAnotherReplyIsNeverTakenAndReadThenCodeWritesBackWhatTheGtHeld) {
    const auto& [row, retries] = GetParam();
    const qmtest::PtyGt gt(bus_, modelOf(withBlankNumbers()), row.habits);
    NavCodingWindow& w = window();

    const auto numbers = [&w] {
        return QStringList{w.Txt_Default_SMSC_Address->text(), w.Txt_Def_Destination_Address->text(),
                           w.Txt_Hotline->text()};
    };
    const nav::NavCodingFields before = w.codingFields();
    const QStringList numbersBefore = numbers();
    w.Cmd_ReadNav_Click();
    // Every request is sent once more at most where no retry is allowed, never more than the retries where they
    // are; a read whose answers could not be told apart is asked once more after the wait, and confirmed.
    const std::map<QByteArray, int> sent = framesWritten(0);
    for (const auto& [data, times] : sent)
        EXPECT_LE(times, std::max(retries + 1, 2) + 2) << BytesToHex(data).toStdString();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QByteArray confirmedRead = buildSerialPacket(0x3F, 0x3B, row.confirmed, app::ProtocolIK);
    const bool frameInItsWait = bus_.sentAfterTheEchoOf(confirmedRead, 0x3B);
    if (row.read != CopyRow::Read::AsTheGtHoldsOrHonest) {
        ASSERT_TRUE(frameInItsWait) << "a copy on the line's events comes in the read's wait";
    }
    const QString& readBox = dialogs.messages[0].text;
    if (row.read == CopyRow::Read::AsTheGtHoldsOrHonest && !readBox.startsWith(LoadResString(1447))) {
        // Never another number's value shown, no field changed, and the box says why.
        EXPECT_TRUE(readBox.startsWith(LoadResString(10032, 1)) ||
                    (retries == 0 && readBox.startsWith(LoadResString(10035, 1).section(u'%', 0, 0))))
            << readBox.toStdString();
        EXPECT_EQ(w.codingFields(), before);
        EXPECT_EQ(numbers(), numbersBefore);
        return;
    }
    ASSERT_NO_FATAL_FAILURE(expectReadAsTheGtHolds(w));
    EXPECT_GE(sent.at(row.confirmed), 2);

    // Never another number's value written: the GT holds what it held, said to be verified. Where the copies come
    // on the GT's clock, Code's reads meet them where the program's pace puts them, as Read's did: in a
    // confirmation's wait they leave the blank unknown, and Code may end as Read may.
    ASSERT_NO_FATAL_FAILURE(
        expectCodeWritesBackWhatItHeld(w, gt, row.read == CopyRow::Read::AsTheGtHoldsOrHonest));
}

INSTANTIATE_TEST_SUITE_P(Rows, NavGtCopies, ::testing::Combine(::testing::ValuesIn(kCopyRows), ::testing::Values(0, 2)),
                         [](const ::testing::TestParamInfo<CopyParam>& info) {
                             return std::string(std::get<0>(info.param).name) + "_ComRetries" +
                                    std::to_string(std::get<1>(info.param));
                         });
