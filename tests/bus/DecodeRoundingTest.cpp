// Unit conversions of the decoded texts at their rounding edges: a fraction just below one half goes down, one
// just above goes up, so truncation and rounding up both show.
#include "DecoderTestSupport.h"

using namespace qmtest;

namespace {
using DecodeRounding = EnglishUsLocale;
}

TEST_F(DecodeRounding, ConversionsAreRoundedToTheNearestWholeNumber) {
    expectRows({
        // Total distance in miles (100 km per step): 400 km are 248.55 miles, 1,800 km are 1,118.47.
        {0x54, "41 42 12 34 5F 00 04 00 00 00 00 00 00",
         "VIN AB12345; Total dist 400 kms [249 mls]; SI-L 0 litres since last service; ; SI-T 0 days since last "
         "service"},
        {0x54, "41 42 12 34 5F 00 12 00 00 00 00 00 00",
         "VIN AB12345; Total dist 1,800 kms [1,118 mls]; SI-L 0 litres since last service; ; SI-T 0 days since "
         "last service"},
        {0x55, "00 04 00 00 00 00 00 00",
         "Total dist 400 kms [249 mls]; SI-L 0 litres since last service; ; SI-T 0 days since last service"},
        {0x55, "00 12 00 00 00 00 00 00",
         "Total dist 1,800 kms [1,118 mls]; SI-L 0 litres since last service; ; SI-T 0 days since last service"},
        // Odometer: 25 km are 15.53 miles, 4 km are 2.49.
        {0x17, "19 00 00", "25 kms  [16 mls]"},
        {0x17, "04 00 00", "4 kms  [2 mls]"},
        // Speed: 62 km/h are 38.53 mph, 4 km/h are 2.49.
        {0x18, "1F 00", "Speed 62 km/h  [39 mph], 0 RPM"},
        {0x18, "02 00", "Speed 4 km/h  [2 mph], 0 RPM"},
        // Fahrenheit: -21 °C are -5.8 °F, -18 °C are -0.4 °F (no minus sign for a nought), 22 °C are 71.6 °F,
        // 23 °C are 73.4 °F.
        {0x19, "EB", "Outside -21°C [-6°F]"},
        {0x19, "EE", "Outside -18°C [0°F]"},
        {0x19, "16", "Outside 22°C [72°F]"},
        {0x19, "17", "Outside 23°C [73°F]"},
        // Sound presets: (bytes - 1) / 8, an exact half to the even neighbour (0.5 gives 0, 2.5 gives 2).
        {0x3C, "01 41 42 43 44", "Mode_0x01"},
        {0x3C, "01 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 54",
         "Mode_0x01  Preset_1=\"ABCDEFGH\"  Preset_2=\"IJKLMNOP\""},
    });
}
