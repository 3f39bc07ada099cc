// Display-text messages: check-control text and gong, display status, menu and display texts and their
// acknowledgements, the multi-information display request and the auxiliary-heating indicator.
#include "bus/Decoder.h"
#include "bus/DecoderCases.h"
#include "bus/DecoderText.h"

#include <array>

namespace qm::decoder {

namespace {
// Both text messages treat this control byte as the step to the next button. The other control
// bytes are printed as a number.
constexpr quint8 kNextButton = 0x06;

// Splits message text into characters, 0x10 and above, and control bytes, 0x00 to 0x0F. walkText
// and the look-ahead in menuText share this one boundary, so they agree on where a run of text
// starts.
bool isTextByte(quint8 b) {
    return b >= 0x10;
}

void textWithGong(TextBuffer& t, const CaseInput& in) {  // 0x1A
    const DataBytes d(in.data);
    const quint8 flags = d.at(1);
    t += u'"';
    appendFromBusCharset(t, d.from(3));
    t += u'"';
    // Immediate is left out only when all three low bits are set. Flags 0x37 therefore give no
    // Immediate, then Clear as bit 3 is 0, then Gong_off and Warning_symbol_off.
    if ((flags & 0x07) != 0x07) t += u" Immediate";
    t += either(flags & 0x08, u" Not_clear", u" Clear");
    appendBitNames(t, flags, {{4, u" Gong_off"}, {5, u" Warning_symbol_off"}, {6, u" Bit6"}, {7, u" Bit7"}});
}

// Prints the count as given. textStatus passes the raw byte, textConfirmation the byte plus one.
void appendAcknowledgedCount(TextBuffer& t, int count) {
    appendDecimal(t, count);
    append(t, u" text message", pluralS(count), u" acknowledged");
}

void textStatus(TextBuffer& t, const CaseInput& in) {  // 0x1B
    appendAcknowledgedCount(t, DataBytes(in.data).at(1));
}

void displayStatus(TextBuffer& t, const CaseInput& in) {  // 0x20
    const DataBytes d(in.data);
    const quint8 b1 = d.at(1), b2 = d.at(2);
    appendBitNames(t, b1,
                   {{0, u" AUDIO"}, {1, u" TEL"}, {2, u" HANDSET"}, {3, u" CLOCK"}, {4, u" BC"},
                    {5, u" Audio_On/Off"}, {7, u" DSP"}});
    // Bit 6 picks one of two suffixes, so it stays out of the table above. 0x42 reads TEL_long and
    // 0x02 reads TEL_short.
    t += either(b1 & 0x40, u"_long", u"_short");
    appendBitNames(t, b2,
                   {{0, u" Request_Initial_Text"}, {1, u" Request_Clock"}, {2, u" Show_TEL_Menu"},
                    {3, u" Show_TEL_Main"}, {4, u" Show_AUDIO_Menu"}, {5, u" Show_AUDIO_Main"},
                    {6, u" Show_BC_Menu"}, {7, u" Show_BC_Main"}});
}

void appendMenuLayout(TextBuffer& t, quint8 layout) {
    switch (layout) {
    case 0x40: t += u"Buttons"; break;
    case 0xC0: t += u"Softkeys"; break;
    default: appendSharedLayout(t, layout); break;
    }
}

void appendDisplayLayout(TextBuffer& t, quint8 layout) {
    // These codes are on-board computer fields, named by the same function as in messages 0x40 and
    // 0x41. Without the early return the default below would add the hex code after the name.
    if (layout >= 0x01 && layout <= 0x1F) {
        t += getObcFieldName(layout);
        return;
    }
    switch (layout) {
    case 0x24: t += u"CheckControl"; break;
    case 0x40: t += u"DisplayText"; break;
    default: appendSharedLayout(t, layout); break;
    }
}

// The high four bits are named flags, the low four a field number. The output ends with an equals
// sign because walkText writes the value next. 0x63 gives CLS and PartTx, then F3=.
void appendFlags(TextBuffer& t, quint8 flags) {
    t += u"  Flags=";
    constexpr std::array<QStringView, 4> names{u"Bit4", u"CLS", u"PartTx", u"SetCursor"};
    for (int bit = 4; bit <= 7; ++bit)
        if ((flags >> bit) & 1) appendWithCommaRule(t, names[bit - 4]);
    t += u"  F";
    appendDecimal(t, flags & 0x0F);
    t += u'=';
}

// Texts between quotes, with the display character set turned into ordinary text; control bytes spelled out by
// `control` (which gets the index of the control byte). The pieces around them are plain ASCII.
template <class ControlFn>
void walkText(TextBuffer& t, QByteArrayView bytes, ControlFn control) {
    // True while a run of text still lacks its closing quote. The quote is closed before a control
    // byte is spelled out, or after the loop when the message ends in text.
    bool quoteOpen = false;
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (isTextByte(quint8(bytes[i]))) {
            // Takes the run up to the next control byte or the end of the data, so the character
            // set conversion sees it in one piece.
            qsizetype end = i;
            while (end < bytes.size() && isTextByte(quint8(bytes[end]))) ++end;
            if (!quoteOpen) t += u'"';
            quoteOpen = true;
            appendFromBusCharset(t, bytes.sliced(i, end - i));
            i = end;
            continue;
        }
        if (quoteOpen) t += u'"';
        quoteOpen = false;
        // The callback gets the index and not the byte, so that menuText can look at the byte
        // after it.
        control(i);
        ++i;
    }
    if (quoteOpen) t += u'"';
}

void menuText(TextBuffer& t, const CaseInput& in) {  // 0x21
    const DataBytes d(in.data);
    const quint8 flags = d.at(3);
    // Kept in a named array because walkText only views the bytes and the lambda indexes the same
    // bytes again.
    const QByteArray text = d.from(4);
    t += u" Layout=";
    appendMenuLayout(t, d.at(1));
    appendFlags(t, flags);
    // Counting starts at the field number that appendFlags has just printed. After F2= the first
    // 0x06 leads to Btn3.
    int button = flags & 0x0F;
    walkText(t, text, [&](qsizetype i) {
        const quint8 c = quint8(text[i]);
        if (c == kNextButton) {
            ++button;
            // A button without text is counted but not printed. Starting from F0, the bytes 06 06
            // 41 print only Btn2.
            const bool textFollows = i + 1 < text.size() && isTextByte(quint8(text[i + 1]));
            if (textFollows) {
                t += u"  Btn";
                appendDecimal(t, button);
            }
        } else {
            t += u"  F";
            appendDecimal(t, c);
            t += u':';
        }
    });
}

void displayText(TextBuffer& t, const CaseInput& in) {  // 0x23, 0x24
    const DataBytes d(in.data);
    const quint8 layout = d.at(1);
    const quint8 flags = d.at(2);
    // With exactly two data bytes the view is empty and walkText adds nothing.
    const QByteArrayView text = QByteArrayView(d.bytes()).sliced(2);  // from the third byte, read above
    t += u" Layout=";
    appendDisplayLayout(t, layout);
    appendFlags(t, flags);
    walkText(t, text, [&](qsizetype i) {
        const quint8 c = quint8(text[i]);
        if (c == kNextButton) {
            // Unlike menuText, this keeps no count and does not look ahead, so the marker appears
            // for each 0x06 even when no text follows.
            t += u"  NxtBtn=";
        } else {
            t += u"   F";
            appendDecimal(t, c);
            t += u':';
        }
    });
}

void textConfirmation(TextBuffer& t, const CaseInput& in) {  // 0x22
    const DataBytes d(in.data);
    // The size is tested first because byte 2 may be absent. A missing byte 2 or the value 0xFF
    // means that byte 1 holds the menu text number.
    const bool screenText = d.size() >= 2 && d.at(2) != 0xFF;
    // The byte counts from zero: 03 FF reports 4 menu texts, 03 01 reports 2 screen texts.
    const int count = d.at(screenText ? 2 : 1) + 1;
    t += either(screenText, u"Screen Text: ", u"Menu Text: ");
    appendAcknowledgedCount(t, count);
}

void midRequest(TextBuffer& t, const CaseInput& in) {  // 0x27
    const DataBytes d(in.data);
    if (d.at(1) == 1)
        t += u"Phone_mode";
    else
        appendDataHex(t, d.bytes());
}

void auxHeatingIndicator(TextBuffer& t, const CaseInput& in) {  // 0x2A
    const quint8 state = DataBytes(in.data).at(2);
    t += u" Aux_Heating_LED = ";
    // Off needs the whole byte to be 0. Bit 3 wins over bit 2, so 0x0C reads On_blink.
    if (state == 0) t += u"Off";
    if (state & 0x08)
        t += u"On_blink";
    else if (state & 0x04)
        t += u"On";
}

// 0x23 and 0x24 share one function, as their data has the same layout.
constexpr std::array kCases{
    Case{0x1A, textWithGong}, Case{0x1B, textStatus},       Case{0x20, displayStatus},
    Case{0x21, menuText},     Case{0x22, textConfirmation}, Case{0x23, displayText},
    Case{0x24, displayText},  Case{0x27, midRequest},       Case{0x2A, auxHeatingIndicator},
};
}  // namespace

// Outside the unnamed namespace because screenText in the panel messages uses it too. A change to
// these names shows in 0x21, 0x23, 0x24 and 0xA5.
void appendSharedLayout(TextBuffer& t, quint8 layout) {
    switch (layout) {
    case 0x60: t += u"Menu"; break;
    case 0x61: t += u"TMC"; break;
    case 0x62: t += u"RadioDisplay"; break;
    default:
        appendHexPadded(t, layout, 2);
        t += u':';
        break;
    }
}

// The span points into the static table, so it stays valid as long as the program runs.
std::span<const Case> displayCases() {
    return kCases;
}

}  // namespace qm::decoder
