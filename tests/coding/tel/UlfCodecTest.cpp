// The hands-free unit's bytes: name field, passkey, blocks, the checks before a write and the request frames.
#include "coding/tel/UlfCodec.h"

#include "bus/Frame.h"
#include "frame/ByteText.h"
#include "frame/QmError.h"
#include "support/ErrorMatchers.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qm;

namespace {
using qmtest::hexBytes;

// The frame the tester sends to the unit, as hex text.
QString frameTo(const QByteArray& data) { return BytesToHex(buildSerialPacket(0x3F, 0xC8, data, 0)); }
}  // namespace

TEST(UlfCodec, WriteFramesCarryExactlyTheFieldsBytes) {
    EXPECT_EQ(frameTo(ulf::cmd::kWriteBlock + ulf::nameBytes(QStringLiteral("BMW 12345"))),
              QStringLiteral("3F 18 C8 09 03 42 4D 57 20 31 32 33 34 35 00 00 00 00 00 00 00 00 00 00 00 AC"));
    EXPECT_EQ(frameTo(ulf::cmd::kWriteValue + ulf::passkeyBytes(QStringLiteral("1234"))),
              QStringLiteral("3F 08 C8 1C 86 12 34 FF FF 43"));
    EXPECT_EQ(ulf::cmd::kWriteValue + ulf::passkeyBytes(QString()), hexBytes("1C 86 FF FF"));
    EXPECT_EQ(ulf::cmd::kWriteValue + ulf::emergencyBytes(QStringLiteral("112")), hexBytes("1C 85 31 31 32"));
    EXPECT_EQ(ulf::cmd::kWriteBlock + ulf::sdvBytes(6, 40, 10), hexBytes("09 02 06 28 0A"));

    struct NameCase { const char* name; int characters; };
    const NameCase names[] = {{"ABC", 3}, {"ABCDEFGHIJKLMNOP", 16}};
    for (const NameCase& c : names) {
        const QByteArray field = ulf::nameField(QString::fromLatin1(c.name));
        ASSERT_EQ(field.size(), 20) << c.name;
        EXPECT_EQ(field.left(c.characters), QByteArray(c.name));
        EXPECT_EQ(field.mid(c.characters), QByteArray(20 - c.characters, '\0'));
    }
}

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
    EXPECT_QM_ERROR(ulf::ExtractPasskey(hexBytes("C8 06 3F A0 86 12 34 00")), err::errResponseTooShort);
    EXPECT_QM_ERROR(ulf::ExtractPasskey(QByteArray()), err::errNoResponse);
}

TEST(UlfCodec, RepliesAndVoiceRecognitionBlock) {
    EXPECT_EQ(ulf::replyText(HexToBytes(ulf::canned::name())), QStringLiteral("BMW 12345"));
    EXPECT_EQ(ulf::replyText(hexBytes("C8 08 3F A0 85 20 31 31 32 20 00")), QStringLiteral("112"));
    EXPECT_EQ(ulf::ExtractPasskey(HexToBytes(ulf::canned::passkey())), QStringLiteral("1234"));

    // Only bit 0 of the block's second byte is the switch; the rest goes back as read.
    EXPECT_EQ(ulf::voiceRecognitionBlock(hexBytes("01 0C 00 01"), true), hexBytes("01 0C 01 01"));
    EXPECT_EQ(ulf::voiceRecognitionBlock(hexBytes("01 0C 03 01"), false), hexBytes("01 0C 02 01"));
    EXPECT_EQ(ulf::voiceRecognitionBlock(hexBytes("01 0C 03 01"), true), hexBytes("01 0C 03 01"));
    EXPECT_QM_ERROR(ulf::voiceRecognitionBlock(hexBytes("01 0C"), true), err::SubscriptOutOfRange);
    EXPECT_TRUE(ulf::voiceRecognitionOn(hexBytes("C8 07 3F A0 01 0C 01 07 5B")));
    EXPECT_FALSE(ulf::voiceRecognitionOn(hexBytes("C8 07 3F A0 01 0C 02 07 58")));
}

