// Audio messages: volume, audio settings, CD-changer requests and status, sound-processor presets.
#include "bus/DecoderCases.h"
#include "bus/DecoderText.h"

#include <array>

namespace qm::decoder {

namespace {
// Bytes in one sound preset; both the preset count and the start of each preset are worked out
// from it.
constexpr int kPresetSize = 8;

// The high four bits hold the number of steps and bit 0 the direction, so 0x31 is an increase of 3
// and 0x30 a decrease of 3.
void volume(TextBuffer& t, const CaseInput& in) {  // 0x32
    const quint8 b = DataBytes(in.data).at(1);
    const int steps = b >> 4;
    t += either(b & 0x01, u"Increase ", u"Decrease ");
    appendDecimal(t, steps);
    append(t, u" step", pluralS(steps));
}

// Bass and treble: a sign from bit 4 unless the amount is 0.
QString signedAmount(quint8 b) {
    // 0x03 gives +3 and 0x13 gives -3; both 0x00 and 0x10 give a plain 0.
    const int amount = b & 0x0F;
    if (amount == 0) return QStringLiteral("0");
    return ((b & 0x10) ? u'-' : u'+') + QString::number(amount);
}

QString audioSource(quint8 b) {
    switch (b & 0x0F) {
    case 0: return QStringLiteral("CD");
    case 1: return QStringLiteral("Tuner/Tape");
    case 2: return QStringLiteral("Nav");
    case 3: return QStringLiteral("TV");
    case 15: return QStringLiteral("Off");
    // An unlisted source shows the whole byte in decimal, not just its low four bits: 0xA5 appears
    // as 165.
    default: return QString::number(b);
    }
}

QString audioControlText(quint8 b) {
    const int amount = b & 0x0F;
    const bool bit4 = b & 0x10;
    // The high four bits choose the function and the low four the amount. Balance, bass, fader,
    // source and treble each own two neighbouring values that differ only in bit 4, which carries
    // the side or the sign: 0x53 gives "Balance = Right_3", 0x95 gives "Fader = Rear 5". The
    // source text ignores that bit for its listed names.
    switch (b & 0xF0) {
    case 0x30:
    case 0xE0: return QStringLiteral(" DSP_Function ") + QString::number(amount);
    case 0x40:
    case 0x50:
        return QStringLiteral(" Balance = ") +
               (amount == 0 ? QStringLiteral("Center_") : bit4 ? QStringLiteral("Right_") : QStringLiteral("Left_")) +
               QString::number(amount);
    case 0x60:
    case 0x70: return QStringLiteral(" Bass = ") + signedAmount(b);
    case 0x80:
    case 0x90:
        return QStringLiteral(" Fader = ") +
               (amount == 0 ? QStringLiteral("Center") : bit4 ? QStringLiteral("Rear ") : QStringLiteral("Front ")) +
               QString::number(amount);
    case 0xA0:
    case 0xB0: return QStringLiteral(" Source = ") + audioSource(b);
    case 0xC0:
    case 0xD0: return QStringLiteral(" Treble = ") + signedAmount(b);
    default: return QStringLiteral(" Error - audio control function unknown. Please advise author.");
    }
}

void audioControl(TextBuffer& t, const CaseInput& in) {  // 0x36
    t += audioControlText(DataBytes(in.data).at(1));
}

// The entry in kCases gives this message a handler of its own that adds no text.
void empty(TextBuffer&, const CaseInput&) {}  // 0x37

// The fallback for control requests and player states without a name: the mode is shown in
// decimal, the function byte through ByteHex.
QString modeFunction(quint8 mode, quint8 function) {
    return QStringLiteral(" Mode") + QString::number(mode) + QStringLiteral("_Function_") + ByteHex(function);
}

QString offOn(quint8 b) {
    // Any other value adds nothing, so the caller's word stands alone, as in " Scan".
    return b == 0 ? QStringLiteral("_Off") : b == 1 ? QStringLiteral("_On") : QString();
}

QString cdControlText(const DataBytes& d) {
    const quint8 request = d.at(1);
    switch (request) {
    case 0: return QStringLiteral(" Status_Request");
    case 1: return QStringLiteral(" Stop");
    case 2: return QStringLiteral(" Pause");
    case 3: return QStringLiteral(" Play");
    default: break;
    }
    // Requests 0 to 3 have returned by now, so byte 2 has no influence on their text.
    const quint8 b2 = d.at(2);
    switch (request) {
    case 4:
        return QStringLiteral(" Fast_") +
               (b2 == 0 ? QStringLiteral("Forward") : b2 == 1 ? QStringLiteral("Reverse") : QString());
    case 5:
    case 10:
        return (b2 == 0 ? QStringLiteral("Next") : b2 == 1 ? QStringLiteral("Previous") : QString()) +
               QStringLiteral("_Track");
    case 6: return QStringLiteral(" Scan") + offOn(b2);
    case 8: return QStringLiteral(" Random") + offOn(b2);
    // Reached by 7, 9 and everything above 10.
    default: return modeFunction(request, b2);
    }
}

void cdControl(TextBuffer& t, const CaseInput& in) {  // 0x38
    t += cdControlText(DataBytes(in.data));
}

QString cdState(quint8 state, quint8 function) {
    switch (state) {
    case 0: return QStringLiteral(" Stop");
    case 1: return QStringLiteral(" Pause");
    case 2: return QStringLiteral(" Play");
    case 3: return QStringLiteral(" Fast_Forward");
    case 4: return QStringLiteral(" Fast_Reverse");
    case 7: return QStringLiteral(" End");
    case 8: return QStringLiteral(" Loading");
    case 9: return QStringLiteral(" CD_Check");
    case 10: return QStringLiteral(" No_Magazine");
    // States 5 and 6 and those above 10 are shown by number, together with the flags byte that the
    // named states leave out here.
    default: return modeFunction(state, function);
    }
}

void cdStatus(TextBuffer& t, const CaseInput& in) {  // 0x39
    const DataBytes d(in.data);
    // Byte 5 is passed over: the disc and track stand in bytes 6 and 7.
    const quint8 state = d.at(1), flags = d.at(2), errors = d.at(3), magazine = d.at(4);
    const quint8 disc = d.at(6), track = d.at(7);
    t += cdState(state, flags);
    // The low four bits are compared as one number, while the high four are separate flags. A
    // flags byte of 0x12 therefore gives both "Request=Pause" and the flag "Scan".
    if ((flags & 0x0F) == 2) t += u"  Request=Pause";
    if ((flags & 0x0F) == 9) t += u"  Request=Play";
    if (flags & 0xF0) {
        t += u"  Flags=";
        constexpr std::array<QStringView, 4> names{u"Scan", u"Random", u"Bit6", u"ID_data_available"};
        // The names start at bit 4, hence the index bit - 4.
        for (int bit = 4; bit <= 7; ++bit)
            if ((flags >> bit) & 1) appendWithCommaRule(t, names[bit - 4]);
    }
    append(t, u"  CD=", HexDigits(disc), u"  Track=", HexDigits(track));
    t += u"  CDs_Loaded=";
    if (magazine == 0) {
        t += u"None";
    } else {
        bool first = true;
        // Bits 0 to 5 stand for positions 1 to 6, so 0x05 gives "P1,P3".
        for (int bit = 0; bit <= 5; ++bit)
            if ((magazine >> bit) & 1) {
                if (!first) t += u',';
                t += u'P';
                appendDecimal(t, bit + 1);
                first = false;
            }
    }
    if (errors != 0) {
        t += u"  Errors=";
        constexpr std::array<QStringView, 8> names{u"Bit0",    u"HIGH_TEMP", u"Bit2", u"NO_DISC",
                                                   u"NO_DISCS", u"Bit5",     u"Bit6", u"Bit7"};
        for (int bit = 0; bit <= 7; ++bit)
            if ((errors >> bit) & 1) appendWithCommaRule(t, names[bit]);
    }
}

// (n - 1) / 8 rounded to the nearest whole number, an exact half to the even neighbour.
int presetCount(int dataSize) {
    // With 13 bytes, 12 / 8 leaves whole 1 and rest 4, an exact half; 1 is odd, so the count
    // becomes 2. With 5 bytes, whole is 0 and even, so it stays 0. Empty data also gives 0,
    // because the division truncates towards zero.
    const int whole = (dataSize - 1) / kPresetSize;
    const int rest = (dataSize - 1) % kPresetSize;
    if (rest > kPresetSize / 2 || (rest == kPresetSize / 2 && whole % 2 == 1)) return whole + 1;
    return whole;
}

void soundPresets(TextBuffer& t, const CaseInput& in) {  // 0x3C
    const DataBytes d(in.data);
    const quint8 mode = d.at(1);
    t += u"  Mode_";
    appendHexPadded(t, mode, 2);
    const int presets = presetCount(d.size());
    for (int i = 1; i <= presets; ++i) {
        t += u"  Preset_";
        appendDecimal(t, i);
        t += u"=\"";
        // Positions count from 1 and the mode byte takes the first, so preset 1 starts at 8 * 1 -
        // 6 = 2 and preset 2 at 10.
        appendBytesAsText(t, d.upTo(kPresetSize * i - 6, kPresetSize));
        t += u'"';
    }
}

// Ties each message's command byte to the function that words it; a new audio message needs its
// entry here.
constexpr std::array kCases{
    Case{0x32, volume},    Case{0x36, audioControl}, Case{0x37, empty},
    Case{0x38, cdControl}, Case{0x39, cdStatus},     Case{0x3C, soundPresets},
};
}  // namespace

// The span points into a table that lives as long as the program, so callers may keep it.
std::span<const Case> audioCases() {
    return kCases;
}

}  // namespace qm::decoder
