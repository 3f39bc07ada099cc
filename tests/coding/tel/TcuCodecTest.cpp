// The telematics unit's coding as data: layouts, the block's field codecs, adjustment values, writes, checks.
#include "coding/tel/TcuCodec.h"

#include "bus/Frame.h"
#include "coding/CodingJob.h"
#include "coding/tel/TelDevices.h"
#include "frame/core/ByteText.h"
#include "frame/core/QmError.h"
#include "support/ErrorMatchers.h"
#include "support/Frames.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qm;

namespace {
using qmtest::hexBytes;
// A 29-byte block with every coded byte at a value no case writes.
QByteArray baseBlock() { return QByteArray(29, '\x77'); }

// A full set of fields that passes firstUncodableField at coding index 5. Tests change one field
// of it at a time, so a refusal or a changed byte can be put down to that field. If a value here
// stopped being codable, the check tests would fail on rows that have nothing to do with it.
tcu::TcuFields goodFields() {
    tcu::TcuFields f;
    f.unitType = 3;
    f.bluetooth = true;
    // The sizes are text, not numbers, which is why the check has to deal with empty, lettered and
    // negative input.
    f.trackWidth = QStringLiteral("1471");
    f.wheelCircumference = QStringLiteral("2000");
    f.wheelbase = QStringLiteral("2890");
    f.driveWheels = 1;
    f.sdvSteps = 6;
    f.sdvSpeed = 40;
    f.sdvDelay = 10;
    f.vin = QStringLiteral("SMP0001");
    f.voiceRecognition = true;
    f.voiceLanguage = 2;
    f.name = QStringLiteral("TCU 1");
    f.emergencyNumber = QStringLiteral("112");
    return f;
}
}  // namespace

TEST(TcuCodec, CodingIndexDecidesTheLayout) {
    struct Case { int ci; int offset; const char* write; bool emergencyRead, emergencyWritten, voice; };
    // The rows stand on both sides of each step. Up to 3 the block starts at once in the reply;
    // from 4 a leading 00 is skipped, hence offset 1, and the write carries that 00 as well. Index
    // 4 is the odd one: its emergency number is read but not written back.
    const Case cases[] = {
        {0, 0, "09", false, false, false}, {3, 0, "09", false, false, false}, {4, 1, "09 00", true, false, false},
        {5, 1, "09 00", true, true, true}, {16, 1, "09 00", true, true, true},
    };
    for (const Case& c : cases) {
        const tcu::TcuLayout l = tcu::layoutFor(c.ci);
        EXPECT_EQ(l.dataOffset, c.offset) << c.ci;
        EXPECT_EQ(l.writeCommand, hexBytes(c.write)) << c.ci;
        EXPECT_EQ(l.emergencyRead, c.emergencyRead) << c.ci;
        EXPECT_EQ(l.emergencyWritten, c.emergencyWritten) << c.ci;
        EXPECT_EQ(l.voiceRecognition, c.voice) << c.ci;
    }
}

