// Device identity: the three reply forms, the text styles and the navigation generation.
#include "bus/Identity.h"

#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace qm;

namespace {

// An I/K reply from `device` to the tester with the data bytes and a checksum.
QByteArray ikReply(quint8 device, const QByteArray& data) {
    QByteArray frame;
    // The length byte counts what follows it: 0x3F, 0xA0, the data and the checksum. 31 data bytes
    // give 34, the 0x22 of the canned reply below.
    frame.append(char(device)).append(char(data.size() + 3)).append(char(0x3F)).append(char(0xA0)).append(data);
    // The checksum covers the frame as it stands here, so it must be appended last.
    frame.append(char(calcXorChecksum(frame)));
    return frame;
}

// The same reply in D-Bus form.
QByteArray dbusReply(quint8 device, quint8 status, const QByteArray& data) {
    QByteArray frame;
    // Here the length counts the whole frame, with the address and the length byte itself: 31 data
    // bytes give 35, one more than in the I/K form.
    frame.append(char(device)).append(char(data.size() + 4)).append(char(status)).append(data);
    frame.append(char(calcXorChecksum(frame)));
    return frame;
}

// 31 data bytes of an ASCII identity: part number 6920182, HW 10, CI 08, DI 06, BI 14, week 31, year 03,
// supplier "0108788.10", SW 00.
const QByteArray kAsciiData = QByteArrayLiteral("69201821008061431030108788.1000");

// Month names in English (United States).
class IdentityTest : public ::testing::Test {
protected:
    // Dates are formatted with month names, so the expected texts hold only under a fixed default
    // locale, not the machine's own.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(saved_); }

private:
    // Constructed with the fixture, before SetUp changes the default, so it holds the locale that
    // TearDown puts back.
    QLocale saved_;
};

}  // namespace

TEST_F(IdentityTest, CannedAsciiReply) {
    // 36 bytes in all: four of header, the 31 of kAsciiData and the checksum.
    const QByteArray reply = HexToBytes(
        u"3B 22 3F A0 36 39 32 30 31 38 32 31 30 30 38 30 36 31 34 33 31 30 33 30 31 30 38 37 38 38 2E 31 30 30 30 AA");
    const DeviceIdentity id = DecodeIdentity(reply);
    EXPECT_EQ(id.Address, 0x3B);
    EXPECT_EQ(id.ShortName, "GT  ");
    EXPECT_EQ(id.LongName, "Graphics driver");
    EXPECT_EQ(id.PartNumber, "6920182");
    EXPECT_EQ(id.HW, "10");
    EXPECT_EQ(id.CI, "08");
    EXPECT_EQ(id.DI, "06");
    EXPECT_EQ(id.BI, "14");
    EXPECT_EQ(id.Week, "31");
    EXPECT_EQ(id.Year, "03");
    EXPECT_EQ(id.Supplier, "0108788.10");
    EXPECT_EQ(id.SW, "00");
    EXPECT_TRUE(id.CN.isEmpty());
    EXPECT_TRUE(id.MI.isEmpty());
    // The raw data leave out the header and the checksum.
    EXPECT_EQ(id.RawData, kAsciiData);
    EXPECT_EQ(NavType(id, int(reply.size())), 2);

    // The month is worked out from week and year: week 31 of 2003 begins in late July. The part
    // number is grouped from the right, 6920182 to 6 920 182.
    EXPECT_EQ(formatIdentity(id, 0), "6 920 182,  HW10,  SW00,  CI08,  July 2003");
    EXPECT_EQ(formatIdentity(id, 1), "6 920 182,  HW10,  SW00,  CI08,  DI06,  BI14,  July 2003");
    EXPECT_EQ(formatIdentity(id, 2), "VDO,  6 920 182,  HW10,  SW00,  CI08\r\nJuly 2003");
    // A style outside 0 to 2 gives this fixed text and raises nothing.
    EXPECT_EQ(formatIdentity(id, 3), "Cannot_determine_FormatID_style");
}

TEST_F(IdentityTest, DBusFormGivesTheSameIdentity) {
    const DeviceIdentity ik = DecodeIdentity(ikReply(0x3B, kAsciiData));
    // The whole records are compared, so the address must also come out as 0x3B when the status
    // byte is 0xA0.
    EXPECT_EQ(DecodeIdentity(dbusReply(0x3B, 0xA0, kAsciiData)), ik);
    // A D-Bus request (command below 0xA0) stands for the tester.
    EXPECT_EQ(DecodeIdentity(dbusReply(0x3B, 0x00, kAsciiData)).Address, 0x3F);
}

