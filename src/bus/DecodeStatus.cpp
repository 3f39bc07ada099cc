// Device status, instrument-cluster and time-and-date messages.
#include "bus/Decoder.h"
#include "bus/DecoderCases.h"
#include "bus/DecoderText.h"
#include "bus/DeviceAddresses.h"
#include "bus/NumberFormat.h"
#include "frame/core/QmError.h"

#include <QLocale>

#include <array>

namespace qm::decoder {

namespace {
constexpr double kKmPerMile = 1.609344;
// This is the one command whose data decodeTimeDate will read.
constexpr quint8 kTimeDateCommand = 0x1F;
// The text form ends with a four-digit year at bytes 12 to 15, so 15 is the smallest size that
// holds it whole. timeDate and decodeTimeDate both choose the form by this constant and must keep
// agreeing.
constexpr int kTimeDateTextFormSize = 15;

void deviceStatus(TextBuffer& t, const CaseInput& in) {  // 0x02
    const DataBytes d(in.data);
    if (d.isEmpty()) return;
    // Bit 4 has a name of its own only when the telephone sends the message; from other senders it
    // is listed by number like its neighbours.
    const QStringView bit4 = either(in.sender == dev::kTelephone, u" Assist_ready_after_Reset", u" Bit4");
    appendBitNames(t, d.at(1),
                   {{0, u" after Reset"}, {1, u" Bit1"}, {2, u" Bit2"}, {3, u" Bit3"}, {4, bit4}, {5, u" Bit5"},
                    {6, u" Bit6"}, {7, u" Bit7"}});
}

void backlight(TextBuffer& t, const CaseInput& in) {  // 0x05
    const DataBytes d(in.data);
    if (d.size() >= 3) {
        const quint8 b = d.at(3);
        // Byte 3 is sign and magnitude, not two's complement: bit 7 is the sign and the low seven
        // bits the size. 0x85 reads -5 and 0x05 reads +5, while 0x00 and 0x80 both read a plain 0.
        // toSignedByte would give other values here.
        const int level = b & 0x7F;
        t += u"Brightness =";
        if (level == 0) {
            t += u'0';
        } else {
            t += either(b & 0x80, u" -", u" +");
            appendDecimal(t, level);
        }
        t += u", ";
    }
    // The raw bytes follow in either case, so a message of fewer than three bytes shows only them.
    appendDataHex(t, d.bytes());
}

void rawOnly(TextBuffer& t, const CaseInput& in) {  // 0x06, 0x07
    appendDataHex(t, in.data);
}

// Having a case that writes nothing differs from having no case: without these entries appendCase
// would print the data as hex.
void empty(TextBuffer&, const CaseInput&) {}  // 0x14, 0x16

void ignition(TextBuffer& t, const CaseInput& in) {  // 0x11
    const quint8 b = DataBytes(in.data).at(1);
    if (b == 0) t += u" Off";
    // The positions are separate bits and add up, so 0x03 lists both Pos1_Acc and Pos2_On. The
    // leading blank goes when appendCase trims the text.
    appendBitNames(t, b, {{0, u" Pos1_Acc"}, {1, u" Pos2_On"}, {2, u" Pos3_Start"}});
}

// The high four bits are one code rather than flags, so they are compared whole. An unlisted code
// gives an empty view, which adds nothing to the line.
QStringView gearName(quint8 highBits) {
    switch (highBits) {
    case 0x10: return u" Gear_R ";
    case 0x20: return u" Gear_1 ";
    case 0x40: return u" Gear_2 ";
    case 0x60: return u" Gear_N ";
    case 0x80: return u" Gear_D ";
    case 0xB0: return u" Gear_P ";
    case 0xC0: return u" Gear_4 ";
    case 0xD0: return u" Gear_3 ";
    case 0xE0: return u" Gear_5 ";
    default: return {};
    }
}

void sensors(TextBuffer& t, const CaseInput& in) {  // 0x13
    const DataBytes d(in.data);
    const quint8 b1 = d.at(1), b2 = d.at(2), b3 = d.at(3);
    appendBitNames(t, b1,
                   {{0, u" Handbrake_On "}, {1, u" Oil_Pressure_Low "}, {2, u" Brake_Pads_Worn "},
                    {4, u" Trans_Emergency_Program "}, {5, u" Trans_not_in_P "}});
    // Byte 2 is shared: its low bits are flags and its high four bits the gear code. 0x41 gives
    // Motor_Running followed by Gear_2.
    appendBitNames(t, b2, {{0, u" Motor_Running "}, {1, u" Vehicle_Driving "}, {2, u" Reverse_Not_Plausible "}});
    t += gearName(b2 & 0xF0);
    appendBitNames(t, b3,
                   {{0, u" Alarm_Siren_On "}, {1, u" Immobiliser_On "}, {2, u" Aux_Heat_On "},
                    {3, u" Aux_Vent_On "}, {6, u" Temp_F "}});
}

// Expects the low four bits already masked off, since those hold the language. An unlisted code is
// shown in hex, so it stays visible in the log.
QString carLine(quint8 highBits) {
    switch (highBits) {
    case 0x00: return QStringLiteral("E38/E39");
    case 0x20: return QStringLiteral("E52");
    case 0x30: return QStringLiteral("E39B/E53B/E52");
    case 0x40:
    case 0x60:
    case 0xF0: return QStringLiteral("E46");
    case 0x50: return QStringLiteral("R40");
    case 0x80: return QStringLiteral("RR01");
    case 0xA0: return QStringLiteral("E83/E85");
    case 0xB0: return QStringLiteral("R50");
    case 0xC0: return QStringLiteral("R55");
    case 0xE0: return QStringLiteral("E65");
    default: return HexPadded(highBits, 2);
    }
}

// The position in the array is the language code, so entries may only be added at the end.
constexpr std::array<const char*, 11> kLanguages = {
    "DE_German", "GB_English", "US_English", "IT_Italian", "ES_Spanish", "JP=UK_English",
    "FR_French", "CDN=US_English", "AUS/Golf/ZA=UK_English", "NL_Dutch", "RU_Russian"};

QString consumptionUnit(int code) {
    switch (code) {
    case 0: return QStringLiteral("l/100_km");
    case 1:
    case 5:
    case 10: return QStringLiteral("mpg");
    case 15: return QStringLiteral("km/l");
    default: return HexPadded(quint8(code), 2);
    }
}

void countryCoding(TextBuffer& t, const CaseInput& in) {  // 0x15
    const DataBytes d(in.data);
    const quint8 b1 = d.at(1), b2 = d.at(2), b3 = d.at(3), b4 = d.at(4);
    const int language = b1 & 0x0F;
    append(t, u"Ntwk=", carLine(b1 & 0xF0), u" Lang=");
    // The code can reach 15 but the table stops at 10, so 11 to 15 are written as numbers. Byte 1
    // = 0x31 gives network E39B/E53B/E52 and GB_English; 0x3C gives Lang=12.
    t += language < int(kLanguages.size()) ? QLatin1StringView(kLanguages[language]) : QString::number(language);
    t += u" Clock=";
    // Each unit has its own bit in byte 2, and they can be mixed: 0x42 means a 24h clock, °F,
    // km/h, limit in km, distance in mls and a 24h arrival time.
    t += either(b2 & 0x01, u"12h", u"24h");
    t += u" OutTemp=°";
    t += either(b2 & 0x02, u"F", u"C");
    t += u" AvgSpd=";
    t += either(b2 & 0x10, u"mph", u"km/h");
    t += u" Limit=";
    t += either(b2 & 0x20, u"mls", u"km");
    t += u" Dist=";
    t += either(b2 & 0x40, u"mls", u"km");
    // The arrival time has its own unit bit.
    t += u" ArrTime=";
    t += either(b2 & 0x80, u"12h", u"24h");
    t += QStringLiteral(" Consump=") + consumptionUnit(b3 & 0x0F);
    t += u" Motor=";
    t += either(b4 & 0x01, u"Diesel", u"Petrol");
}

void odometer(TextBuffer& t, const CaseInput& in) {  // 0x17
    const DataBytes d(in.data);
    // The reading is 24 bits wide with the lowest byte first: 0x40 0xE2 0x01 is 0x01E240, which is
    // 123456 km or about 76712 miles.
    const double km = d.at(1) | d.at(2) << 8 | d.at(3) << 16;
    append(t, formatNumber(km, u"###,###,##0 kms"), u"  [", formatNumber(km / kKmPerMile, u"###,###,##0 mls"), u']');
}

void speedRpm(TextBuffer& t, const CaseInput& in) {  // 0x18
    const DataBytes d(in.data);
    // Speed comes in steps of 2 km/h and engine speed in steps of 100 RPM: 0x32 0x19 gives 100
    // km/h, about 62 mph, and 2500 RPM.
    const int speed = d.at(1) * 2;
    const int rpm = d.at(2) * 100;
    t += u"Speed ";
    appendDecimal(t, speed);
    append(t, u" km/h  [", formatNumber(speed / kKmPerMile, u"#,##0"), u" mph], ", formatNumber(rpm, u"###,##0"),
           u" RPM");
}

QString celsiusAndFahrenheit(int celsius) {
    // Dividing by 5.0 keeps the fraction: 21 °C is 69.8 °F, where integer division would already
    // have cut it to 69.
    return QString::number(celsius) + QStringLiteral("°C [") + formatNumber(celsius * 9 / 5.0 + 32, u"##0") +
           QStringLiteral("°F]");
}

void temperature(TextBuffer& t, const CaseInput& in) {  // 0x19
    const DataBytes d(in.data);
    append(t, u"Outside ", celsiusAndFahrenheit(toSignedByte(d.at(1))));
    // One byte carries no coolant reading; from three bytes on the coolant is bytes 2 and 3 added.
    if (d.size() >= 2) {
        // With two bytes the second stands alone. Each byte is signed before adding, and the sum
        // is an int, so 127 + 1 gives 128 instead of wrapping.
        const int coolant = toSignedByte(d.at(2)) + (d.size() >= 3 ? toSignedByte(d.at(3)) : 0);
        append(t, u", Coolant ", celsiusAndFahrenheit(coolant));
    }
}

void timeDate(TextBuffer& t, const CaseInput& in) {  // 0x1F
    const DataBytes d(in.data);
    // Decoding comes before any output, so digits that form no date raise an error while the text
    // is still empty.
    const QDateTime at = decodeTimeDate(d.bytes(), in.command);
    if (d.size() >= kTimeDateTextFormSize) {
        append(t, u"  ", formatDateTime(at, u"hh:mm  dd MMMM yyyy"));
        return;
    }
    // Only the BCD form gets here. Byte 1 then tells the kind of time: 0x40 UTC, 0x82 local summer
    // time, 0x80 local winter time.
    const quint8 flags = d.at(1);
    const bool local = flags & 0x80;
    if (flags & 0x40) t += u"UTC";
    if (local) {
        t += u"Local_";
        t += either(flags & 0x02, u"Summer", u"Winter");
        t += u"_time";
    }
    append(t, u"  ", formatDateTime(at, u"hh:mm"));
    if (local) {
        const int weekday = d.at(5);
        // QLocale numbers the days 1 for Monday to 7 for Sunday and has an empty name for other
        // values, so those are raised as an error. The weekday is taken as sent and not compared
        // with the date.
        if (weekday < 1 || weekday > 7) raiseError(err::InvalidCall);
        append(t, QLocale().dayName(weekday, QLocale::LongFormat), u"  ");
    }
    t += formatDateTime(at, u" dd MMMM yyyy");
}

// Two BCD digits; a digit above 9 raises 13.
int bcd(quint8 b) {
    // Without this check 0x2A would come out as 2 * 10 + 10 = 30 and pass for a real value; 0x23
    // reads as 23.
    if ((b >> 4) > 9 || (b & 0x0F) > 9) raiseError(err::TypeMismatch);
    return (b >> 4) * 10 + (b & 0x0F);
}

// ASCII digits at bytes pos .. pos+count-1; any other character raises 13.
int asciiNumber(const DataBytes& d, int pos, int count) {
    int n = 0;
    for (int i = pos; i < pos + count; ++i) {
        const quint8 c = d.at(i);
        if (c < '0' || c > '9') raiseError(err::TypeMismatch);
        // Each digit shifts the earlier ones up a place: "2024" runs through 2, 20, 202 and 2024.
        n = n * 10 + (c - '0');
    }
    return n;
}

// The order is free, as lookup goes by command byte. No entry sets untrimmed, so the cases may
// begin or end with blanks.
constexpr std::array kCases{
    Case{0x02, deviceStatus}, Case{0x05, backlight},     Case{0x06, rawOnly},  Case{0x07, rawOnly},
    Case{0x11, ignition},     Case{0x13, sensors},       Case{0x14, empty},    Case{0x15, countryCoding},
    Case{0x16, empty},        Case{0x17, odometer},      Case{0x18, speedRpm}, Case{0x19, temperature},
    Case{0x1F, timeDate},
};
}  // namespace

std::span<const Case> statusCases() {
    return kCases;
}

qint16 toSignedByte(quint8 value) {
    // Bit 7 counts as -128 and the rest as usual: 0xF6 gives 118 - 128 = -10.
    return qint16((value & 0x7F) - (value & 0x80));
}

QDateTime decodeTimeDate(const QByteArray& data, quint8 command) {
    if (command != kTimeDateCommand) return {};
    const DataBytes d(data);
    int hour, minute, day, month, year;
    // The BCD form has the weekday at byte 5, which is skipped here and read by timeDate. The year
    // takes two bytes: 0x20 0x24 gives 20 * 100 + 24 = 2024.
    if (d.size() < kTimeDateTextFormSize) {
        hour = bcd(d.at(2));
        minute = bcd(d.at(3));
        day = bcd(d.at(4));
        month = bcd(d.at(6));
        year = bcd(d.at(7)) * 100 + bcd(d.at(8));
    } else {
        // Positions count from 1: hour and minute fill bytes 2 to 5, day, month and year bytes 8
        // to 15. Bytes 1, 6 and 7 are not read.
        hour = asciiNumber(d, 2, 2);
        minute = asciiNumber(d, 4, 2);
        day = asciiNumber(d, 8, 2);
        month = asciiNumber(d, 10, 2);
        year = asciiNumber(d, 12, 4);
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute);
    // Digits can each be good and still form 31 February or 25:00, which Qt marks as invalid.
    if (!date.isValid() || !time.isValid()) raiseError(err::TypeMismatch);
    // UTC serves as a neutral label, even for local time: the clock reading stays as sent, with no
    // daylight-saving shift.
    return QDateTime(date, time, Qt::UTC);
}

}  // namespace qm::decoder