// Patches a block without a TcuRead, so every field the layout codes is put in, not just the one
// the row names. That is why each row compares only its own bytes and the bytes no field owns.
TEST(TcuCodec, EachCodedFieldChangesOnlyItsBytes) {
    struct Case {
        const char* what;
        std::function<void(tcu::TcuFields&, QByteArray&)> set;
        int ci;
        // Counted from 1, while the lambdas index from 0: b[27] in a voice recognition row is the
        // byte checked as 28.
        int firstByte;  // block byte from 1
        const char* expected;
    };
    // Sizes take two bytes, high byte first: 1471 is 5 * 256 + 191, so 05 BF. Bluetooth and voice
    // recognition each own only bit 0 of their byte, so F1 turns into F0 and 0F into 0E with the
    // other bits kept.
    const Case cases[] = {
        {"track width", [](auto& f, auto&) { f.trackWidth = QStringLiteral("1471"); }, 5, 3, "05 BF"},
        {"track width max", [](auto& f, auto&) { f.trackWidth = QStringLiteral("65535"); }, 5, 3, "FF FF"},
        {"circumference", [](auto& f, auto&) { f.wheelCircumference = QStringLiteral("256"); }, 5, 5, "01 00"},
        {"wheelbase", [](auto& f, auto&) { f.wheelbase = QStringLiteral("0"); }, 5, 7, "00 00"},
        // No control shows the unit code: it goes back as the unit holds it, 0 included.
        {"unit code 0 kept", [](auto& f, auto& b) { f.unitType = 3; b[0] = 0; }, 5, 1, "00"},
        {"unit code 7 kept", [](auto& f, auto& b) { f.unitType = 3; b[0] = 7; }, 5, 1, "07"},
        {"bluetooth off", [](auto& f, auto& b) { f.bluetooth = false; b[1] = char(0xF1); }, 5, 2, "F0"},
        {"bluetooth on", [](auto& f, auto& b) { f.bluetooth = true; b[1] = char(0xF0); }, 5, 2, "F1"},
        {"driven wheels", [](auto& f, auto&) { f.driveWheels = 1; }, 5, 9, "01"},
        {"profile kept", [](auto&, auto& b) { b[9] = 4; }, 5, 10, "04"},
        {"volume", [](auto& f, auto&) { f.sdvSteps = 6, f.sdvSpeed = 40, f.sdvDelay = 10; }, 5, 11, "06 28 0A"},
        {"VIN", [](auto& f, auto&) { f.vin = QStringLiteral("SMP0001"); }, 5, 20, "53 4D 50 30 30 30 31"},
        {"VR on, bits kept", [](auto& f, auto& b) { f.voiceRecognition = true; b[27] = char(0xF0); }, 5, 28, "F1"},
        {"VR off, bits kept", [](auto& f, auto& b) { f.voiceRecognition = false; b[27] = char(0x0F); }, 5, 28, "0E"},
        {"VR language", [](auto& f, auto&) { f.voiceLanguage = 2; }, 5, 29, "02"},
        {"no VR language: the first", [](auto& f, auto&) { f.voiceLanguage = -1; }, 5, 29, "00"},
        {"VR not coded at CI 4", [](auto& f, auto& b) { f.voiceRecognition = true; b[27] = 0; }, 4, 28, "00 77"},
    };
    for (const Case& c : cases) {
        tcu::TcuFields f = goodFields();
        QByteArray block = baseBlock();
        // The row may change the block as well as the fields, so this has to run before the patch:
        // the rows about kept bits set up what the unit held.
        c.set(f, block);
        const QByteArray patched = tcu::patchBlock(block, f, c.ci);
        const QByteArray expected = hexBytes(c.expected);
        EXPECT_EQ(patched.mid(c.firstByte - 1, expected.size()), expected) << c.what;
        // Bytes no field names go back as they were.
        for (int unnamed : {14, 15, 16, 17, 18, 19, 27})
            EXPECT_EQ(patched[unnamed - 1], block[unnamed - 1]) << c.what << " byte " << unnamed;
    }
}

TEST(TcuCodec, AfterAReadOnlyTheFieldsTheUserChangedArePutIn) {
    // The block read holds values no field shows as it stands (unit code 0, volume 0, an empty VIN): with the
    // fields as read it goes back unchanged; each change puts in exactly its own bytes.
    QByteArray block = baseBlock();
    // Indexes count from 0: this is byte 1, the next lines clear bytes 11 to 13 (volume) and 20 to
    // 26 (VIN).
    block[0] = 0;
    block.replace(10, 3, QByteArray(3, '\0'));
    block.replace(19, 7, QByteArray(7, '\0'));
    tcu::TcuRead read;
    read.shown = goodFields();
    read.shown.sdvSteps = read.shown.sdvSpeed = read.shown.sdvDelay = 0;
    read.shown.vin.clear();
    // The fields shown do not match the block on purpose: the track width reads 1471 while its
    // bytes are 77 77. The block can only come back unchanged if the fields are compared with what
    // was shown, not with the block's own bytes.
    EXPECT_EQ(tcu::patchBlock(block, read.shown, 5, read), block);
    // Zero steps would be refused without the read; here they pass because they are as the unit
    // gave them.
    EXPECT_EQ(tcu::firstUncodableField(read.shown, 5, read), tcu::TcuField::None);

    struct Case { const char* what; std::function<void(tcu::TcuFields&)> change; int firstByte; const char* bytes; };
    // Bluetooth off clears bit 0 of 77 and gives 76. A width of 1500 is 5 * 256 + 220, so 05 DC.
    const Case cases[] = {
        {"steps picked", [](auto& f) { f.sdvSteps = 6; }, 11, "06"},
        {"Bluetooth off", [](auto& f) { f.bluetooth = false; }, 2, "76"},
        {"track width", [](auto& f) { f.trackWidth = QStringLiteral("1500"); }, 3, "05 DC"},
        {"VIN typed", [](auto& f) { f.vin = QStringLiteral("SMP0002"); }, 20, "53 4D 50 30 30 30 32"},
        {"language", [](auto& f) { f.voiceLanguage = 4; }, 29, "04"},
    };
    for (const Case& c : cases) {
        tcu::TcuFields f = read.shown;
        c.change(f);
        const QByteArray expected = hexBytes(c.bytes);
        QByteArray changed = block;
        changed.replace(c.firstByte - 1, expected.size(), expected);
        // The whole block is compared, so a change that spills into any other byte fails the row.
        EXPECT_EQ(tcu::patchBlock(block, f, 5, read), changed) << c.what;
    }

    // A field not in the block is only an error once the user changes it.
    const QByteArray short28 = block.left(28);
    // Byte 29, the voice language, is missing, but the language is unchanged and so the byte is
    // not needed.
    EXPECT_EQ(tcu::patchBlock(short28, read.shown, 5, read), short28);
    tcu::TcuFields language = read.shown;
    language.voiceLanguage = 1;
    EXPECT_QM_ERROR(tcu::patchBlock(short28, language, 5, read), err::SubscriptOutOfRange);
}

