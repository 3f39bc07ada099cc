// The hands-free unit's bytes: name field, passkey, blocks, the checks before a write and the request frames.
#include "coding/tel/UlfCodec.h"

#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "frame/core/QmError.h"
#include "support/ErrorMatchers.h"
#include "support/Frames.h"
#include "coding/MapChecks.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>

using namespace qm;

namespace {
using qmtest::hexBytes;

// The window's switch and volume lists as freshly built: 30 steps, 63 speeds, 31 delays.
ControlPanel ulfPanel() {
    // Builds a list with the texts 1 to last, so index i shows the value i + 1. This offset is the
    // source of the values less one in the index checks below.
    const auto numbers = [](int last) {
        QStringList texts;
        for (int i = 1; i <= last; ++i) texts.append(QString::number(i));
        return qmtest::listControl(texts);
    };
    return {{ulf::key(ulf::UlfControl::VoiceRecognition), qmtest::checkControl()},
            {ulf::key(ulf::UlfControl::SdvSteps), numbers(30)},
            {ulf::key(ulf::UlfControl::SdvSpeed), numbers(63)},
            {ulf::key(ulf::UlfControl::SdvDelay), numbers(31)}};
}

// The blocks a Read shows on the map: the voice-recognition block of its reply and the volume values.
CodingBlocks shownBlocks(const QByteArray& vrReply, const QByteArray& sdvReply) {
    // The two blocks are cut differently. The voice-recognition block keeps its id, so C8 07 3F A0
    // 01 0C 01 07 5B gives 01 0C 01 07 and the switch lies in the third byte. The volume block has
    // lost its id and starts directly with the steps.
    return {vrReply.mid(4, 4), ulf::valueBytes(sdvReply)};
}

// The panel as a Read of these replies shows it.
ControlPanel shownBy(const char* vrReply, const char* sdvReply) {
    ControlPanel panel = ulfPanel();
    // Showing the blocks on a new panel gives the state right after a read, with no control
    // touched yet. Tests change a copy of it to imitate the user.
    coding::showCodingMap(ulf::ulfMap(), 0, shownBlocks(hexBytes(vrReply), hexBytes(sdvReply)), panel);
    return panel;
}

// The frame the tester sends to the unit, as hex text.
QString frameTo(const QByteArray& data) { return BytesToHex(buildSerialPacket(0x3F, 0xC8, data, 0)); }
}  // namespace

TEST(UlfCodec, WriteFramesCarryExactlyTheFieldsBytes) {
    // The length 18 is hexadecimal for the 24 bytes after it: receiver, command, block id, 20 name
    // bytes and the checksum. The checksum is the exclusive-or of all bytes before it.
    EXPECT_EQ(frameTo(ulf::cmd::kWriteBlock + ulf::nameBytes(QStringLiteral("BMW 12345"))),
              QStringLiteral("3F 18 C8 09 03 42 4D 57 20 31 32 33 34 35 00 00 00 00 00 00 00 00 00 00 00 AC"));
    // Four digits take two bytes, and FF FF follows them. An empty passkey sends only these two FF
    // bytes after its id, while the emergency number goes out as plain ASCII digits without any
    // filling.
    EXPECT_EQ(frameTo(ulf::cmd::kWriteValue + ulf::passkeyBytes(QStringLiteral("1234"))),
              QStringLiteral("3F 08 C8 1C 86 12 34 FF FF 43"));
    EXPECT_EQ(ulf::cmd::kWriteValue + ulf::passkeyBytes(QString()), hexBytes("1C 86 FF FF"));
    EXPECT_EQ(ulf::cmd::kWriteValue + ulf::emergencyBytes(QStringLiteral("112")), hexBytes("1C 85 31 31 32"));

    struct NameCase { const char* name; int characters; };
    const NameCase names[] = {{"ABC", 3}, {"ABCDEFGHIJKLMNOP", 16}};
    for (const NameCase& c : names) {
        const QByteArray field = ulf::nameField(QString::fromLatin1(c.name));
        // The field stays 20 bytes long whatever the name. Even the longest permitted name of 16
        // characters leaves four NUL bytes behind it.
        ASSERT_EQ(field.size(), 20) << c.name;
        EXPECT_EQ(field.left(c.characters), QByteArray(c.name));
        EXPECT_EQ(field.mid(c.characters), QByteArray(20 - c.characters, '\0'));
    }
}

