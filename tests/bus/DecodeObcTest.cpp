// On-board computer, cluster text, check-control and vehicle data messages.
#include "DecoderTestSupport.h"

using namespace qmtest;

namespace {
using DecodeObc = EnglishUsLocale;
}

// Times and dates are plain binary: 0C is 12, and 7B is 123, cut to 23. Distance has the high byte
// first, 0x3039 = 12,345. In 0x41 each set bit of byte 2 adds a request: 0E has bits 1, 2 and 3
// set, giving status, on and off.
TEST_F(DecodeObc, OnBoardComputer) {
    expectRows({
        {0x40, "01 0C 05", ": Set Time = 12:05"},
        {0x40, "01 7B 05", ": Set Time = 23:05"},  // two digits are the last two
        {0x40, "02 03 06 08", ": Set Date = 03/06/08"},
        {0x40, "07 30 39", ": Set Distance = 12,345 km"},
        {0x40, "03 12 34", ": Set Outside_Temp = 12 34"},
        {0x40, "0B", ": Set OBC_Mode_0B ="},
        {0x41, "01", "Time"},
        {0x41, "0A 91", "Average_Speed: current value request: reset: take over current speed"},
        {0x41, "16 0E", "Emergency_Disarm: status request: switch on: switch off"},
        {0x43, "10 20", "Data=\"10 20\""},
    });
}

// In 0x44 byte 1 scales the number: 35 is 35 m after 01 and 350 m after 09, while 00 clears the
// display whatever follows. In 0x57 the top two bits give the action: 00 is pressed, 01 released,
// and the rest add nothing, so 45 is button 5 released.
TEST_F(DecodeObc, ClusterAndCheckControl) {
    expectRows({
        {0x44, "09 2A", "Distance=20m"},  // the hex digits 2A read as decimal give 2
        {0x44, "01 35", "Distance=35m"},
        {0x44, "09 35", "Distance=350m"},
        {0x44, "01 05", "Distance=5m"},
        {0x44, "01 A5", "Distance=0m"},
        {0x44, "00 35", "Clear_Display"},
        {0x44, "01", ""},
        {0x44, "", ""},
        {0x51, "07", "Low_Brake_Fluid Seatbelt_not_Fastened Key_in_Ignition"},
        {0x51, "18", ""},
        {0x51, "E0", "Bit5 Bit6 Bit7"},
        {0x52, "00 00", "\"\""},
        {0x52, "00 00 48 A1 B8", "\"HÄ_\""},
        {0x53, "01 02 03", ""},
        {0x57, "C2", "BC"},
        {0x57, "01", "CHECK_pressed"},
        {0x57, "45", "Button 5_released"},
        {0x57, "81", "CHECK"},
    });
}

// The total is high byte first in steps of 100 km: 0x04D2 is 1,234, so 123,400 km. Litres go in
// tens, 2A being 42 and thus 420; the F0 before it adds nothing. 00 B4 is 180 days. In the VIN,
// the last digit of 5F is left out.
TEST_F(DecodeObc, VehicleDataAndServiceInterval) {
    // 0x55 reads at bytes 1, 3 and 7 what 0x54 reads at bytes 6, 8 and 12.
    expectRows({
        {0x54, "41 42 12 34 5F 04 D2 F0 2A 99 99 00 B4",
         "VIN AB12345; Total dist 123,400 kms [76,677 mls]; SI-L 420 litres since last service; ; SI-T 180 days "
         "since last service"},
        {0x55, "04 D2 F0 2A 99 99 00 B4",
         "Total dist 123,400 kms [76,677 mls]; SI-L 420 litres since last service; ; SI-T 180 days since last "
         "service"},
    });
}

// The long rows lack just the low byte of the days. 0x44 is not listed because it turns empty data
// into an empty text.
TEST_F(DecodeObc, ShortDataFail) {
    expectFailures({{0x40, ""}, {0x40, "01 0C"}, {0x40, "02 03 06"}, {0x40, "07 30"}, {0x41, ""}, {0x51, ""},
                    {0x52, "00"}, {0x52, ""}, {0x54, "41 42 12 34 5F 04 D2 F0 2A 99 99 00"},
                    {0x55, "04 D2 F0 2A 99 99 00"}, {0x57, ""}});
}