TEST(TcuCodec, BlockTooShortForACodedFieldIsRefused) {
    const QByteArray short28 = QByteArray(28, '\0');  // 29 data bytes with the echo: no byte 29
    EXPECT_QM_ERROR(tcu::patchBlock(short28, goodFields(), 5), err::SubscriptOutOfRange);
    // The last byte coded at index 4 is 26, the end of the VIN. So 28 bytes are enough, and 25 in
    // the next check are one too few.
    EXPECT_EQ(tcu::patchBlock(short28, goodFields(), 4).size(), 28) << "CI 4 codes nothing past byte 26";
    EXPECT_QM_ERROR(tcu::patchBlock(QByteArray(25, '\0'), goodFields(), 4), err::SubscriptOutOfRange);
}

TEST(TcuCodec, BlockDecodesByLayout) {
    const QByteArray canned = HexToBytes(tcu::canned::block());
    // Drops the four bytes ahead of the data and the checksum at the end, which leaves the 00 and
    // 29 block bytes.
    const tcu::TcuShown s = tcu::decodeBlock(canned.mid(4, canned.size() - 5), 5);
    EXPECT_TRUE(s.bluetooth);
    EXPECT_EQ(s.trackWidth, 1471);
    EXPECT_EQ(s.wheelCircumference, 2000);
    EXPECT_EQ(s.wheelbase, 2890);
    EXPECT_EQ(s.driveWheels, 1);
    EXPECT_EQ(s.profile, 1);
    EXPECT_EQ(std::tuple(s.sdvSteps, s.sdvSpeed, s.sdvDelay), std::tuple(6, 40, 10));
    EXPECT_EQ(s.vin, QStringLiteral("SMP0001"));
    EXPECT_EQ(s.voiceRecognition, std::optional<bool>(true));
    EXPECT_EQ(s.voiceLanguage, 2);
    // The length byte counts the frame without two of its bytes: 4 + 30 + 1 is 35, less 2 is 33,
    // or 0x21.
    EXPECT_EQ(quint8(canned[1]), 0x21);

    // CI 3: no echo, the block begins at once; no voice recognition.
    const QByteArray noEcho = canned.mid(5, canned.size() - 6);
    const tcu::TcuShown three = tcu::decodeBlock(noEcho, 3);
    EXPECT_EQ(three.trackWidth, 1471);
    EXPECT_FALSE(three.voiceRecognition.has_value());
    // CI 5 with 29 data bytes: voice recognition is not there to show.
    EXPECT_FALSE(tcu::decodeBlock(canned.mid(4, 29), 5).voiceRecognition.has_value());
    // A missing tail only hides voice recognition, but 12 data bytes end before the VIN, and that
    // is an error.
    EXPECT_QM_ERROR(tcu::decodeBlock(canned.mid(4, 12), 5), err::InvalidCall);
}

