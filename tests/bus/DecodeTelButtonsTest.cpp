// Telephone and button messages.
#include "DecoderTestSupport.h"

using namespace qmtest;

namespace {
using DecodeTelButtons = EnglishUsLocale;
// Fifth member of a row, so a row that sets it must also spell out the sender before it.
constexpr bool kK1200Open = true;
}  // namespace

// In the 0x2B rows each lamp takes two bits: 0x15 is 01 01 01, all three lit, while 0x3C is 11 11
// 00, so yellow and green blink and red is off.
TEST_F(DecodeTelButtons, Texts) {
    expectRows({
        {0x2B, "03", "Red_blink"},
        {0x2B, "00", "All_off"},
        {0x2B, "15", "Red  Yellow  Green"},
        {0x2B, "3C", "Yellow_blink  Green_blink"},
        {0x2C, "80", ""},
        {0x2C, "00", "Phone_Inactive"},
        {0x2C, "51", "Hands_Free Phone_On Phone_Adapter_Fitted"},
        {0x2D, "00 01 31 32", "Phone_number  \"12\""},
        // Display codes stay as the 8-bit text has them.
        {0x2D, "00 01 31 A8", "Phone_number  \"1¨\""},
        {0x2D, "FF 06", "Memory_number Name  \"\""},
        {0x3A, "01", "AUC_pressed"},
        {0x3A, "FE", "AUC_released"},
        {0x3B, "00", "No_buttons_pressed"},
        {0x3B, "21", "Search_Up_released"},
        {0x3B, "11", "Search_Up_pressed_long"},
        {0x3B, "CA", "R/T Search_Down Mode_Toggle Send/End_pressed"},
    });
}

// The third byte carries button and action together: 0x44 is button 4 plus 0x40 for released, 0x2F
// is button F plus 0x20 for a long press. Button 2 keeps its plain name even with the flag set.
TEST_F(DecodeTelButtons, RadioControllerButtonsNamedOnlyWhileTheEmulatorIsOpen) {
    expectRows({
        {0x31, "00 00 44", "VOLUME_+_released", 0x68, kK1200Open},
        {0x31, "00 00 44", "Button_4_released"},
        {0x31, "00 00 2F", "Button_F_pressed_long", 0x68, kK1200Open},
        {0x31, "00 00 2F", "Button_F_pressed_long"},
        {0x31, "00 00 03", "TP_MUTE_pressed", 0x68, kK1200Open},
        {0x31, "00 00 6E", "SC/RP_released_long", 0x68, kK1200Open},
        {0x31, "00 00 02", "Button_2_pressed", 0x68, kK1200Open},
    });
}

TEST_F(DecodeTelButtons, ShortDataFail) {
    // Rows without an error number expect 9.
    expectFailures({{0x2B, ""}, {0x2C, ""}, {0x2D, "00"}, {0x31, "00 00"}, {0x3A, ""}, {0x3B, ""}});
}
