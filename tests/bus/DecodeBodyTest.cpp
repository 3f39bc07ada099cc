// Light, door, locking and climate messages.
#include "DecoderTestSupport.h"

using namespace qmtest;

namespace {
using DecodeBody = EnglishUsLocale;
}

// For 0x59, 0xF6 splits into control 2, sensor 1 and level 15, which is the invalid level. 0x5B
// has control 3 and sensor 2, which print nothing, so just Level_5 remains. The data dump follows
// the reasons without a blank. In 0x5B, bytes 1 and 3 name what is lit and bytes 2 and 4 what is
// faulty; 0xC3 in byte 4 gives two brake lamps and two bits known by number. 0x5C shows a
// brightness when byte 2 is 0 and the raw data when it is 1.
TEST_F(DecodeBody, LightsAndLamps) {
    expectRows({
        // Byte 1: control state in bits 0-1, sensor state in bits 2-3, light level in bits 4-7.
        {0x59, "01 04", "Control: Turn_lights_on Sensor_OK Level_0 Reason: RainData=\"01 04\""},
        {0x59, "F6 FF",
         "Control: Signal_invalid Sensor_Faulty Level_Signal_invalid Reason: Twilight Darkness Rain Tunnel "
         "Basement_garage Signal_InvalidData=\"F6 FF\""},
        {0x59, "5B 00", "Control: Level_5 Reason:Data=\"5B 00\""},
        {0x59, "E0 08 01", "Control: Turn_lights_off Sensor_OK Level_14 Reason: TunnelData=\"E0 08 01\""},
        // Blanks go only at the ends: the two of "  All_OK" stay.
        {0x5B, "00 00 00 00", "All_Off  All_OK"},
        {0x5B, "00 80 00 00", "All_Off Faulty: Number_Plate"},
        {0x5B, "FF 00 FF 00",
         "Park Low_Beam High_Beam Fog_Front Fog_Rear Indicator_Left Indicator_Right Byte3_Bit0 Brake Indicator_sync "
         "Tail Trailer Reverse  All_OK Indicator_Fast_Blink Trailer Hazard"},
        {0x5B, "01 00 00 C3", "Park Faulty: Brake_Right Brake_Left Byte4_Bit6 Byte4_Bit7"},
        {0x5C, "FF 00", "255 (max)"},
        {0x5C, "10 00", "16"},
        {0x5C, "10 01", "Data=\"10 01\""},
        {0x61, "", "Data=\"\""},
        {0x62, "01", "Data=\"01\""},
    });
}

// 0x6D says Stop when no movement bit in the low digit is set, even if higher bits are. In 0x72,
// 0x19 has bits 0, 3 and 4 set; bits 1 and 2 of 0x06 have no text, so that row reads as no button.
// In 0x74 the second byte gives the key number, and FF names no key.
TEST_F(DecodeBody, MirrorsLockingAndImmobiliser) {
    expectRows({
        {0x6D, "10", "Stop Fold_in"},
        {0x6D, "03", "Move_down Move_up"},
        {0x6D, "C0", "Stop Bit_6 Bit_7"},
        {0x72, "06", "No_Button_Pressed"},
        {0x72, "19", "Key_battery_low Bit3 Lock_Pressed"},
        {0x72, "E0", "Unlock_Pressed Boot_Pressed Bit7"},
        {0x74, "00 FF", "No_key_detected Vehicle_immobilised"},
        {0x74, "05 02", "Immobilisation_deactivated Valid_key_detected Key_2"},
        {0x76, "00", "No_Crash"},
        {0x76, "0A", "DB1=0x0A"},
    });
}

// In 0x7A bits 4 and 5 of byte 1 form the locking state: 0x18 gives 1 (Unlocked), 0x60 gives 2
// (Locked), 0x30 gives 3 (Secured) and 0x80 gives 0 (Unknown). The other bits stand for
// themselves, so 0x60 also reports the interior light from bit 6. 0x86 says "All Off" for a single
// zero byte; two zero bytes are shown as data.
TEST_F(DecodeBody, DoorsSunroofAndClimate) {
    expectRows({
        {0x7A, "18 00", "Open:  PgrDoorRr   Ctrl_Locking: Unlocked"},
        {0x7A, "60 00", "Open:    Ctrl_Locking: Locked Int_Lght_On"},
        {0x7A, "30 7F",
         "Open:  WndwDvr WndwPgr WndwDvrRr WndwPgrRr Sunroof Boot Bonnet   Ctrl_Locking: Secured"},
        {0x7A, "80 00", "Open:  Byte1_Bit7   Ctrl_Locking: Unknown"},
        {0x7C, "00 01", "Open"},
        {0x7C, "05 02", "Closed DB1=0x05 DB2=0x02"},
        {0x7D, "00 01", "Lock DB2=0x01"},
        {0x7D, "00 10", "Unlock DB2=0x10"},
        {0x7D, "03 00", "Lock DB1=0x03"},
        {0x83, "80 00", "On"},
        {0x83, "00 01", ""},
        {0x83, "00 00", "Off"},
        {0x86, "00 00", "Data=\"00 00\""},
        {0x86, "00", "All Off"},
        {0x86, "01", "Data=\"01\""},
        {0x87, "", ": Data=\"\""},
        {0x87, "05", ": Data=\"05\""},
    });
}

// Data one byte short fail even where the first byte alone would settle the text, as with 0x83
// "80". 0x61 and 0x87 are not listed because they accept empty data and show an empty dump.
TEST_F(DecodeBody, ShortDataFail) {
    expectFailures({{0x59, "01"}, {0x5B, "00 00 00"}, {0x5C, "FF"}, {0x6D, ""}, {0x72, ""}, {0x74, "00"},
                    {0x76, ""}, {0x7A, "00"}, {0x7C, "00"}, {0x7D, "00"}, {0x83, "80"}, {0x86, ""}});
}