TEST_F(IdentityTest, BinaryPartNumbers) {
    // The last three bytes are taken over as hex digits, letters included. The first byte gives
    // one leading digit: 06 gives 6, while C6 and C8 both give 8.
    struct Case { const char* firstBytes; const char* partNumber; };
    for (const Case& c : {Case{"C6 91 20 04", "8912004"}, Case{"C8 91 20 04", "8912004"},
                          Case{"06 91 20 04", "6912004"}, Case{"C6 AB 20 04", "8AB2004"}}) {
        const QByteArray data = HexToBytes(QString::fromLatin1(c.firstBytes) + " 2A 0B 0C 0D 23 99 08 15");
        EXPECT_EQ(DecodeIdentity(ikReply(0x68, data)).PartNumber, c.partNumber) << c.firstBytes;
    }
}

TEST_F(IdentityTest, BinaryFieldsAndOptionalIndices) {
    // After the four part number bytes come HW, CI, DI, BI, week, year, supplier and SW, one byte
    // each. They are shown as two hex digits, so the year byte 0x99 reads as 99.
    const QByteArray data12 = HexToBytes(u"06 91 20 04 2A 0B 0C 0D 23 99 08 15");
    const DeviceIdentity id = DecodeIdentity(ikReply(0x68, data12));
    EXPECT_EQ(id.HW, "2A");
    EXPECT_EQ(id.CI, "0B");
    EXPECT_EQ(id.DI, "0C");
    EXPECT_EQ(id.BI, "0D");
    EXPECT_EQ(id.Week, "23");
    EXPECT_EQ(id.Year, "99");
    EXPECT_EQ(id.Supplier, "08");
    EXPECT_EQ(id.SW, "15");
    EXPECT_TRUE(id.CN.isEmpty());
    EXPECT_TRUE(id.MI.isEmpty());
    // The week byte's hex digits read as decimal: week 23 of 1999 falls in June.
    EXPECT_EQ(formatIdentity(id, 2), "Bosch,  6 912 004,  HW2A,  SW15,  CI0B\r\nJune 1999");

    // Two more bytes, 14 in all, fill CN and MI, which stay empty with 12.
    const DeviceIdentity id14 = DecodeIdentity(ikReply(0x68, data12 + HexToBytes(u"7E 7F")));
    EXPECT_EQ(id14.CN, "7E");
    EXPECT_EQ(id14.MI, "7F");
}

TEST_F(IdentityTest, EngineUnitsCarryExtrasInsteadOfCnAndMi) {
    // The explicit length 7 is needed because the literal holds zero bytes, at which the
    // constructor would otherwise stop: 31 + 2 + 7 = 40.
    const QByteArray data = kAsciiData + QByteArrayLiteral("AB") + QByteArray("CD\0E\0FG", 7);  // 40 bytes
    ASSERT_EQ(data.size(), 40);

    const DeviceIdentity engine = DecodeIdentity(ikReply(0x12, data));
    EXPECT_EQ(engine.Extra1, "AB");
    // The seven bytes after the first extra lose their two zeros.
    EXPECT_EQ(engine.Extra2, "CDEFG");
    EXPECT_TRUE(engine.CN.isEmpty());
    EXPECT_TRUE(engine.MI.isEmpty());

    // The same 40 bytes from another address fill CN and MI instead, so the address decides and
    // not the length.
    const DeviceIdentity other = DecodeIdentity(ikReply(0x80, data));
    EXPECT_EQ(other.CN, "AB");
    EXPECT_EQ(other.MI, "CD");
    EXPECT_TRUE(other.Extra1.isEmpty());
    EXPECT_TRUE(other.Extra2.isEmpty());
}

TEST_F(IdentityTest, ShortIdentityAndOtherLengths) {
    // Seven data bytes are taken as a short text, with the zero byte dropped. There is no part
    // number, and without one the formatted identity is "--".
    const DeviceIdentity shortId = DecodeIdentity(ikReply(0xC8, QByteArray("TEL\0V12", 7)));
    EXPECT_TRUE(shortId.PartNumber.isEmpty());
    EXPECT_EQ(shortId.ShortIdText, "TELV12");
    EXPECT_EQ(formatIdentity(shortId, 0), "--");

    // A length that fits no known form: only the address, the names and the raw data are filled
    // in.
    const QByteArray twenty(20, '7');
    const DeviceIdentity odd = DecodeIdentity(ikReply(0xC8, twenty));
    DeviceIdentity expected;
    // Start from the cleared record, whose fields are not all empty (HW is "0 "), so that the
    // comparison also covers each field that must stay untouched.
    clearIdentity(expected);
    expected.Address = 0xC8;
    expected.ShortName = "TEL ";
    expected.LongName = "Telephone";
    expected.RawData = twenty;
    EXPECT_EQ(odd, expected);
}

