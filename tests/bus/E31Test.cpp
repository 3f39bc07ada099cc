// The E31 dialect: its names, its data texts (untrimmed) and the decoded line while E31Mode is on.
#include "bus/E31.h"
#include "support/Frames.h"

#include "bus/Decoder.h"
#include "bus/DeviceNames.h"
#include "bus/Frame.h"
#include "frame/core/ByteText.h"
#include "support/ProgramStateGuard.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace qm;

namespace {

using E31Test = qmtest::EnglishUsLocale;

}  // namespace

// Short and long names fall back separately: an unknown address such as 0xBF gives "0xBF" and
// "Adr_0xBF", while 0x00 has a long name but still shows its number as the short one.
TEST(E31Names, Devices) {
    struct Case { quint8 address; const char* shortName; const char* longName; };
    const Case cases[] = {
        {0x00, "0x00", "Body module"},
        {0x01, "MID", "Multi-Information Display"},
        {0x02, "EKM", "Body Electronis Module"},
        {0x09, "ZKE", "Central Body Electronics"},
        {0x3F, "DIA", "Diagnostics"},
        {0xFF, "GLO", "Global"},
        {0xBF, "0xBF", "Adr_0xBF"},
        {0x80, "0x80", "Adr_0x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getE31DeviceName(c.address, true), c.shortName);
        EXPECT_EQ(getE31DeviceName(c.address, false), c.longName);
    }
}

// The same command byte has different names depending on direction. Frames from 0x3F use the
// request names, frames to 0x3F the reply names, and other frames a third set: 0x82 is "Date" when
// sent to 0xFF but "Cmd_0x82" when sent to the tester. The sender is looked at first, as the 0x3F
// to 0x3F row shows.
TEST(E31Names, MessagesByDirection) {
    struct Case { quint8 sender, receiver, command; const char* name; };
    const Case cases[] = {
        {0x3F, 0x80, 0x00, "Read identity"},
        {0x3F, 0x80, 0x50, "Program stepmotor address"},
        {0x3F, 0x80, 0x69, "Cmd_0x69"},
        {0x3F, 0x80, 0x9D, "Cmd_0x9D"},
        {0x3F, 0x80, 0x9F, "Terminate diagnostic mode"},
        {0x3F, 0x80, 0xA0, "Cmd_0xA0"},  // the tester sends requests only
        {0x80, 0x3F, 0x82, "Cmd_0x82"},
        {0x80, 0x3F, 0x02, "Device status ready"},
        {0x80, 0x3F, 0xB2, "Diagnostic command not supported / Wrong command"},
        {0x80, 0xFF, 0x82, "Date"},
        {0x80, 0xFF, 0xBD, "Country Coding Region & Language"},
        {0x80, 0xFF, 0x00, "Cmd_0x00"},
        {0x3F, 0x3F, 0x00, "Read identity"},
    };
    for (const Case& c : cases) EXPECT_EQ(getE31MessageName(c.sender, c.receiver, c.command), c.name);
}

// Several values arrive low byte first with decimal digits in the nibbles: for 0x92, 23 01 reads
// as 0123 and gives 12.3. For 0x90 the bytes are plain binary, the first in tenths and the second
// in tens, so 2C 01 is 4.4 + 10 = 14.4. For 0xA2 the top bit of the second byte is the sign,
// making 05 81 into -105.
TEST_F(E31Test, DataTexts) {
    // Dates split the century between 50 and 51, giving 2050 and 1951, and an optional fourth byte
    // adds the weekday, with 5 as Fri and 7 as Sun. Times carry the minutes first, and the top two
    // bits of the hour byte hold the memo flags: D2 without C0 leaves hour 12.
    struct Case { quint8 command; const char* data; QString text; };
    // For 0xC8 the first byte picks the text, with "Check Control" for unknown ones, and the rest
    // is shown as hex. The temperature after 4C is a magnitude with a sign bit, not two's
    // complement: 96 is 0x80 plus 0x16, hence -22. Each ignition part brings its own leading
    // space, which has to survive because these texts are not trimmed.
    const Case cases[] = {
        {0x02, "12", ""},
        {0x87, "", ""},
        {0x81, "01 02", "Data=\"01 02\""},
        {0x82, "24 12 99", "24/12/1999"},
        {0x82, "01 02 50", "01/02/2050"},
        {0x82, "01 02 51 05", "01/02/1951, Fri"},
        {0x82, "01 02 03 07", "01/02/2003, Sun"},
        {0x83, "30 12", "Time 12:30 Memo_Off"},
        {0x83, "30 D2", "Memo_Set12:30 Memo_On"},
        {0x83, "05 01", "Time 01:05 Memo_Off"},
        {0x83, "FF FF", "--:--"},
        {0x90, "2C 01", "14.4 kmph"},
        {0x90, "FF FF", "2575.5 kmph"},  // no digit grouping
        {0x92, "23 01", "12.3 l/100km"},
        {0x93, "FF 80", "--.- l/100km"},
        {0x92, "FF 7F", "--.- l/100km"},
        {0x92, "99 85", "59.9 l/100km"},
        {0x96, "50 04", "450 km"},
        {0x96, "FF FF", "--- km"},
        {0x96, "50 24", "850 km"},
        {0x9C, "20 01", "120 kmph"},
        {0x9C, "00 00", "Off"},
        {0x9C, "20", "Off"},
        {0xA2, "05 81", "-105 km"},
        {0xA2, "05 01", "105 km"},
        {0xA2, "FF FF", "--- km"},
        {0xBC, "02", "Cons=MPG, Data=\"02\""},
        {0xBC, "01", "Cons=l/100km, Data=\"01\""},
        {0xC0, "40 0D", "[       ] OIL-SERVICE INSPECTION Timed_Inspection, Data=\"40 0D\""},
        {0xC0, "00 00", "[       ], Data=\"00 00\""},
        {0xC8, "02", "LOW BRAKE FLUID   DB2...DBn=\"\""},
        {0xC8, "C1", "Check Control   DB2...DBn=\"\""},
        {0xC8, "07", "Check Control   DB2...DBn=\"\""},
        {0xC8, "C0 01 02", "SEE OWNERS MANUAL   DB2...DBn=\"01 02\""},
        {0xC8, "53", "Luftdruck hinten li   DB2...DBn=\"\""},
        {0xC8, "1C", QStringLiteral(u"Überrollschutz defekt   DB2...DBn=\"\"")},
        {0xC8, "63", QStringLiteral(u"Ölstand Lenkung   DB2...DBn=\"\"")},
        {0xC8, "4C 96", QStringLiteral(u"EXT.TEMP. -22°C   DB2...DBn=\"96\"")},
        {0xC8, "4C 05 00", QStringLiteral(u"EXT.TEMP. +5°C   DB2...DBn=\"05 00\"")},
        {0xE0, "20 41 42 20", "\"AB\", Data=\"20 41 42 20\""},
        {0xF8, "03 04", " Pos1_Acc Pos2_On CODE"},
        {0xF8, "00 00", " Off"},
        {0xF8, "04 08", " Pos3_Start Blinking"},
        {0x99, "", "Data=\"\""},
        {0x99, "12 34", "Data=\"12 34\""},
    };
    for (const Case& c : cases) {
        // The same untrimmed text directly and through the decoder's entry.
        EXPECT_EQ(decodeE31MessageData(0x80, 0xFF, c.command, qmtest::hexBytes(c.data)), c.text)
            << int(c.command) << " " << c.data;
        // The e31 option alone must route decodeMessageData to the E31 texts; both entries are
        // compared with the same expected string so that they cannot drift apart.
        BusOptions e31;
        e31.e31 = true;
        EXPECT_EQ(decodeMessageData(0x80, 0xFF, c.command, qmtest::hexBytes(c.data), e31), c.text);
    }
}

// Errors raised while decoding do not reach the caller; they become a text that quotes the data in
// hex, so one malformed frame cannot stop the display of a message.
TEST_F(E31Test, FailuresBecomeTheErrorText) {
    struct Case { quint8 command; const char* data; const char* text; };
    // Three kinds of failure occur: a byte that is needed but absent, a nibble above 9 where
    // decimal digits are expected, as in 5A, and a weekday outside 1 to 7. Short data is not an
    // error for every command: 0x9C with the single byte 20 gives "Off" in the table above.
    const Case cases[] = {
        {0x83, "30", "Error decoding data: \"30\" Error = Subscript out of range"},
        {0x82, "01 02 5A", "Error decoding data: \"01 02 5A\" Error = Type mismatch"},  // year not decimal
        {0x82, "01 02 03 08", "Error decoding data: \"01 02 03 08\" Error = Invalid procedure call or argument"},
        {0x82, "01 02 03 00", "Error decoding data: \"01 02 03 00\" Error = Invalid procedure call or argument"},
        {0x96, "1A 01", "Error decoding data: \"1A 01\" Error = Type mismatch"},
        {0xC8, "4C", "Error decoding data: \"4C\" Error = Subscript out of range"},
        {0xC8, "", "Error decoding data: \"\" Error = Subscript out of range"},
        {0xF8, "01", "Error decoding data: \"01\" Error = Subscript out of range"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeE31MessageData(0x80, 0xFF, c.command, qmtest::hexBytes(c.data)), c.text);
}

// Replies to the tester skip the decoding by command, because there the command byte has its
// diagnostic meaning. The bytes 2C 01, a speed elsewhere, appear as hex and as characters, with
// the unprintable 01 shown as a space.
TEST_F(E31Test, FramesToTheTesterShowHexAndText) {
    EXPECT_EQ(decodeE31MessageData(0x80, 0x3F, 0xA0, qmtest::hexBytes("41")), "Data=\"41\"    [A]");
    EXPECT_EQ(decodeE31MessageData(0x80, 0x3F, 0x90, qmtest::hexBytes("2C 01")), "Data=\"2C 01\"    [, ]");
    EXPECT_EQ(decodeE31MessageData(0x80, 0x3F, 0xA0, {}), "Data=\"\"    []");
    // A request of the tester is decoded by its command like any other frame.
    EXPECT_EQ(decodeE31MessageData(0x3F, 0x80, 0x90, qmtest::hexBytes("2C 01")), "14.4 kmph");
}

TEST_F(E31Test, DecodedLineInE31Mode) {
    BusOptions e31;
    e31.e31 = true;
    struct Case { QByteArray frame; QString line; };
    // Short names are padded to four characters to keep the columns aligned. A frame without data
    // ends after the message name, but data that decodes to an empty text still leaves the comma
    // and space, as for command 02. In the last row the length byte 05 equals the whole frame
    // size, which marks the D-Bus form; its single address is the receiver because 0B is a
    // request.
    const Case cases[] = {
        {qmtest::hexBytes("80 05 FF 90 2C 01 C7"), "! 0x80 --> GLO : Vehicle Speed, 14.4 kmph"},
        {qmtest::hexBytes("80 05 FF C8 4C 96 68"),
         QStringLiteral(u"! 0x80 --> GLO : Check Control Display, EXT.TEMP. -22°C   DB2...DBn=\"96\"")},
        {qmtest::frameOf("80 05 FF F8 03 04"), "! 0x80 --> GLO : Ignition status,  Pos1_Acc Pos2_On CODE"},
        {qmtest::frameOf("3F 04 09 0B 05"), "! DIA  --> ZKE : Read IO status, Data=\"05\""},
        {qmtest::frameOf("09 04 3F A0 41"), "! ZKE  --> DIA : Diagnostic command acknowledged, Data=\"41\"    [A]"},
        {qmtest::frameOf("09 03 3F B2"), "! ZKE  --> DIA : Diagnostic command not supported / Wrong command"},
        {qmtest::frameOf("00 04 BF 02 20"), "! 0x00 --> 0xBF: Date request, "},
        {qmtest::frameOf("09 05 0B 05"), "! DIA  --> ZKE : Read IO status, Data=\"05\""},  // D-Bus request
    };
    for (const Case& c : cases) EXPECT_EQ(describeMessage(c.frame, e31), c.line) << BytesToHex(c.frame).toStdString();
}