// Two digits share a byte, so 9087 becomes 90 87 and leading zeros survive. Reading back drops the
// FF bytes, which is why a reply of four FF bytes yields an empty passkey.
TEST(UlfCodec, PasskeyRoundTripsThroughBcd) {
    struct Case { const char* passkey; const char* bytes; };
    const Case encode[] = {{"1234", "12 34"}, {"0000", "00 00"}, {"9087", "90 87"}, {"", ""}};
    for (const Case& c : encode) EXPECT_EQ(ulf::EncodePasskey(QString::fromLatin1(c.passkey)), hexBytes(c.bytes)) << c.passkey;

    const Case extract[] = {
        {"1234", "C8 08 3F A0 86 12 34 FF FF 43"},
        {"12345678", "C8 08 3F A0 86 12 34 56 78 00"},  // four bytes without FF
        {"1A34", "C8 08 3F A0 86 1A 34 FF FF 00"},      // not BCD: its hex digits
        {"", "C8 08 3F A0 86 FF FF FF FF 00"},
    };
    for (const Case& c : extract) EXPECT_EQ(ulf::ExtractPasskey(hexBytes(c.bytes)), QString::fromLatin1(c.passkey)) << c.bytes;
    // This reply does contain two passkey bytes, but the frame has 8 bytes where a full one has
    // 10, so it is refused instead of being read in part. An empty reply is a different error,
    // because no unit answered at all.
    EXPECT_QM_ERROR(ulf::ExtractPasskey(hexBytes("C8 06 3F A0 86 12 34 00")), err::errResponseTooShort);
    EXPECT_QM_ERROR(ulf::ExtractPasskey(QByteArray()), err::errNoResponse);
}

TEST(UlfCodec, Replies) {
    EXPECT_EQ(ulf::replyText(HexToBytes(ulf::canned::name())), QStringLiteral("BMW 12345"));
    // The number is surrounded by spaces in this reply, and they must not reach the field, where
    // only digits pass the check before a write.
    EXPECT_EQ(ulf::replyText(hexBytes("C8 08 3F A0 85 20 31 31 32 20 00")), QStringLiteral("112"));
    EXPECT_EQ(ulf::ExtractPasskey(HexToBytes(ulf::canned::passkey())), QStringLiteral("1234"));
}

TEST(UlfMap, TheSwitchIsBitZeroOfTheBlocksThirdByteAndEachVolumeStandsAtItsValueLessOne) {
    struct Row {
        const char* vr;
        const char* sdv;
        int voice;
        std::array<int, 3> lists;  // -1: none selected
    };
    // The first row has bit 0 set in 01, and its volumes 06 28 0A are 6, 40 and 10, which stand at
    // 5, 39 and 9. In the second row 02 has only bit 1 set, so the switch is off, and the volume 0
    // selects nothing.
    const Row rows[] = {
        {"C8 07 3F A0 01 0C 01 07 5B", "C8 07 3F A0 02 06 28 0A 78", 1, {5, 39, 9}},
        {"C8 07 3F A0 01 0C 02 07 58", "C8 07 3F A0 02 00 01 1F 00", 0, {-1, 0, 30}},
    };
    for (const Row& row : rows) {
        const ControlPanel panel = shownBy(row.vr, row.sdv);
        EXPECT_EQ(panel.at(ulf::key(ulf::UlfControl::VoiceRecognition)).check, row.voice) << row.vr;
        const ulf::UlfControl lists[] = {ulf::UlfControl::SdvSteps, ulf::UlfControl::SdvSpeed,
                                         ulf::UlfControl::SdvDelay};
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(panel.at(ulf::key(lists[i])).comboIndex, row.lists[i]) << row.sdv;
    }
    // A volume past its list is a value the window cannot show; a 0 is none picked.
    const char* vr = "C8 07 3F A0 01 0C 01 07 5B";
    const char* past = "C8 07 3F A0 02 1F 28 0A 00";
    // The panel is built from the same replies it is then compared with, so a control is reported
    // only when its list has no entry for the unit's value. The value 1F is 31 and exceeds the 30
    // steps, whereas 00 is accepted as nothing selected.
    const auto unshown = [&](const char* sdv) {
        const CodingBlocks blocks = shownBlocks(hexBytes(vr), hexBytes(sdv));
        return coding::firstUnshownValue(ulf::ulfMap(), 0, blocks, shownBy(vr, sdv));
    };
    EXPECT_EQ(unshown(past), std::optional(ulf::key(ulf::UlfControl::SdvSteps)));
    const char* none = "C8 07 3F A0 02 00 28 0A 00";
    EXPECT_EQ(unshown(none), std::nullopt);

    // Read, then Code with no change writes both blocks back; a switched box changes its bit only.
    for (const char* block : {"01 0C 00 01", "01 0C 03 01", "01 FF FF FF"}) {
        const ControlPanel read = ulfPanel();
        qmtest::expectUnchangedCodeWritesBack(ulf::ulfMap(), coding::WriteRule::TouchedControls, 0,
                                              {hexBytes(block), hexBytes("06 28 0A")}, read);
    }
}

