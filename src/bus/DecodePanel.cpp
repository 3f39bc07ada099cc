// Radio control panel, cassette, on-board monitor video and headphone status, screen texts and the radio's
// station and menu lists.
#include "bus/Decoder.h"
#include "bus/DecoderCases.h"
#include "bus/DecoderText.h"

#include <array>

namespace qm::decoder {

namespace {
// Compared with the low four bits of byte 1 in stationList.
constexpr quint8 kStationListAcknowledged = 2;

// Panel buttons by the low six bits of their code; nullptr for codes without a name.
constexpr std::array<const char*, 0x40> kPanelButtons = [] {
    // The braces set all 64 entries to nullptr, so a code that is not assigned below stays without
    // a name. panelButton relies on this for its test.
    std::array<const char*, 0x40> t{};
    t[0x00] = "SEARCH_>";
    t[0x01] = "Preset_2";
    t[0x02] = "Preset_4";
    t[0x03] = "Preset_6";
    t[0x04] = "TONE";
    t[0x05] = "BM_Knob";
    t[0x06] = "Radio_on/off";
    t[0x07] = "CLOCK";
    t[0x08] = "TELEPHONE";
    t[0x10] = "SEARCH_<";
    t[0x11] = "Preset_1";
    t[0x12] = "Preset_3";
    t[0x13] = "Preset_5";
    t[0x14] = "Tape_Direction";
    t[0x20] = "SELECT";
    t[0x21] = "AM";
    t[0x22] = "RDS";
    t[0x23] = "MODE";
    t[0x24] = "EJECT";
    t[0x30] = "RADIO-BM";
    t[0x31] = "FM";
    t[0x32] = "TP";
    t[0x33] = "DOLBY";
    t[0x34] = "MENU";
    t[0x36] = "Refresh";
    return t;
}();

// Press state of a panel button in the top two bits.
QLatin1StringView panelPressState(quint8 b) {
    // Only the top two bits are looked at, so callers can pass the whole byte with the button code
    // still in it.
    switch (b & 0xC0) {
    case 0x00: return QLatin1StringView("_pressed");
    case 0x40: return QLatin1StringView("_long");
    case 0x80: return QLatin1StringView("_released");
    // With both bits set the view is empty, so callers can append it without a test.
    default: return {};
    }
}

void lcdClear(TextBuffer& t, const CaseInput& in) {  // 0x46
    appendBitNames(t, DataBytes(in.data).at(1),
                   {{0, u": No display required"}, {1, u": Radio display off"}, {2, u": Select menu off"},
                    {3, u": Tone menu off"}});
}

void panelStatus(TextBuffer& t, const CaseInput& in) {  // 0x47
    const DataBytes d(in.data);
    // These names end in a blank, not start with one, because a button name from byte 2 may follow
    // on the same line.
    appendBitNames(t, d.at(1), {{0, u"Video_Module_Over_Temperature "}, {1, u"LCD_Over_Temperature "}});
    // The button byte is optional; a message with only byte 1 reports the temperatures alone.
    if (d.size() >= 2) {
        const quint8 c = d.at(2);
        // This message has its own two button codes and does not use kPanelButtons. 0x8F reads
        // SELECT_released; another code adds only its press state.
        if ((c & 0x3F) == 0x0F) t += u"SELECT";
        if ((c & 0x3F) == 0x38) t += u"INFO";
        t += panelPressState(c);
    }
}

void panelButton(TextBuffer& t, const CaseInput& in) {  // 0x48
    const quint8 b = DataBytes(in.data).at(1);
    // The mask limits the code to 0 to 0x3F, exactly the range of the table, so the index below
    // needs no check. 0x91 gives code 0x11 and reads Preset_1_released.
    const int code = b & 0x3F;
    if (kPanelButtons[code]) {
        t += QLatin1StringView(kPanelButtons[code]);
    } else {
        // An unnamed code is shown as a decimal number, so 0x09 reads "Button 9" before the press
        // state.
        t += u"Button ";
        appendDecimal(t, code);
    }
    t += panelPressState(b);
}

void panelKnob(TextBuffer& t, const CaseInput& in) {  // 0x49
    const quint8 b = DataBytes(in.data).at(1);
    // The low four bits are the number of steps and bit 7 is the direction: 0x83 is three steps to
    // the right. Bits 4 to 6 are ignored.
    const int steps = b & 0x0F;
    t += either(b & 0x80, u"Right ", u"Left ");
    appendDecimal(t, steps);
    append(t, u" step", pluralS(steps));
}

void cassetteControl(TextBuffer& t, const CaseInput& in) {  // 0x4A
    const DataBytes d(in.data);
    switch (d.at(1)) {
    case 0x00: t += u"Power_Off"; break;
    case 0xFF: t += u"Power_On"; break;
    default:
        // Only the two exact values have a name. For any other value the complete data is shown,
        // including the byte just tested.
        t += u"State_unknown, ";
        appendDataHex(t, d.bytes());
        break;
    }
}

QStringView cassetteMode(quint8 b) {
    // The byte is compared as a whole and not bit by bit, so one message reports one mode.
    switch (b) {
    case 0x11: return u" Play_Side_2";
    case 0x12: return u" Play_Side_1";
    case 0x51: return u" Fast_Forward";
    case 0x61: return u" Fast_Rewind";
    case 0x81: return u" Dolby_Off";
    case 0x82: return u" Dolby_B";
    case 0x84: return u" Dolby_C";
    case 0xF0: return u" Tape_Error";
    // An unlisted mode gives an empty view, and cassetteStatus then adds nothing after the tape
    // state.
    default: return {};
    }
}

void cassetteStatus(TextBuffer& t, const CaseInput& in) {  // 0x4B
    const DataBytes d(in.data);
    const quint8 tape = d.at(1);
    if (tape == 5) {
        t += u" No_Tape";
    } else if (tape == 6) {
        t += u" Tape_In";
    } else {
        t += u" TapeStatus_";
        appendDecimal(t, tape);
    }
    if (d.size() > 2) t += cassetteMode(d.at(2));
}

void empty(TextBuffer&, const CaseInput&) {}  // 0x4E

void videoControl(TextBuffer& t, const CaseInput& in) {  // 0x4F
    const DataBytes d(in.data);
    const quint8 b1 = d.at(1);
    // Bit 4 prints one of two words, so the table below leaves it out and names the other seven
    // bits.
    t += either(b1 & 0x10, u" LCD_on", u" LCD_off");
    appendBitNames(t, b1,
                   {{0, u" TV"}, {1, u" GT"}, {2, u" NAVJ"}, {3, u" Byte1_Bit3"}, {5, u" Byte1_Bit5"},
                    {6, u" Byte1_Bit6"}, {7, u" Byte1_Bit7"}});
    if (d.size() > 2) {
        const quint8 b2 = d.at(2);
        appendBitNames(t, b2, {{0, u" 60Hz"}, {1, u" 50Hz"}});
        // The picture format is printed between the two tables, which is why byte 2 is not handled
        // in one call. 0x31 reads 60Hz, 16:9, Zoom.
        t += either(b2 & 0x10, u" 16:9", u" 4:3");
        appendBitNames(t, b2,
                       {{5, u" Zoom"}, {2, u" Byte2_Bit2"}, {3, u" Byte2_Bit3"}, {6, u" Byte2_Bit6"},
                        {7, u" Byte2_Bit7"}});
    }
}

void headphones(TextBuffer& t, const CaseInput& in) {  // 0x9F
    const quint8 b = DataBytes(in.data).at(1);
    t += u':';
    // The first text looks at bit 1 alone, while the second needs the whole byte to be 0. The two
    // can therefore not appear together.
    if (b & 0x02) t += u" Headphones connected";
    if (b == 0) t += u" Nothing connected";
}

void screenText(TextBuffer& t, const CaseInput& in) {  // 0xA5
    const DataBytes d(in.data);
    const quint8 layout = d.at(1), function = d.at(2), field = d.at(3);
    // With exactly three data bytes the view is empty and the output ends in a pair of quotes with
    // nothing between them.
    const QByteArrayView text = QByteArrayView(d.bytes()).sliced(3);  // from the fourth byte, read above
    t += u"Layout=";
    appendSharedLayout(t, layout);
    t += u"  FC2=";
    appendHexPadded(t, function, 2);
    t += u"  Fld";
    appendDecimal(t, field & 0x0F);
    appendBitNames(t, field, {{4, u",Bit4"}, {5, u",CLS"}});
    // Bit 6 prints one of two words and so cannot be part of the table. A field byte of 0x62 reads
    // Fld2,CLS,PartTx.
    t += either(field & 0x40, u",PartTx", u",EndTx");
    if (field & 0x80) t += u",SetCursor";
    t += u"=\"";
    // The text is converted as ordinary bytes here, not through the bus character set that
    // stationList uses.
    appendBytesAsText(t, text);
    t += u'"';
}

void stationList(TextBuffer& t, const CaseInput& in) {  // 0xD4, returned untrimmed
    const DataBytes d(in.data);
    const int function = d.at(1) & 0x0F;
    // Leaves before bytes 2 and 3 are read, so an acknowledgement needs only its first byte.
    if (function == kStationListAcknowledged) {
        t += u" Station_List_Acknowledged";
        return;
    }
    const quint8 buttons = d.at(2);
    const int list = d.at(3) & 0x3F;
    const QByteArrayView entries = QByteArrayView(d.bytes()).sliced(3);  // from the fourth byte, read above
    // Remembers where this message's own text begins, so that the trimming at the end leaves
    // earlier text in the buffer alone.
    const qsizetype start = t.size();
    switch (function) {
    case 1: t += u" Selected_Station"; break;
    case 3: t += u" Station_List:"; break;
    case 5: t += u" Selected_Item"; break;
    case 6: t += u" Menu_List_Acknowledged"; break;
    case 7: t += u" Menu_List:"; break;
    default:
        t += u" Function";
        appendHexPadded(t, quint8(function), 2);
        t += u':';
        break;
    }
    t += u" StnList";
    appendDecimal(t, list);
    t += u"=\"";
    // Entries are runs of characters separated by control bytes.
    bool entryOpen = false;
    qsizetype i = 0;
    while (i < entries.size()) {
        const quint8 c = quint8(entries[i]);
        // Text starts at 0x20 here and not at 0x10 as in isTextByte, because 0x10 marks the active
        // entry in a list.
        if (c >= 0x20) {
            qsizetype end = i + 1;
            while (end < entries.size() && quint8(entries[end]) >= 0x20) ++end;
            appendFromBusCharset(t, entries.sliced(i, end - i));
            entryOpen = true;
            i = end;
            continue;
        }
        // A control byte closes the quote only when a run of text came just before it.
        if (entryOpen) t += u'"';
        entryOpen = false;
        // 0x00 only separates entries and adds no mark. In the bytes 41 00 42 10 the second entry
        // is followed by (Active).
        if (c == 0x10) {
            t += u"(Active)";
        } else if (c != 0x00) {
            t += u"+Func";
            appendDecimal(t, c);
        }
        // Opens the quote of the next entry only while bytes remain, so a control byte at the very
        // end leaves no stray quote behind.
        if (++i < entries.size()) t += u", \"";
    }
    t += u" Btn";
    // Byte 2 comes out after the list although it was read before it. 0x63 reads Btn3_CLS_PartTx.
    appendDecimal(t, buttons & 0x0F);
    appendBitNames(t, buttons, {{4, u"_Immed_dsply"}, {5, u"_CLS"}});
    t += either(buttons & 0x40, u"_PartTx", u"_EndTx");
    if (buttons & 0x80) t += u"_SetCursor";
    // Only the acknowledgement above keeps its blanks.
    t.trimBlanksFrom(start);
}

// Only 0xD4 sets the third value. Its function trims its own text and keeps the leading blank of
// the acknowledgement.
constexpr std::array kCases{
    Case{0x46, lcdClear},         Case{0x47, panelStatus},    Case{0x48, panelButton},
    Case{0x49, panelKnob},        Case{0x4A, cassetteControl}, Case{0x4B, cassetteStatus},
    Case{0x4E, empty},            Case{0x4F, videoControl},   Case{0x9F, headphones},
    Case{0xA5, screenText},       Case{0xD4, stationList, true},
};
}  // namespace

std::span<const Case> panelCases() {
    return kCases;
}

}  // namespace qm::decoder
