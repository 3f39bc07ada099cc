// Radio panel, cassette, monitor, screen-text and station-list messages.
#include "DecoderTestSupport.h"

using namespace qmtest;

namespace {
using DecodePanel = EnglishUsLocale;
}

// Button bytes in 0x47 and 0x48 hold the number in the low six bits and the action in the top two:
// 00 pressed, 01 long, 10 released, 11 no suffix. So 71 is button 0x31 held long, and 37 is the
// unnamed button 55. This differs from 0x57, where 01 means released. In 0x49 bit 7 means right
// and the low digit counts the steps, so F3 is three steps right.
TEST_F(DecodePanel, PanelAndCassette) {
    expectRows({
        {0x46, "0F", ": No display required: Radio display off: Select menu off: Tone menu off"},
        {0x46, "00", ""},
        {0x47, "00 0F", "SELECT_pressed"},
        {0x47, "03", "Video_Module_Over_Temperature LCD_Over_Temperature"},
        {0x47, "00 78", "INFO_long"},
        {0x47, "00 80", "_released"},
        {0x47, "02 CF", "LCD_Over_Temperature SELECT"},
        {0x48, "71", "FM_long"},
        {0x48, "37", "Button 55_pressed"},
        {0x48, "C4", "TONE"},
        {0x48, "92", "Preset_3_released"},
        {0x48, "09", "Button 9_pressed"},
        {0x48, "36", "Refresh_pressed"},
        {0x49, "81", "Right 1 step"},
        {0x49, "00", "Left 0 steps"},
        {0x49, "F3", "Right 3 steps"},
        {0x4A, "00", "Power_Off"},
        {0x4A, "FF", "Power_On"},
        {0x4A, "05 01", "State_unknown, Data=\"05 01\""},
        {0x4B, "05 12", "No_Tape"},
        {0x4B, "05 12 00", "No_Tape Play_Side_1"},
        {0x4B, "06", "Tape_In"},
        {0x4B, "07 F0 00", "TapeStatus_7 Tape_Error"},
        {0x4B, "06 99 00", "Tape_In"},
        {0x4E, "01 02", ""},
    });
}

// In 0x4F bit 4 of byte 1 switches the LCD and the low bits name the source. Byte 2, with
// frequency and format, is shown once a third byte is present: "12 02" stops at GT, "12 02 00"
// goes on to 50Hz 4:3.
TEST_F(DecodePanel, MonitorAndHeadphones) {
    expectRows({
        {0x4F, "10", "LCD_on"},
        {0x4F, "00", "LCD_off"},
        {0x4F, "12 02", "LCD_on GT"},
        {0x4F, "12 02 00", "LCD_on GT 50Hz 4:3"},
        {0x4F, "E7 FD 00",
         "LCD_off TV GT NAVJ Byte1_Bit5 Byte1_Bit6 Byte1_Bit7 60Hz 16:9 Zoom Byte2_Bit2 Byte2_Bit3 Byte2_Bit6 "
         "Byte2_Bit7"},
        {0x9F, "04", ":"},
        {0x9F, "02", ": Headphones connected"},
        {0x9F, "00", ": Nothing connected"},
    });
}

// Byte 3 of 0xA5 splits into flags and field; with bit 6 clear it reads EndTx, so 03 is field 3,
// EndTx, and 41 is field 1, PartTx. In 0xD4 the low digit of byte 1 picks the kind of message,
// which is why F2 is still an acknowledgement. The low digit of byte 3 numbers the first station.
// Within the list 00 ends an entry, 10 ends it and marks it active, and 05 adds a function number.
TEST_F(DecodePanel, ScreenTextAndStationList) {
    expectRows({
        {0xA5, "60 00 03", "Layout=Menu  FC2=0x00  Fld3,EndTx=\"\""},
        {0xA5, "62 01 41 48 49", "Layout=RadioDisplay  FC2=0x01  Fld1,PartTx=\"HI\""},
        // Screen texts keep the display codes as the 8-bit text has them.
        {0xA5, "10 05 F2 A8", "Layout=0x10:  FC2=0x05  Fld2,Bit4,CLS,PartTx,SetCursor=\"¨\""},
        // The acknowledgement keeps its leading blank, whatever follows.
        {0xD4, "02", " Station_List_Acknowledged"},
        {0xD4, "F2 FF", " Station_List_Acknowledged"},
        // The last entry gets no closing quote.
        {0xD4, "03 00 05 41 42 43 10 58 59", "Station_List: StnList5=\"ABC\"(Active), \"XY Btn0_EndTx"},
        {0xD4, "07 F2 41 41 00 42", "Menu_List: StnList1=\"A\", \"B Btn2_Immed_dsply_CLS_PartTx_SetCursor"},
        {0xD4, "01 00 00 A4 05", "Selected_Station StnList0=\"ä\"+Func5 Btn0_EndTx"},
        {0xD4, "09 40 00", "Function0x09: StnList0=\" Btn0_PartTx"},
    });
}

// 0xD4 "03 00" lacks the byte with the station number. The acknowledgement, 02, is complete with
// one byte.
TEST_F(DecodePanel, ShortDataFail) {
    expectFailures({{0x46, ""}, {0x47, ""}, {0x48, ""}, {0x49, ""}, {0x4A, ""}, {0x4B, ""}, {0x4F, ""},
                    {0x9F, ""}, {0xA5, "60 00"}, {0xD4, "03 00"}, {0xD4, ""}});
}
