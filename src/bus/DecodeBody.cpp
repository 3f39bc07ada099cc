// Body electronics: light control and lamps, dimmer, suspension and tyre pressure, mirrors, remote locking,
// immobiliser, crash alarm, doors and flaps, sunroof, air-conditioning compressor and auxiliary heating.
#include "bus/Decoder.h"
#include "bus/DecoderCases.h"
#include "bus/DecoderText.h"

#include <array>

namespace qm::decoder {

namespace {
// The highest value of the four-bit light level means that there is no valid level, which leaves 0
// to 14 as real ones.
constexpr int kLevelInvalid = 15;

void lightControlStatus(TextBuffer& t, const CaseInput& in) {  // 0x59
    const DataBytes d(in.data);
    const quint8 state = d.at(1), reason = d.at(2);
    t += u" Control:";
    // Byte 1: control state in bits 0-1, sensor state in bits 2-3, light level in bits 4-7.
    switch (state & 0x03) {
    // The two control bits are read as one number, and 3 adds no text. A state byte of 0x51 gives
    // "Turn_lights_on" from its lowest two bits, "Sensor_OK" from the next two and "Level_5" from
    // the upper four.
    case 0: t += u" Turn_lights_off"; break;
    case 1: t += u" Turn_lights_on"; break;
    case 2: t += u" Signal_invalid"; break;
    default: break;
    }
    switch ((state >> 2) & 0x03) {
    case 0: t += u" Sensor_OK"; break;
    case 1: t += u" Sensor_Faulty"; break;
    default: break;
    }
    const int level = state >> 4;
    if (level == kLevelInvalid) {
        t += u" Level_Signal_invalid";
    } else {
        t += u" Level_";
        appendDecimal(t, level);
    }
    t += u" Reason:";
    appendBitNames(t, reason,
                   {{0, u" Twilight"}, {1, u" Darkness"}, {2, u" Rain"}, {3, u" Tunnel"}, {4, u" Basement_garage"}});
    // 0xFF also has every reason bit set, so this marker comes after the reason names and tells
    // the reader not to take them at face value.
    if (reason == 0xFF) t += u" Signal_Invalid";
    // The raw bytes follow the words, so bits without a name can still be read.
    appendDataHex(t, d.bytes());
}

void lampStatus(TextBuffer& t, const CaseInput& in) {  // 0x5B
    const DataBytes d(in.data);
    const quint8 on = d.at(1), faulty = d.at(2), more = d.at(3), faultyMore = d.at(4);
    if (on == 0) t += u" All_Off";
    appendBitNames(t, on,
                   {{0, u" Park"}, {1, u" Low_Beam"}, {2, u" High_Beam"}, {3, u" Fog_Front"}, {4, u" Fog_Rear"},
                    {5, u" Indicator_Left"}, {6, u" Indicator_Right"}});
    appendBitNames(t, more,
                   {{0, u" Byte3_Bit0"}, {1, u" Brake"}, {2, u" Indicator_sync"}, {3, u" Tail"}, {4, u" Trailer"},
                    {5, u" Reverse"}});
    // Both fault bytes must be 0 for "All_OK"; otherwise this label introduces the names from the
    // next two calls.
    t += either(faulty == 0 && faultyMore == 0, u"  All_OK", u" Faulty:");
    appendBitNames(t, faulty,
                   {{0, u" Park"}, {1, u" Low_Beam"}, {2, u" High_Beam"}, {3, u" Fog_Front"}, {4, u" Fog_Rear"},
                    {5, u" Indicator_Left"}, {6, u" Indicator_Right"}, {7, u" Number_Plate"}});
    appendBitNames(t, faultyMore,
                   {{0, u" Brake_Right"}, {1, u" Brake_Left"}, {2, u" Tail_Right"}, {3, u" Tail_Left"},
                    {4, u" Low_Beam_Right"}, {5, u" Low_Beam_Left"}, {6, u" Byte4_Bit6"}, {7, u" Byte4_Bit7"}});
    // These bits come from the same bytes as the lit lamps above but are written after the faults.
    // Moving them into the earlier lists would change the order of the text.
    appendBitNames(t, on, {{7, u" Indicator_Fast_Blink"}});
    appendBitNames(t, more, {{6, u" Trailer"}, {7, u" Hazard"}});
}

void lightDimmer(TextBuffer& t, const CaseInput& in) {  // 0x5C
    const DataBytes d(in.data);
    const quint8 level = d.at(1);
    // The level is worded only when byte 2 is 0. With any other value the data is shown raw and no
    // level is claimed.
    if (d.at(2) != 0) {
        appendDataHex(t, d.bytes());
        return;
    }
    appendDecimal(t, level);
    // The number is already written, so full brightness reads "255 (max)".
    if (level == 0xFF) t += u" (max)";
}

void rawOnly(TextBuffer& t, const CaseInput& in) {  // 0x61, 0x62
    appendDataHex(t, in.data);
}

void mirrorControl(TextBuffer& t, const CaseInput& in) {  // 0x6D
    const quint8 b = DataBytes(in.data).at(1);
    // Only the four movement bits count for a stop. The fold bits are independent of it, so 0x10
    // gives "Stop Fold_in".
    if ((b & 0x0F) == 0) t += u" Stop";
    appendBitNames(t, b,
                   {{0, u" Move_down"}, {1, u" Move_up"}, {2, u" Move_left"}, {3, u" Move_right"}, {4, u" Fold_in"},
                    {5, u" Fold_out"}, {6, u" Bit_6"}, {7, u" Bit_7"}});
}

void remoteLocking(TextBuffer& t, const CaseInput& in) {  // 0x72
    const quint8 b = DataBytes(in.data).at(1);
    appendBitNames(t, b,
                   {{0, u" Key_battery_low"}, {3, u" Bit3"}, {4, u" Lock_Pressed"}, {5, u" Unlock_Pressed"},
                    {6, u" Boot_Pressed"}, {7, u" Bit7"}});
    // The upper four bits are tested together, bit 7 included, although it has no button name. A
    // byte of 0x01 reads "Key_battery_low No_Button_Pressed".
    if ((b & 0xF0) == 0) t += u" No_Button_Pressed";
}

void immobiliser(TextBuffer& t, const CaseInput& in) {  // 0x74
    const DataBytes d(in.data);
    const quint8 state = d.at(1), key = d.at(2);
    if (state == 0) t += u" No_key_detected";
    appendBitNames(t, state, {{0, u" Immobilisation_deactivated"}, {2, u" Valid_key_detected"}});
    // 0xFF in the key byte is not a key number but the sign that the vehicle is immobilised. The
    // byte is judged apart from the state, so its text appears whatever the state bits say.
    if (key == 0xFF) {
        t += u" Vehicle_immobilised";
    } else {
        t += u" Key_";
        appendDecimal(t, key);
    }
}

void crashAlarm(TextBuffer& t, const CaseInput& in) {  // 0x76
    const quint8 b = DataBytes(in.data).at(1);
    if (b == 0) {
        t += u" No_Crash";
    } else {
        // A value other than 0 is given as a plain byte, without a claim about what it reports.
        t += u" DB1=";
        appendHexPadded(t, b, 2);
    }
}

QStringView lockingState(quint8 b) {
    // Bits 4 and 5 form one number, so 0x30 is a state of its own and not locked and unlocked at
    // once. The mask lets the caller pass the whole door byte.
    switch (b & 0x30) {
    case 0x10: return u"Unlocked";
    case 0x20: return u"Locked";
    case 0x30: return u"Secured";
    default: return u"Unknown";
    }
}

void doorsAndFlaps(TextBuffer& t, const CaseInput& in) {  // 0x7A
    const DataBytes d(in.data);
    // Byte 1 is shared: doors in bits 0 to 3, locking in bits 4 and 5, interior light in bit 6. A
    // value of 0x51 shows the driver's front door open, "Unlocked" and "Int_Lght_On".
    const quint8 doors = d.at(1), flaps = d.at(2);
    t += u" Open: ";
    appendBitNames(t, doors,
                   {{0, u" DvrDoorFr"}, {1, u" PgrDoorFr"}, {2, u" DvrDoorRr"}, {3, u" PgrDoorRr"},
                    {7, u" Byte1_Bit7"}});
    appendBitNames(t, flaps,
                   {{0, u" WndwDvr"}, {1, u" WndwPgr"}, {2, u" WndwDvrRr"}, {3, u" WndwPgrRr"}, {4, u" Sunroof"},
                    {5, u" Boot"}, {6, u" Bonnet"}});
    t += u"   Ctrl_Locking: ";
    t += lockingState(doors);
    if (doors & 0x40) t += u" Int_Lght_On";
}

// `shown` only decides whether the byte appears; the byte printed is always the whole of `b`. This
// lets a caller disregard bits it has already put into words.
void appendByteIfSet(TextBuffer& t, QStringView label, quint8 b, quint8 shown) {
    if (shown == 0) return;
    t += label;
    appendHexPadded(t, b, 2);
}

void sunroofStatus(TextBuffer& t, const CaseInput& in) {  // 0x7C
    const DataBytes d(in.data);
    const quint8 b1 = d.at(1), b2 = d.at(2);
    t += either(b2 & 0x01, u" Open", u" Closed");
    appendByteIfSet(t, u" DB1=", b1, b1);
    // Bit 0 was told as open or closed, so it alone does not bring up the byte: 0x01 adds nothing,
    // while 0x03 adds "DB2=03".
    appendByteIfSet(t, u" DB2=", b2, b2 & 0xFE);
}

void sunroofControl(TextBuffer& t, const CaseInput& in) {  // 0x7D
    const DataBytes d(in.data);
    const quint8 b1 = d.at(1), b2 = d.at(2);
    t += either(b2 & 0x10, u" Unlock", u" Lock");
    appendByteIfSet(t, u" DB1=", b1, b1);
    // Here the bit worded above is not masked out, so 0x10 gives "Unlock" and the byte as well.
    appendByteIfSet(t, u" DB2=", b2, b2);
}

void compressor(TextBuffer& t, const CaseInput& in) {  // 0x83
    const DataBytes d(in.data);
    const quint8 b1 = d.at(1), b2 = d.at(2);
    // "Off" needs both bytes at 0, while "On" needs only bit 7 of byte 1. Other combinations, such
    // as 0x01 and 0x00, add no text.
    if (b1 == 0 && b2 == 0) t += u"Off";
    if (b1 & 0x80) t += u" On";
}

void auxHeatingStatus(TextBuffer& t, const CaseInput& in) {  // 0x86
    const DataBytes d(in.data);
    // Only a single data byte of 0 is worded. Longer data that begins with 0 is shown in hex, so
    // its other bytes are not lost.
    if (d.at(1) == 0 && d.size() == 1)
        t += u"All Off";
    else
        appendDataHex(t, d.bytes());
}

void auxHeatingRequest(TextBuffer& t, const CaseInput& in) {  // 0x87
    t += u": ";
    appendDataHex(t, in.data);
}

// Ties each command byte to its function. One function may serve several messages, as rawOnly does
// for 0x61 and 0x62.
constexpr std::array kCases{
    Case{0x59, lightControlStatus}, Case{0x5B, lampStatus},     Case{0x5C, lightDimmer},
    Case{0x61, rawOnly},            Case{0x62, rawOnly},        Case{0x6D, mirrorControl},
    Case{0x72, remoteLocking},      Case{0x74, immobiliser},    Case{0x76, crashAlarm},
    Case{0x7A, doorsAndFlaps},      Case{0x7C, sunroofStatus},  Case{0x7D, sunroofControl},
    Case{0x83, compressor},         Case{0x86, auxHeatingStatus}, Case{0x87, auxHeatingRequest},
};
}  // namespace

std::span<const Case> bodyCases() {
    return kCases;
}

}  // namespace qm::decoder