TEST(TcuCodec, AdjustmentValuesAndTheirForms) {
    EXPECT_EQ(tcu::macText(qmtest::replyToTester(0xCA, 0xA0, hexBytes("01 02 0A 0B 0C 0D"))), QStringLiteral("01-02-0A-0B-0C-0D"));
    EXPECT_EQ(tcu::macText(qmtest::replyToTester(0xCA, 0xA2, hexBytes("01 02"))), QString());
    // The length is given because the value holds NULs, at which a plain C string would end. The
    // leading space and the trailing NULs are both dropped.
    EXPECT_EQ(tcu::adjustmentText(qmtest::replyToTester(0xCA, 0xA0, QByteArray(" TCU 1\0\0\0", 9))), QStringLiteral("TCU 1"));
    EXPECT_EQ(tcu::adjustmentText(qmtest::replyToTester(0xCA, 0xA2, QByteArray("1234"))), QString()) << "a refused value is empty";
    struct Case { const char* imei; const char* shown; };
    // Only the 15-digit value is split, into groups of 2, 6, 6 and 1. The one with 14 digits comes
    // back as it is, and so does the empty one.
    const Case imeis[] = {{"001010000000001", "00-101000-000000-1"}, {"35123456789012", "35123456789012"}, {"", ""}};
    for (const Case& c : imeis) EXPECT_EQ(tcu::imeiText(QLatin1String(c.imei)), QLatin1String(c.shown));
    EXPECT_EQ(tcu::adjustmentReceiver(tcu::kImeiId), 0xC8);
    for (quint8 id : {tcu::kPasskeyId, tcu::kMacId, tcu::kNameId, tcu::kEsnId}) EXPECT_EQ(tcu::adjustmentReceiver(id), 0xCA);
    EXPECT_EQ(tcu::emergencyText(HexToBytes(tcu::canned::emergency())), QStringLiteral("112"));
    // A full reply has 26 bytes: four ahead of the data, the 05, 20 characters and the checksum. A
    // shorter one gives an empty text instead of a cut number.
    EXPECT_EQ(tcu::emergencyText(qmtest::replyToTester(0xCA, 0xA0, hexBytes("05 31 31 32"))), QString()) << "below 25 bytes";
}