TEST(UlfCodec, OnlyFieldsTheUnitTakesAsTheyStandPassTheCheck) {
    const ulf::UlfFields good{QStringLiteral("BMW 12345"), QStringLiteral("1234"), QStringLiteral("112"), true, 6, 40, 10};
    EXPECT_EQ(ulf::firstUncodableField(good), ulf::UlfField::None);
    ulf::UlfFields noPasskey = good;
    noPasskey.passkey.clear();
    EXPECT_EQ(ulf::firstUncodableField(noPasskey), ulf::UlfField::None);
    ulf::UlfFields longest = good;
    longest.name = QStringLiteral("~ABCDEFGHIJKLMN!");
    longest.emergencyNumber = QStringLiteral("1");
    longest.sdvSteps = 30;
    longest.sdvSpeed = 63;
    longest.sdvDelay = 31;
    EXPECT_EQ(ulf::firstUncodableField(longest), ulf::UlfField::None);

    struct Case { const char* what; std::function<void(ulf::UlfFields&)> change; ulf::UlfField bad; };
    const Case cases[] = {
        {"17 characters", [](auto& f) { f.name = QStringLiteral("ABCDEFGHIJKLMNOPQ"); }, ulf::UlfField::Name},
        {"non-ASCII", [](auto& f) { f.name = QStringLiteral("M\u00FCller"); }, ulf::UlfField::Name},
        {"control byte", [](auto& f) { f.name = QStringLiteral("A\tB"); }, ulf::UlfField::Name},
        {"no name", [](auto& f) { f.name.clear(); }, ulf::UlfField::Name},
        {"two digits", [](auto& f) { f.passkey = QStringLiteral("12"); }, ulf::UlfField::Passkey},
        {"a letter", [](auto& f) { f.passkey = QStringLiteral("12a4"); }, ulf::UlfField::Passkey},
        {"five digits", [](auto& f) { f.passkey = QStringLiteral("12345"); }, ulf::UlfField::Passkey},
        {"letter in number", [](auto& f) { f.emergencyNumber = QStringLiteral("1a"); }, ulf::UlfField::EmergencyNumber},
        {"four digits", [](auto& f) { f.emergencyNumber = QStringLiteral("1120"); }, ulf::UlfField::EmergencyNumber},
        {"no number", [](auto& f) { f.emergencyNumber.clear(); }, ulf::UlfField::EmergencyNumber},
        {"no steps", [](auto& f) { f.sdvSteps = 0; }, ulf::UlfField::SdvSteps},
        {"no speed", [](auto& f) { f.sdvSpeed = 0; }, ulf::UlfField::SdvSpeed},
        {"no delay", [](auto& f) { f.sdvDelay = 0; }, ulf::UlfField::SdvDelay},
        {"delay too big", [](auto& f) { f.sdvDelay = 32; }, ulf::UlfField::SdvDelay},
    };
    for (const Case& c : cases) {
        ulf::UlfFields f = good;
        c.change(f);
        EXPECT_EQ(ulf::firstUncodableField(f), c.bad) << c.what;
        // As the unit gave it, the value goes back unchecked; typed or picked, it is checked.
        EXPECT_EQ(ulf::firstUncodableField(f, ulf::UlfRead{f, {}, {}, {}, {}}), ulf::UlfField::None) << c.what;
        EXPECT_EQ(ulf::firstUncodableField(f, ulf::UlfRead{good, {}, {}, {}, {}}), c.bad) << c.what;
    }
}

TEST(UlfCodec, ValuesUnchangedSinceTheReadGoBackAsTheUnitGaveThem) {
    // A unit whose values no field shows exactly: a name with bytes after its NUL, no passkey digits, an empty
    // emergency number, and every volume 0.
    ulf::UlfRead read;
    read.shown = ulf::UlfFields{QStringLiteral("BMW 1"), QString(), QString(), false, 0, 0, 0};
    read.name = QByteArray("BMW 1\0\0\0\0\0\0\0\0\0\0\0\0\0\x41\x42", 20);
    read.passkey = hexBytes("FF FF FF FF");
    read.emergency = QByteArray();
    read.sdv = hexBytes("00 00 00");
    const QByteArray oldVr = hexBytes("01 0C 02 07");

    const ulf::UlfWrites same = ulf::writesFor(read.shown, read, oldVr);
    EXPECT_EQ(same.name, hexBytes("03") + read.name);
    EXPECT_EQ(same.passkey, hexBytes("86 FF FF FF FF"));
    EXPECT_EQ(same.emergency, hexBytes("85"));
    EXPECT_EQ(same.voiceRecognition, oldVr);
    EXPECT_EQ(same.sdv, hexBytes("02 00 00 00"));

    struct Case { const char* what; std::function<void(ulf::UlfFields&)> change; QByteArray ulf::UlfWrites::*write; QByteArray bytes; };
    const Case cases[] = {
        {"name", [](auto& f) { f.name = QStringLiteral("ABC"); }, &ulf::UlfWrites::name, ulf::nameBytes(QStringLiteral("ABC"))},
        {"passkey", [](auto& f) { f.passkey = QStringLiteral("4321"); }, &ulf::UlfWrites::passkey, hexBytes("86 43 21 FF FF")},
        {"emergency", [](auto& f) { f.emergencyNumber = QStringLiteral("110"); }, &ulf::UlfWrites::emergency, hexBytes("85 31 31 30")},
        {"voice on", [](auto& f) { f.voiceRecognition = true; }, &ulf::UlfWrites::voiceRecognition, hexBytes("01 0C 03 07")},
        {"delay picked", [](auto& f) { f.sdvDelay = 10; }, &ulf::UlfWrites::sdv, hexBytes("02 00 00 0A")},
    };
    for (const Case& c : cases) {
        ulf::UlfFields f = read.shown;
        c.change(f);
        ulf::UlfWrites expected = same;
        expected.*c.write = c.bytes;
        const ulf::UlfWrites w = ulf::writesFor(f, read, oldVr);
        for (QByteArray ulf::UlfWrites::*part : {&ulf::UlfWrites::name, &ulf::UlfWrites::passkey, &ulf::UlfWrites::emergency,
                                                 &ulf::UlfWrites::voiceRecognition, &ulf::UlfWrites::sdv})
            EXPECT_EQ(w.*part, expected.*part) << c.what;
    }
}
