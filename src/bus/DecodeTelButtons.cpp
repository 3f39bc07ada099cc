// Telephone indicator, status and number messages, and the button messages of the radio controller, the
// air-recirculation button and the radio and telephone buttons.
#include "bus/DecoderCases.h"
#include "bus/DecoderText.h"

#include <array>

namespace qm::decoder {

namespace {
// Buttons of the K1200 radio controller by code, named while its emulator window is open.
constexpr std::array<const char*, 15> kK1200Buttons = {
    nullptr,  nullptr, nullptr, " TP_MUTE", " VOLUME_+", " VOLUME_-", " SEEK_<", " SEEK_>",
    " CC/CD", " FM",   " AM",   " TONE",    " MAN",      " MEM",      " SC/RP"};

void telephoneIndicators(TextBuffer& t, const CaseInput& in) {  // 0x2B
    const quint8 b = DataBytes(in.data).at(1);
    if (b == 0) t += u" All_off";
    // Each colour has a steady bit and a blink bit, and blink wins when both are set: 0x03 gives
    // only Red_blink, 0x12 gives Red_blink and Green.
    if (b & 0x02)
        t += u"  Red_blink";
    else if (b & 0x01)
        t += u"  Red";
    if (b & 0x08)
        t += u"  Yellow_blink";
    else if (b & 0x04)
        t += u"  Yellow";
    if (b & 0x20)
        t += u"  Green_blink";
    else if (b & 0x10)
        t += u"  Green";
}

void telephoneStatus(TextBuffer& t, const CaseInput& in) {  // 0x2C
    const quint8 b = DataBytes(in.data).at(1);
    if (b == 0) t += u" Phone_Inactive";
    appendBitNames(t, b,
                   {{0, u" Hands_Free"}, {1, u" Active_Call"}, {2, u" Incoming_Call"}, {3, u" Phone_Display_Off"},
                    {4, u" Phone_On"}, {5, u" Phone_Active"}, {6, u" Phone_Adapter_Fitted"}});
}

void telephoneNumber(TextBuffer& t, const CaseInput& in) {  // 0x2D
    const DataBytes d(in.data);
    appendBitNames(t, d.at(2), {{0, u" Phone_number"}, {1, u" Memory_number"}, {2, u" Name"}});
    // Byte 2 tells what kind of text follows from byte 3 on. from() accepts the position just past
    // the end, so a two-byte message gives empty quotes.
    const QByteArray number = d.from(3);
    t += u"  \"";
    appendBytesAsText(t, number);
    t += u'"';
}

void radioControllerButton(TextBuffer& t, const CaseInput& in) {  // 0x31
    const quint8 b = DataBytes(in.data).at(3);
    const int code = b & 0x0F;
    // The limits keep the lookup off the nullptr entries 0 to 2 and off code 15, which lies past
    // the end of the table; those codes are written as hex digits.
    if (in.k1200Open && code >= 3 && code <= 14)
        t += QLatin1StringView(kK1200Buttons[code]);
    else
        append(t, u" Button_", HexDigits(code));
    // The low four bits are the button, 0x40 its release and 0x20 a long press. With the window
    // open, 0x64 gives VOLUME_+_released_long.
    t += either(b & 0x40, u"_released", u"_pressed");
    if (b & 0x20) t += u"_long";
}

void recirculation(TextBuffer& t, const CaseInput& in) {  // 0x3A
    t += either(DataBytes(in.data).at(1) & 0x01, u"AUC_pressed", u"AUC_released");
}

void radioTelephoneControl(TextBuffer& t, const CaseInput& in) {  // 0x3B
    const quint8 b = DataBytes(in.data).at(1);
    // Bits 4 and 5 are left out of the names because they qualify the button, not name one: 0x21
    // gives Search_Up_released, 0x11 gives Search_Up_pressed_long.
    appendBitNames(t, b,
                   {{0, u" Search_Up"}, {1, u" R/T"}, {2, u" Bit2"}, {3, u" Search_Down"}, {6, u" Mode_Toggle"},
                    {7, u" Send/End"}});
    // Zero names no button, so it gets its own text instead of a bare "_pressed".
    if (b != 0)
        t += either(b & 0x20, u"_released", u"_pressed");
    else
        t += u" No_buttons_pressed";
    if (b & 0x10) t += u"_long";
}

constexpr std::array kCases{
    Case{0x2B, telephoneIndicators},   Case{0x2C, telephoneStatus}, Case{0x2D, telephoneNumber},
    Case{0x31, radioControllerButton}, Case{0x3A, recirculation},   Case{0x3B, radioTelephoneControl},
};
}  // namespace

// The table has static storage, so the span and pointers to its entries stay valid for the whole
// run.
std::span<const Case> telButtonCases() {
    return kCases;
}

}  // namespace qm::decoder