TEST_F(IdentityTest, YibPartNumberFromTheFirstFourBytes) {
    // The data keep their 31 bytes, as only the first four are replaced. 0x0A is written in
    // decimal, hence "YIB 10".
    const QByteArray data = HexToBytes(u"DB 00 00 0A") + kAsciiData.mid(4);
    EXPECT_EQ(DecodeIdentity(ikReply(0x3B, data)).PartNumber, "YIB 10");
}

TEST_F(IdentityTest, EmptyReplyGivesTheClearedRecord) {
    // An empty reply raises nothing, unlike the one- and two-byte replies of the next test.
    const DeviceIdentity id = DecodeIdentity({});
    EXPECT_TRUE(id.PartNumber.isEmpty());
    EXPECT_EQ(id.HW, "0 ");
    EXPECT_EQ(id.CI, "0 ");
    EXPECT_EQ(id.Week, "0");
    EXPECT_EQ(id.Year, "0");
    EXPECT_EQ(formatIdentity(id, 1), "--");
}

TEST_F(IdentityTest, TooShortReplyRaises9WithTheReply) {
    for (const char* hex : {"80", "80 05"}) {
        const auto e = qmtest::raisedBy([&] { DecodeIdentity(HexToBytes(QString::fromLatin1(hex))); });
        ASSERT_TRUE(e.has_value()) << hex;
        EXPECT_EQ(e->number(), err::SubscriptOutOfRange);
        // The reply follows the message as hex text after a tab.
        EXPECT_EQ(e->description(), QStringLiteral("Subscript out of range\t") + hex);
        EXPECT_TRUE(e->source().startsWith("DecodeIdentity.")) << e->source().toStdString();
    }
}

TEST_F(IdentityTest, PartNumberFormatKeepsEveryDigit) {
    DeviceIdentity id = DecodeIdentity(ikReply(0x3B, kAsciiData));
    // Formatting works on the text and not on a number, or the leading zero would be lost. A part
    // number that is not all digits stays as it is.
    id.PartNumber = "0412427";
    EXPECT_TRUE(formatIdentity(id, 0).startsWith("0 412 427,  HW10"));
    id.PartNumber = "YIB 10";
    EXPECT_TRUE(formatIdentity(id, 0).startsWith("YIB 10,  HW10"));
}

TEST(CodingIndexNumberTest, LeadingDecimalDigitsOfTheIndex) {
    // Reading stops at the first character that is not a decimal digit, so "1E" is 1 and not the
    // start of an exponent. Without a leading digit the result is 0.
    const std::pair<const char*, int> cases[] = {{"16", 16}, {"5C", 5}, {"1A", 1}, {"1E", 1}, {"09", 9},
                                                 {"A0", 0}, {"", 0},   {"--", 0}};
    for (const auto& [ci, number] : cases) {
        DeviceIdentity id;
        id.CI = QString::fromLatin1(ci);
        EXPECT_EQ(codingIndexNumber(id), number) << ci;
    }
}

TEST(NavTypeTest, PartNumberListsThenCodingIndex) {
    struct Case { const char* partNumber; const char* ci; int type; };
    // A listed part number wins over the index: 6920182 is 2 even at CI 02, and 8378168 is 0 even
    // at CI 08. For the unlisted 1234567 the index decides: 06 and 08 give 2, 04 and 05 give 1,
    // while 02 and 0A (read as 0) give 0.
    const Case cases[] = {
        {"6920182", "02", 2},   {"0412427", "00", 2},   {"6908529", "08", 1}, {"YIB 500040", "08", 1},
        {"8378168", "08", 0},   {"1234567", "08", 2},   {"1234567", "06", 2}, {"1234567", "05", 1},
        {"1234567", "04", 1},   {"1234567", "02", 0},   {"1234567", "0A", 0},
        {"", "0 ", 0},  // no identity is no navigation generation
        {"", "08", 2},
    };
    for (const Case& c : cases) {
        DeviceIdentity id;
        id.PartNumber = QString::fromLatin1(c.partNumber);
        id.CI = QString::fromLatin1(c.ci);
        EXPECT_EQ(NavType(id, 40), c.type) << c.partNumber << " CI " << c.ci;
    }
    DeviceIdentity cleared;
    // clearIdentity returns the record it cleared, here passed on without a reply length.
    EXPECT_EQ(NavType(clearIdentity(cleared)), 0);
}
