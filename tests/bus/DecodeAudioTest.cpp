// Audio and CD-changer messages.
#include "DecoderTestSupport.h"

using namespace qmtest;

namespace {
using DecodeAudio = EnglishUsLocale;
}

// In 0x32 the high digit is the number of steps and bit 0 the direction: 0x30 is three steps down.
// In 0x36 the top three bits choose the control, bit 4 the side or sign and the low digit the
// amount, so 0x63 is bass +3 and 0x73 bass -3. An unknown source shows the whole byte in decimal
// (0xA5 is 165). An unknown control gives an error text as the normal result; nothing is raised.
TEST_F(DecodeAudio, VolumeAndAudioSettings) {
    expectRows({
        {0x32, "11", "Increase 1 step"},
        {0x32, "30", "Decrease 3 steps"},
        {0x32, "01", "Increase 0 steps"},
        {0x36, "40", "Balance = Center_0"},
        {0x36, "53", "Balance = Right_3"},
        {0x36, "43", "Balance = Left_3"},
        {0x36, "73", "Bass = -3"},
        {0x36, "60", "Bass = 0"},
        {0x36, "63", "Bass = +3"},
        {0x36, "80", "Fader = Center0"},
        {0x36, "92", "Fader = Rear 2"},
        {0x36, "82", "Fader = Front 2"},
        {0x36, "A1", "Source = Tuner/Tape"},
        {0x36, "B2", "Source = Nav"},
        {0x36, "AF", "Source = Off"},
        {0x36, "A5", "Source = 165"},
        {0x36, "D1", "Treble = -1"},
        {0x36, "C2", "Treble = +2"},
        {0x36, "C0", "Treble = 0"},
        {0x36, "E7", "DSP_Function 7"},
        {0x36, "3F", "DSP_Function 15"},
        {0x36, "15", "Error - audio control function unknown. Please advise author."},
        {0x36, "F0", "Error - audio control function unknown. Please advise author."},
        {0x37, "12 34", ""},
    });
}

// For 0x38 an unknown second byte leaves out just the word it would have chosen, as in "Fast_" or
// "_Track". In 0x39 byte 2 holds the request in its low digit and flags above it, byte 3 the
// errors and byte 4 the discs: 0x05 has bits 0 and 2 set, hence P1,P3. Disc bits 6 and 7 name no
// disc, so 0xC0 leaves the list blank, while 0x00 reads None. CD and track show their hex digits
// unconverted.
TEST_F(DecodeAudio, CdChanger) {
    expectRows({
        {0x38, "00", "Status_Request"},
        {0x38, "03", "Play"},
        {0x38, "04 00", "Fast_Forward"},
        {0x38, "04 02", "Fast_"},
        {0x38, "05 01", "Previous_Track"},
        {0x38, "0A 00", "Next_Track"},
        {0x38, "05 07", "_Track"},
        {0x38, "06 01", "Scan_On"},
        {0x38, "08 00", "Random_Off"},
        {0x38, "08 05", "Random"},
        {0x38, "07 0A", "Mode7_Function_0A"},
        {0x39, "02 09 00 05 00 01 12", "Play  Request=Play  CD=1  Track=12  CDs_Loaded=P1,P3"},
        {0x39, "02 90 00 05 00 01 12", "Play  Flags=Scan,ID_data_available  CD=1  Track=12  CDs_Loaded=P1,P3"},
        {0x39, "02 00 0A 05 00 01 12", "Play  CD=1  Track=12  CDs_Loaded=P1,P3  Errors=HIGH_TEMP,NO_DISC"},
        {0x39, "02 00 00 C0 00 01 12", "Play  CD=1  Track=12  CDs_Loaded="},
        {0x39, "0A 00 00 00 00 0A 00", "No_Magazine  CD=A  Track=0  CDs_Loaded=None"},
        {0x39, "0B 62 F5 3F 00 06 99",
         "Mode11_Function_62  Request=Pause  Flags=Random,Bit6  CD=6  Track=99  CDs_Loaded=P1,P2,P3,P4,P5,P6  "
         "Errors=Bit0,Bit2,NO_DISCS,Bit5,Bit6,Bit7"},
    });
}

// Byte 1 is the mode and the texts follow in runs of eight. With 17 bytes, (17 - 1) / 8 gives two
// presets.
TEST_F(DecodeAudio, SoundPresets) {
    expectRows({
        {0x3C, "01 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50",
         "Mode_0x01  Preset_1=\"ABCDEFGH\"  Preset_2=\"IJKLMNOP\""},
        // 13 bytes give two presets (1.5 rounds to 2); the second holds what remains.
        {0x3C, "01 41 42 43 44 45 46 47 48 49 4A 4B 4C", "Mode_0x01  Preset_1=\"ABCDEFGH\"  Preset_2=\"IJKL\""},
        // 5 bytes give none (0.5 rounds to 0).
        {0x3C, "02 41 42 43 44", "Mode_0x02"},
        {0x3C, "0F", "Mode_0x0F"},
    });
}

// How much data is needed can depend on the first byte: 0x38 takes "00" alone, but 04 and 07 need
// a second byte. 0x39 reads the track from byte 7, so six bytes fail.
TEST_F(DecodeAudio, ShortDataFail) {
    expectFailures({{0x32, ""}, {0x36, ""}, {0x38, ""}, {0x38, "04"}, {0x38, "07"},
                    {0x39, "02 09 00 05 00 01"}, {0x3C, ""}});
}
