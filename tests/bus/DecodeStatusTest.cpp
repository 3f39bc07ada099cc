// Device status, instrument-cluster and time-and-date messages.
#include "DecoderTestSupport.h"

using namespace qmtest;

namespace {
using DecodeStatus = EnglishUsLocale;
}

// In 0x02 the fourth value of a row changes the reading: bit 4 has a name with 0xC8 and just a
// number with 0x68. Brightness in 0x05 uses bit 7 as a sign before the amount, so 85 is -5, but
// temperatures in 0x19 are two's complement, so EC is -20. The odometer in 0x17 is low byte first:
// 40 E2 01 is 0x01E240 = 123,456. In 0x18 speed counts in steps of 2 km/h and engine speed in
// hundreds, so 32 1E is 100 km/h and 3,000 RPM.
TEST_F(DecodeStatus, Texts) {
    expectRows({
        {0x02, "01", "after Reset"},
        {0x02, "10", "Assist_ready_after_Reset", 0xC8},
        {0x02, "10", "Bit4", 0x68},
        {0x02, "", ""},
        {0x02, "8E", "Bit1 Bit2 Bit3 Bit7"},
        {0x05, "01 02", "Data=\"01 02\""},
        {0x05, "01 02 00", "Brightness =0, Data=\"01 02 00\""},
        {0x05, "01 02 85", "Brightness = -5, Data=\"01 02 85\""},
        {0x05, "01 02 05 FF", "Brightness = +5, Data=\"01 02 05 FF\""},
        {0x06, "", "Data=\"\""},
        {0x07, "12 34", "Data=\"12 34\""},
        {0x11, "00", "Off"},
        {0x11, "03", "Pos1_Acc Pos2_On"},
        {0x11, "04", "Pos3_Start"},
        // Adjacent pieces are two blanks apart; a high nibble of 0x30 names no gear.
        {0x13, "03 30 00", "Handbrake_On  Oil_Pressure_Low"},
        {0x13, "00 81 40", "Motor_Running  Gear_D  Temp_F"},
        {0x13, "30 B2 0F", "Trans_Emergency_Program  Trans_not_in_P  Vehicle_Driving  Gear_P  Alarm_Siren_On  "
                           "Immobiliser_On  Aux_Heat_On  Aux_Vent_On"},
        {0x14, "01 02", ""},
        {0x16, "FF", ""},
        {0x15, "1B 40 00 00",
         "Ntwk=0x10 Lang=11 Clock=24h OutTemp=°C AvgSpd=km/h Limit=km Dist=mls ArrTime=24h Consump=l/100_km "
         "Motor=Petrol"},
        {0x15, "22 B3 02 01",
         "Ntwk=E52 Lang=US_English Clock=12h OutTemp=°F AvgSpd=mph Limit=mls Dist=km ArrTime=12h Consump=0x02 "
         "Motor=Diesel"},
        {0x15, "F8 00 0F 00",
         "Ntwk=E46 Lang=AUS/Golf/ZA=UK_English Clock=24h OutTemp=°C AvgSpd=km/h Limit=km Dist=km ArrTime=24h "
         "Consump=km/l Motor=Petrol"},
        {0x17, "40 E2 01", "123,456 kms  [76,712 mls]"},
        {0x17, "40 E2 01 FF", "123,456 kms  [76,712 mls]"},
        {0x18, "32 1E", "Speed 100 km/h  [62 mph], 3,000 RPM"},
        {0x19, "EC 5A", "Outside -20°C [-4°F], Coolant 90°C [194°F]"},
        {0x19, "EC 5A 02", "Outside -20°C [-4°F], Coolant 92°C [198°F]"},
        // One byte has no coolant reading; more than three add bytes 2 and 3 as three do.
        {0x19, "EC", "Outside -20°C [-4°F]"},
        {0x19, "EC 5A 02 07", "Outside -20°C [-4°F], Coolant 92°C [198°F]"},
    });
}

// After the flags come hour, minute, day, weekday, month and two year bytes, their hex digits read
// as decimal, so 14 05 is 14:05. Bit 7 adds the local-time text and the weekday, bit 6 adds UTC,
// and C0 shows both. Weekday 02 is Tuesday.
TEST_F(DecodeStatus, TimeAndDate) {
    expectRows({
        {0x1F, "80 14 05 03 02 06 20 08", "Local_Winter_time  14:05Tuesday   03 June 2008"},
        {0x1F, "82 14 05 03 02 06 20 08", "Local_Summer_time  14:05Tuesday   03 June 2008"},
        {0x1F, "00 14 05 03 02 06 20 08", "14:05 03 June 2008"},
        {0x1F, "C0 14 05 03 02 06 20 08", "UTCLocal_Winter_time  14:05Tuesday   03 June 2008"},
        // Without bit 7 the weekday byte is not read, nor the summer-time bit.
        {0x1F, "42 23 59 31 00 12 19 99", "UTC  23:59 31 December 1999"},
        // The text form: hour, minute, day, month and year as ASCII digits.
        {0x1F, "00 31 34 30 35 2E 2E 30 33 30 36 32 30 30 38", "14:05  03 June 2008"},
    });
}

// The third value of a row is the expected error number. Digits, hours or dates that cannot exist
// give 13, a weekday out of range gives 5. Weekday 8 fails here because bit 7 is set; with the
// flag clear that byte is not read. In the last row the year ends in 41, the letter A, which is no
// digit.
TEST_F(DecodeStatus, ShortOrInvalidDataFail) {
    expectFailures({
        {0x11, ""},
        {0x13, "00 00"},
        {0x15, "00 00 00"},
        {0x17, "40 E2"},
        {0x18, "32"},
        {0x19, ""},
        {0x1F, "80 14 05 03 02 06 20"},
        {0x1F, "00 14 05 03 02 13 20 08", 13},  // month 13
        {0x1F, "00 14 05 30 02 02 20 08", 13},  // 30 February
        {0x1F, "00 1A 05 03 02 06 20 08", 13},  // not a BCD digit
        {0x1F, "00 24 00 03 02 06 20 08", 13},  // hour 24
        {0x1F, "80 14 05 03 08 06 20 08", 5},   // weekday 8
        {0x1F, "00 31 34 30 35 2E 2E 30 33 30 36 32 30 30 41", 13},
    });
}

// These helpers are called directly, since a decoded line would hide the exact value and the time
// specification.
TEST(DecodeStatusHelpers, SignedByteAndTimeDate) {
    using namespace qm::decoder;
    EXPECT_EQ(toSignedByte(0x7F), 127);
    // From 0x80 up 256 is taken off: 128 - 256 = -128, and 255 - 256 = -1.
    EXPECT_EQ(toSignedByte(0x80), -128);
    EXPECT_EQ(toSignedByte(0xFF), -1);
    EXPECT_EQ(toSignedByte(0x00), 0);
    const QByteArray data = qm::HexToBytes(u"80 14 05 03 02 06 20 08");
    // The clock reading is stored as UTC without conversion, even though flag 80 marks it as
    // local. QDateTime compares moments in time, so the expected value must be UTC as well.
    EXPECT_EQ(decodeTimeDate(data, 0x1F), QDateTime(QDate(2008, 6, 3), QTime(14, 5), Qt::UTC));
    // A message type other than 0x1F yields an invalid date and raises no error, so a caller has
    // to check isValid().
    EXPECT_FALSE(decodeTimeDate(data, 0x1E).isValid());
}