// Checks the filter that decides whether a reply may belong to a request, so that a reply to
// another read is not shown as this value.
TEST(TcuCodec, EachValueReadTakesNoReplyOfAnotherValuesShape) {
    // The unit's replies in a read, and values at the edges of their lengths.
    const QByteArray identity = HexToBytes(tcu::canned::kIdentity);
    const QByteArray block = HexToBytes(tcu::canned::block());
    const QByteArray emergency = HexToBytes(tcu::canned::emergency());
    const QByteArray mac = HexToBytes(tcu::canned::mac());
    const QByteArray name = HexToBytes(tcu::canned::name());
    const QByteArray passkey = HexToBytes(tcu::canned::passkey());
    const auto text = [](int n) { return qmtest::replyToTester(0xCA, 0xA0, QByteArray(n, 'A')); };
    const QByteArray refused = qmtest::replyToTester(0xCA, 0xA2);
    struct Case { quint8 id; QByteArray reply; bool taken; };
    // A name may have 0 to 20 characters and a passkey up to 16. The emergency reply carries 21
    // data bytes, its 05 and 20 characters, just over the limit for a name. A refusal has no value
    // to judge by, so each of the three reads takes it.
    const Case cases[] = {
        {tcu::kMacId, mac, true},       {tcu::kMacId, name, false},       {tcu::kMacId, passkey, false},
        {tcu::kMacId, identity, false}, {tcu::kMacId, block, false},      {tcu::kMacId, refused, true},
        {tcu::kNameId, name, true},     {tcu::kNameId, text(20), true},   {tcu::kNameId, text(0), true},
        {tcu::kNameId, text(21), false}, {tcu::kNameId, block, false},    {tcu::kNameId, emergency, false},
        {tcu::kNameId, refused, true},
        {tcu::kPasskeyId, passkey, true}, {tcu::kPasskeyId, text(16), true}, {tcu::kPasskeyId, text(17), false},
        {tcu::kPasskeyId, block, false},  {tcu::kPasskeyId, emergency, false}, {tcu::kPasskeyId, refused, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(couldAnswer(tcu::adjustmentRead(c.id, QString()), c.reply), c.taken)
            << "value " << int(c.id) << ": " << BytesToHex(c.reply).toStdString();
}

TEST(TcuCodec, WritesAndCannedRepliesCarryExactlyTheirBytes) {
    // The name goes out at its own length, without padding, unlike the emergency number below.
    EXPECT_EQ(tcu::cmd::kWriteName + tcu::nameBytes(QStringLiteral("TCU 1")), hexBytes("41 13 54 43 55 20 31"));
    // The three digits are filled up with 17 NULs to 20 characters. The length byte 18 is 24, the
    // 26 bytes of the frame less 2, and D3 is the XOR of all bytes before it.
    EXPECT_EQ(BytesToHex(buildSerialPacket(0x3F, 0xCA, tcu::cmd::kWriteBlock + tcu::emergencyBytes("112"), 0)),
              QStringLiteral("3F 18 CA 09 05 31 31 32") + QStringLiteral(" 00").repeated(17) + QStringLiteral(" D3"));
    EXPECT_EQ(tcu::canned::emergency(),
              QStringLiteral("CA 18 3F A0 05 31 31 32") + QStringLiteral(" 00").repeated(17) + QStringLiteral(" 7A"));
    EXPECT_EQ(HexToBytes(tcu::canned::imei()).at(0), char(0xC8));
    EXPECT_EQ(HexToBytes(tcu::canned::esn()).at(0), char(0xCA)) << "the ESN comes from the TCU";
}

TEST(TcuCodec, OnlyFieldsTheUnitTakesPassTheCheck) {
    EXPECT_EQ(tcu::firstUncodableField(goodFields(), 5), tcu::TcuField::None);
    tcu::TcuFields noVin = goodFields();
    noVin.vin.clear();
    // An empty VIN passes, while a VIN of the wrong length or with a character that is not allowed
    // is refused.
    EXPECT_EQ(tcu::firstUncodableField(noVin, 5), tcu::TcuField::None) << "asked of the light module later";

    struct Case { const char* what; std::function<void(tcu::TcuFields&)> change; int ci; tcu::TcuField bad; };
    // Sizes must fit two bytes, so 65536 is the first value too big. At index 4 even an emergency
    // number of "x" passes, because that layout does not write it.
    const Case cases[] = {
        {"empty size", [](auto& f) { f.trackWidth.clear(); }, 5, tcu::TcuField::TrackWidth},
        {"letters", [](auto& f) { f.wheelCircumference = QStringLiteral("abc"); }, 5, tcu::TcuField::WheelCircumference},
        {"negative", [](auto& f) { f.wheelbase = QStringLiteral("-1"); }, 5, tcu::TcuField::Wheelbase},
        {"too big", [](auto& f) { f.trackWidth = QStringLiteral("65536"); }, 5, tcu::TcuField::TrackWidth},
        {"no drive", [](auto& f) { f.driveWheels = -1; }, 5, tcu::TcuField::DriveWheels},
        {"no steps", [](auto& f) { f.sdvSteps = 0; }, 5, tcu::TcuField::SdvSteps},
        {"short VIN", [](auto& f) { f.vin = QStringLiteral("SMP001"); }, 5, tcu::TcuField::Vin},
        {"VIN with I", [](auto& f) { f.vin = QStringLiteral("SMPI001"); }, 5, tcu::TcuField::Vin},
        {"VIN lower case", [](auto& f) { f.vin = QStringLiteral("smp0001"); }, 5, tcu::TcuField::Vin},
        {"placeholder VIN", [](auto& f) { f.vin = QStringLiteral("No_Data"); }, 5, tcu::TcuField::Vin},
        {"non-ASCII name", [](auto& f) { f.name = QStringLiteral("T\u00DCV"); }, 5, tcu::TcuField::Name},
        {"long name", [](auto& f) { f.name = QString(21, u'A'); }, 5, tcu::TcuField::Name},
        {"emergency letter", [](auto& f) { f.emergencyNumber = QStringLiteral("11a"); }, 5, tcu::TcuField::EmergencyNumber},
        {"no emergency", [](auto& f) { f.emergencyNumber.clear(); }, 5, tcu::TcuField::EmergencyNumber},
        {"not written at CI 4", [](auto& f) { f.emergencyNumber = QStringLiteral("x"); }, 4, tcu::TcuField::None},
    };
    for (const Case& c : cases) {
        tcu::TcuFields f = goodFields();
        c.change(f);
        EXPECT_EQ(tcu::firstUncodableField(f, c.ci), c.bad) << c.what;
        // A value the unit gave is written back as it was, never checked; typed, it is.
        const tcu::TcuRead asRead{f, c.ci, std::nullopt, std::nullopt};
        EXPECT_EQ(tcu::firstUncodableField(f, c.ci, asRead), tcu::TcuField::None) << c.what;
        // Here the read showed the good value, so the row's field counts as typed by the user and
        // is checked again.
        const tcu::TcuRead before{goodFields(), c.ci, std::nullopt, std::nullopt};
        EXPECT_EQ(tcu::firstUncodableField(f, c.ci, before), c.bad) << c.what;
    }
}