TEST(UlfCodec, OnlyFieldsTheUnitTakesAsTheyStandPassTheCheck) {
    const ulf::UlfFields good{QStringLiteral("BMW 12345"), QStringLiteral("1234"), QStringLiteral("112")};
    const ControlPanel lists = shownBy("C8 07 3F A0 01 0C 01 07 5B", "C8 07 3F A0 02 06 28 0A 78");
    EXPECT_EQ(ulf::firstUncodableField(good, lists), ulf::UlfField::None);
    ulf::UlfFields noPasskey = good;
    // The passkey is the only text field that may be empty. The table below refuses an empty name
    // and an empty emergency number.
    noPasskey.passkey.clear();
    EXPECT_EQ(ulf::firstUncodableField(noPasskey, lists), ulf::UlfField::None);
    ulf::UlfFields longest = good;
    // These are the limits that must still pass: a name of 16 characters with ~ and ! from the
    // printable ASCII range, a number of one digit, and the last entry of each volume list, 30, 63
    // and 31.
    longest.name = QStringLiteral("~ABCDEFGHIJKLMN!");
    longest.emergencyNumber = QStringLiteral("1");
    EXPECT_EQ(ulf::firstUncodableField(longest, shownBy("C8 07 3F A0 01 0C 01 07 5B", "C8 07 3F A0 02 1E 3F 1F 00")),
              ulf::UlfField::None);

    const auto nothingPicked = [](ulf::UlfControl list) {
        return [list](ControlPanel& p) { p.at(ulf::key(list)).comboIndex = -1; };
    };
    struct Case {
        const char* what;
        std::function<void(ulf::UlfFields&)> change;
        std::function<void(ControlPanel&)> pick;
        ulf::UlfField bad;
    };
    const Case cases[] = {
        {"17 characters", [](auto& f) { f.name = QStringLiteral("ABCDEFGHIJKLMNOPQ"); }, {}, ulf::UlfField::Name},
        {"non-ASCII", [](auto& f) { f.name = QStringLiteral("M\u00FCller"); }, {}, ulf::UlfField::Name},
        {"control byte", [](auto& f) { f.name = QStringLiteral("A\tB"); }, {}, ulf::UlfField::Name},
        {"no name", [](auto& f) { f.name.clear(); }, {}, ulf::UlfField::Name},
        {"two digits", [](auto& f) { f.passkey = QStringLiteral("12"); }, {}, ulf::UlfField::Passkey},
        {"a letter", [](auto& f) { f.passkey = QStringLiteral("12a4"); }, {}, ulf::UlfField::Passkey},
        {"five digits", [](auto& f) { f.passkey = QStringLiteral("12345"); }, {}, ulf::UlfField::Passkey},
        {"letter in number", [](auto& f) { f.emergencyNumber = QStringLiteral("1a"); }, {}, ulf::UlfField::EmergencyNumber},
        {"four digits", [](auto& f) { f.emergencyNumber = QStringLiteral("1120"); }, {}, ulf::UlfField::EmergencyNumber},
        {"no number", [](auto& f) { f.emergencyNumber.clear(); }, {}, ulf::UlfField::EmergencyNumber},
        {"no steps", [](auto&) {}, nothingPicked(ulf::UlfControl::SdvSteps), ulf::UlfField::SdvSteps},
        {"no speed", [](auto&) {}, nothingPicked(ulf::UlfControl::SdvSpeed), ulf::UlfField::SdvSpeed},
        {"no delay", [](auto&) {}, nothingPicked(ulf::UlfControl::SdvDelay), ulf::UlfField::SdvDelay},
    };
    for (const Case& c : cases) {
        ulf::UlfFields f = good;
        c.change(f);
        ControlPanel changed = lists;
        // Most rows change a text field and leave pick empty. Calling an empty std::function
        // throws, so it is tested first.
        if (c.pick) c.pick(changed);
        EXPECT_EQ(ulf::firstUncodableField(f, changed), c.bad) << c.what;
        // As the unit gave it, the value goes back unchecked; typed or picked, it is checked.
        EXPECT_EQ(ulf::firstUncodableField(f, changed, ulf::UlfRead{f, {}, {}, {}, {}, changed}), ulf::UlfField::None)
            << c.what;
        EXPECT_EQ(ulf::firstUncodableField(f, changed, ulf::UlfRead{good, {}, {}, {}, {}, lists}), c.bad) << c.what;
    }
}

