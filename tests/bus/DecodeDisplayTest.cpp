// Display-text messages and their acknowledgements.
#include "DecoderTestSupport.h"

using namespace qmtest;

namespace {
using DecodeDisplay = EnglishUsLocale;
}

// The 0x1A text starts at byte 3, and Immediate appears when bit 2 of byte 1 is clear, as in 03
// but not 07. 0x1B gives the count itself, whereas 0x22 counts from zero in its last byte: 03
// means four messages, and FF stands for one. In 0x2A bit 3 (blink) wins over bit 2 (on), so 0C
// blinks.
TEST_F(DecodeDisplay, Texts) {
    expectRows({
        {0x1A, "07 00", "\"\" Clear"},
        {0x1A, "03 00", "\"\" Immediate Clear"},
        {0x1A, "07 00 32 30 A8 43", "\"20°C\" Clear"},
        {0x1A, "F8 00 41", "\"A\" Immediate Not_clear Gong_off Warning_symbol_off Bit6 Bit7"},
        {0x1B, "01", "1 text message acknowledged"},
        {0x1B, "00", "0 text messages acknowledged"},
        {0x20, "00 00", "_short"},
        {0x20, "41 81", "AUDIO_long Request_Initial_Text Show_BC_Main"},
        {0x22, "00 FF", "Menu Text: 1 text message acknowledged"},
        {0x22, "00 03", "Screen Text: 4 text messages acknowledged"},
        {0x22, "02", "Menu Text: 3 text messages acknowledged"},
        {0x27, "01", "Phone_mode"},
        {0x27, "02 10", "Data=\"02 10\""},
        {0x2A, "00 08", "Aux_Heating_LED = On_blink"},
        {0x2A, "00 0C", "Aux_Heating_LED = On_blink"},
        {0x2A, "00 04", "Aux_Heating_LED = On"},
        {0x2A, "00 00", "Aux_Heating_LED = Off"},
        {0x2A, "00 01", "Aux_Heating_LED ="},
    });
}

// Byte 3 carries the flags in its high digit and the field in its low one: F0 is all four flags
// with field 0. Text starts at byte 4, where 06 moves to the next button and 02 to field 2.
TEST_F(DecodeDisplay, MenuTextWalk) {
    expectRows({
        // 60 00 01, then 06 "FM" 06 "AM": the button counter starts at the field number.
        {0x21, "60 00 01 06 46 4D 06 41 4D", "Layout=Menu  Flags=  F1=  Btn2\"FM\"  Btn3\"AM\""},
        // A last byte 06 names no button.
        {0x21, "60 00 01 41 06", "Layout=Menu  Flags=  F1=\"A\""},
        // A control byte between texts closes the quote.
        {0x21, "40 00 F0 41 02 42", "Layout=Buttons  Flags=Bit4,CLS,PartTx,SetCursor  F0=\"A\"  F2:\"B\""},
        {0x21, "C0 00 00 A4 BC", "Layout=Softkeys  Flags=  F0=\"ä>\""},
        {0x21, "03 00 00", "Layout=0x03:  Flags=  F0="},
    });
}

// Here flags and field are in byte 2 and text starts at byte 3, one byte earlier than in 0x21.
// Byte 06 is shown as NxtBtn, without a count. Layout codes belong to the message type: 40 is
// Buttons in 0x21 and DisplayText in 0x23.
TEST_F(DecodeDisplay, DisplayTextWalk) {
    expectRows({
        {0x23, "40 30 48 49 06 58", "Layout=DisplayText  Flags=Bit4,CLS  F0=\"HI\"  NxtBtn=\"X\""},
        // Data ending in a control byte leave no quote open.
        {0x23, "40 00 48 49 01", "Layout=DisplayText  Flags=  F0=\"HI\"   F1:"},
        {0x23, "03 00", "Layout=Outside_Temp  Flags=  F0="},
        {0x23, "00 00", "Layout=0x00:  Flags=  F0="},
        {0x24, "24 42 A0", "Layout=CheckControl  Flags=PartTx  F2=\"ß\""},
        {0x24, "C0 80", "Layout=0xC0:  Flags=SetCursor  F0="},
        {0x24, "62 00", "Layout=RadioDisplay  Flags=  F0="},
    });
}

// 0x21 needs its three header bytes even without text, and 0x23 needs two. 0x22 needs just one.
TEST_F(DecodeDisplay, ShortDataFail) {
    expectFailures({{0x1A, "07"}, {0x1B, ""}, {0x20, "00"}, {0x21, "60 00"}, {0x22, ""},
                    {0x23, "40"}, {0x24, ""}, {0x27, ""}, {0x2A, "00"}});
}