TEST(UlfCodec, ValuesUnchangedSinceTheReadGoBackAsTheUnitGaveThem) {
    // A unit whose values no field shows exactly: a name with bytes after its NUL, no passkey digits, an empty
    // emergency number, and every volume 0.
    const QByteArray oldVr = hexBytes("01 0C 02 07");
    ulf::UlfRead read;
    read.shown = ulf::UlfFields{QStringLiteral("BMW 1"), QString(), QString()};
    // The explicit length of 20 is needed because the text contains NUL bytes, and a constructor
    // without it would stop at the first. The field shows only BMW 1, so the trailing 41 42 would
    // be lost if the name were encoded again from the field.
    read.name = QByteArray("BMW 1\0\0\0\0\0\0\0\0\0\0\0\0\0\x41\x42", 20);
    read.passkey = hexBytes("FF FF FF FF");
    read.emergency = QByteArray();
    read.sdv = hexBytes("00 00 00");
    read.controls = shownBy("C8 07 3F A0 01 0C 02 07 58", "C8 07 3F A0 02 00 00 00 00");

    // The fields are passed exactly as the read showed them, so every write must repeat the stored
    // bytes behind its id. The passkey shows the difference: it goes back with four FF bytes,
    // while encoding the empty field would give only two.
    const ulf::UlfWrites same = ulf::writesFor(read.shown, read.controls, read, oldVr);
    EXPECT_EQ(same.name, hexBytes("03") + read.name);
    EXPECT_EQ(same.passkey, hexBytes("86 FF FF FF FF"));
    EXPECT_EQ(same.emergency, hexBytes("85"));
    EXPECT_EQ(same.voiceRecognition, oldVr);
    EXPECT_EQ(same.sdv, hexBytes("02 00 00 00"));

    struct Case {
        const char* what;
        std::function<void(ulf::UlfFields&, ControlPanel&)> change;
        // The member pointer names the one write a row is expected to alter. The other four must
        // remain equal to those of the unchanged coding.
        QByteArray ulf::UlfWrites::*write;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"name", [](auto& f, auto&) { f.name = QStringLiteral("ABC"); }, &ulf::UlfWrites::name, ulf::nameBytes(QStringLiteral("ABC"))},
        {"passkey", [](auto& f, auto&) { f.passkey = QStringLiteral("4321"); }, &ulf::UlfWrites::passkey, hexBytes("86 43 21 FF FF")},
        {"emergency", [](auto& f, auto&) { f.emergencyNumber = QStringLiteral("110"); }, &ulf::UlfWrites::emergency, hexBytes("85 31 31 30")},
        {"voice on", [](auto&, auto& p) { qmtest::tick(p, ulf::key(ulf::UlfControl::VoiceRecognition), true); },
         &ulf::UlfWrites::voiceRecognition, hexBytes("01 0C 03 07")},
        {"delay picked", [](auto&, auto& p) { qmtest::pick(p, ulf::key(ulf::UlfControl::SdvDelay), 9); },
         &ulf::UlfWrites::sdv, hexBytes("02 00 00 0A")},
    };
    for (const Case& c : cases) {
        ulf::UlfFields f = read.shown;
        ControlPanel controls = read.controls;
        c.change(f, controls);
        // The expectation starts as a copy of the unchanged writes with one part replaced.
        // Comparing all five parts then shows that changing one value does not cause its
        // neighbours to be encoded again from their fields.
        ulf::UlfWrites expected = same;
        expected.*c.write = c.bytes;
        const ulf::UlfWrites w = ulf::writesFor(f, controls, read, oldVr);
        for (QByteArray ulf::UlfWrites::*part : {&ulf::UlfWrites::name, &ulf::UlfWrites::passkey, &ulf::UlfWrites::emergency,
                                                 &ulf::UlfWrites::voiceRecognition, &ulf::UlfWrites::sdv})
            EXPECT_EQ(w.*part, expected.*part) << c.what;
    }
}
