/*
 * Gives E31 frames readable names and a readable text. The names stand in constant rows that are
 * turned into lookup tables on first use, and the direction of a message picks the table its
 * command is looked up in. Data sent to the tester gets one general dump, while other data goes
 * through a table with one decoder per command, hex text being the default. The decoders take data
 * bytes by position counted from 1 and raise an error on a value they can't read;
 * decodeE31MessageData runs them inside decodeOrErrorText, which turns the error into text.
 */
#include "bus/E31.h"

#include "bus/Decoder.h"
#include "bus/DeviceNames.h"
#include "bus/Frame.h"
#include "bus/NameTable.h"
#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "frame/core/QmError.h"

#include <QLocale>

#include <array>
#include <vector>

namespace qm {

namespace {

constexpr DeviceRow kE31Devices[] = {
    {0x00, nullptr, "Body module"},
    {0x01, "MID", "Multi-Information Display"},
    {0x02, "EKM", "Body Electronis Module"},
    {0x09, "ZKE", "Central Body Electronics"},
    {0x3F, "DIA", "Diagnostics"},
    {0xFF, "GLO", "Global"},
};

// Messages between two devices.
constexpr NameRow kE31Messages[] = {
    {0x02, "Date request"},
    {0x03, "Time request"},
    {0x04, "Timer stop"},
    {0x05, "Timer start"},
    {0x48, "Check Control data request"},
    {0x7A, "Device status request"},
    {0x81, "Door status"},
    {0x82, "Date"},
    {0x83, "Time & Memo"},
    {0x86, "Timer"},
    {0x87, "Lap Time"},
    {0x88, "Arrival Time"},
    {0x90, "Vehicle Speed"},
    {0x92, "Consumption 1"},
    {0x93, "Consumption 2"},
    {0x96, "Range"},
    {0x98, "Default Limit"},
    {0x99, "Limit"},
    {0x9C, "Limit control"},
    {0x9D, "Factory Speed Limit"},
    {0xA0, "Outside Temperature"},
    {0xA2, "Distance"},
    {0xAA, "CODE"},
    {0xAC, "Immobiliser status"},
    {0xBC, "Country Coding Units"},
    {0xBD, "Country Coding Region & Language"},
    {0xC0, "Service Indicator"},
    {0xC8, "Check Control Display"},
    {0xE0, "Text Display"},
    {0xF8, "Ignition status"},
    {0xFA, "Vehicle Data request"},
    {0xFC, "Odometer"},
};

// Frames a device sends to the tester.
constexpr NameRow kE31ToTester[] = {
    {0x01, "Device status request"},
    {0x02, "Device status ready"},
    {0xA0, "Diagnostic command acknowledged"},
    {0xA1, "Diagnostic is busy"},
    {0xA2, "Diagnostic command rejected"},
    {0xB0, "Diagnostic parameter error"},
    {0xB1, "Diagnostic function error"},
    {0xB2, "Diagnostic command not supported / Wrong command"},
    {0xFF, "Diagnostic command not acknowledged"},
};

// Check-control messages by data byte 1 of command 0xC8; 76 shows the outside temperature instead.
constexpr NameRow kCheckControlTexts[] = {
    {0x00, "--- Display Off ---"},
    {0x01, "BRAKE ASSIST INACT."},
    {0x02, "LOW BRAKE FLUID"},
    {0x03, "Stop ! Reifenpanne"},
    {0x04, "ENGINE OIL PRESS LOW"},
    {0x05, "COOLANT TEMPERATURE"},
    {0x0A, "PARKING BRAKE"},
    {0x0C, "CHECK LEFT BACKREST"},
    {0x0D, "CHECK RIGHT BACKREST"},
    {0x0E, "CHECK BACKREST LOCK"},
    {0x11, "AHK nicht aktiv"},
    {0x14, "Bremslichter defekt"},
    {0x15, "Bremslichter defekt"},
    {0x16, "Kein Bremslicht"},
    {0x17, "Kein Bremslicht"},
    {0x19, "Katalysator zu heiss"},
    {0x1C, "Überrollschutz defekt"},
    {0x1D, "Dach verriegelt"},
    {0x1F, "Speedlimit"},
    {0x20, "Reichweite xxxx km"},
    {0x21, "RDC maximal 100mph gross"},
    {0x22, "RDC maximal 110mph gross"},
    {0x23, "RDC maximal 125mph gross"},
    {0x24, "RDC maximal 135mph gross"},
    {0x25, "RDC maximal 150mph gross"},
    {0x26, "RDC maximal 160km/h gross"},
    {0x27, "RDC maximal 180km/h gross"},
    {0x28, "RDC maximal 200km/h gross"},
    {0x29, "RDC maximal 220km/h gross"},
    {0x2A, "RDC maximal 240km/h gross"},
    {0x34, "RDC nicht aktiv"},
    {0x37, "TRANS FAIL-SAFE PROG"},
    {0x3E, "BRAKE LININGS"},
    {0x40, "1 BRAKE LIGHT FAIL"},
    {0x42, "LOW BEAM FAILURE"},
    {0x44, "TAIL LIGHT FAILURE"},
    {0x45, "PARKING LIGHT FAIL"},
    {0x46, "F/FOG LIGHT FAILURE"},
    {0x48, "R/FOG LIGHT FAILURE"},
    {0x49, "LIC PLATE FAIL"},
    {0x4B, "TRUNK LID OPEN"},
    {0x4E, "Limit 148 mph"},
    {0x4F, "WASHER FLUID LOW"},
    {0x50, "Luftdruck vorn li"},
    {0x51, "Luftdruck hinten li"},
    {0x52, "Luftdruck vorn re"},
    {0x53, "Luftdruck hinten li"},
    {0x54, "Luftdruck Ersatzrad"},
    {0x61, "CHECK ENGINE OIL LEV"},
    {0x63, "Ölstand Lenkung"},
    {0x64, "AHK Service"},
    {0x6F, "LIGHTS ON?"},
    {0x90, "FASTEN SEAT BELTS"},
    {0x91, "KEY IN IGNITION LOCK"},
    {0xC0, "SEE OWNERS MANUAL"},
};
// 76 is 0x4C. The text table has no row for it and needs none, since checkControl handles this
// code before it looks there.
constexpr quint8 kCheckControlOutsideTemp = 76;

// Stands in for codes without a row. The code is ignored here, so they share one text; the hex
// dump that checkControl appends does not show the code either.
QString unnamedCheckControl(quint8) {
    return QStringLiteral("Check Control");
}

// The tester's requests: the diagnostic request names, without 0x69 and 0x9D.
std::vector<NameRow> testerRequestRows() {
    std::vector<NameRow> rows;
    // The bound is exclusive: 0x9F would still be taken, 0xA0 is not. A code left out here is
    // still accepted by the lookup but gets its name from unnamedCommand.
    for (const NameRow& row : diagnosticNameRows())
        if (row.code < 0xA0 && row.code != 0x69 && row.code != 0x9D) rows.push_back(row);
    return rows;
}

// A static inside the function is built on the first call, so it does not depend on the order in
// which source files are initialised. It must stay static: getE31DeviceName returns references
// taken from it.
const NameTable& e31ShortNames() {
    static const NameTable table(kE31Devices, true);
    return table;
}

const NameTable& e31LongNames() {
    static const NameTable table(kE31Devices, false);
    return table;
}

const NameTable& e31MessageNames() {
    static const NameTable table(kE31Messages, unnamedCommand);
    return table;
}

const NameTable& e31ToTesterNames() {
    static const NameTable table(kE31ToTester, unnamedCommand);
    return table;
}

// The row vector exists only while the table is being constructed, so the table must take over
// what it needs from the rows by then.
const NameTable& e31FromTesterNames() {
    static const NameTable table(testerRequestRows(), unnamedCommand);
    return table;
}

const NameTable& checkControlTexts() {
    static const NameTable table(kCheckControlTexts, unnamedCheckControl);
    return table;
}

// --- Reading the data -------------------------------------------------------------------------------------

// A byte's two hex digits read as a decimal number (0x12 reads 12); digits A to F raise 13.
int decimalReading(quint8 value) {
    const int high = value >> 4;
    const int low = value & 0x0F;
    // Keeps the result within 0 to 99. Callers must sort out filler bytes such as 0xFF first,
    // because both of its digits are 15 and raise here.
    if (high > 9 || low > 9) raiseError(err::TypeMismatch);
    return high * 10 + low;
}

// Bits count from 0, so bit 7 is the one that the mask 0x7F removes in the decoders below.
bool bit(quint8 value, int n) {
    return isBitSet(value, n);
}

// One decimal in the user's locale, without digit grouping ("0.0").
QString oneDecimal(double value) {
    QLocale locale;
    // Values can reach four digits before the decimal sign: vehicleSpeed gives at most (255 * 100
    // + 255) / 10 = 2575.5, which many locales would otherwise print with a separator after the 2.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 1);
}

// The display text without blanks at either end.
QString withoutOuterBlanks(QByteArrayView text) { return fromCp1252(trimBlanks(text)); }

// --- Command cases ----------------------------------------------------------------------------------------

using E31Case = QString (*)(const QByteArray& data);

QString noText(const QByteArray&) {
    return {};
}

QString date(const QByteArray& d) {
    // The year is read as a number only to choose the century: 51 to 99 become 19xx, 00 to 50
    // become 20xx. The text itself takes the hex digits as they are, so 24 12 93 gives
    // "24/12/1993". The first two bytes are not checked for being decimal.
    const int year = decimalReading(byteAtPosition(d, 3));
    QString text = ByteHexAt(d, 1) + QLatin1Char('/') + ByteHexAt(d, 2) + QLatin1Char('/') +
                   (year > 50 ? QStringLiteral("19") : QStringLiteral("20")) + ByteHexAt(d, 3);
    // The weekday is an optional fourth byte; a date of three bytes ends after the year.
    if (d.size() >= 4) {
        const int weekday = decimalReading(byteAtPosition(d, 4));  // 1 is Monday
        // QLocale returns an empty name for a day outside 1 to 7, which would leave the date with
        // a bare comma at its end. Raising replaces the whole text with the error text.
        if (weekday < 1 || weekday > 7) raiseError(err::InvalidCall);
        text += QStringLiteral(", ") + QLocale().dayName(weekday, QLocale::ShortFormat);
    }
    return text;
}

QString timeAndMemo(const QByteArray& d) {
    const quint8 minutes = byteAtPosition(d, 1);
    const quint8 hours = byteAtPosition(d, 2);
    // Must come before the hours are read: 0xFF masked with 0x3F leaves 0x3F, whose low digit 15
    // would raise.
    if (minutes == 0xFF && hours == 0xFF) return QStringLiteral("--:--");
    // The hours byte carries two flags above its six value bits. With minutes 0x45 and hours 0x92,
    // bit 7 is set, bit 6 is clear and 0x12 remains, which gives "Time 12:45 Memo_On".
    return (bit(hours, 6) ? QStringLiteral("Memo_Set") : QStringLiteral("Time ")) +
           QStringLiteral("%1").arg(decimalReading(hours & 0x3F), 2, 10, QLatin1Char('0')) + QLatin1Char(':') +
           ByteHexAt(d, 1) + QStringLiteral(" Memo_") + (bit(hours, 7) ? QStringLiteral("On") : QStringLiteral("Off"));
}

QString vehicleSpeed(const QByteArray& d) {
    // Both bytes are plain binary here, not decimal digits, and the low one comes first. Low 34
    // and high 12 make 1234 tenths, shown as 123.4.
    return oneDecimal((byteAtPosition(d, 2) * 100 + byteAtPosition(d, 1)) / 10.0) + QStringLiteral(" kmph");
}

QString consumption(const QByteArray& d) {
    const quint8 low = byteAtPosition(d, 1);
    const quint8 high = byteAtPosition(d, 2);
    // The two bytes are coded differently: the high one is binary without its top bit, the low one
    // holds two decimal digits. High 0x00 and low 0x85 give 85 tenths, so 8.5. A low byte of 0xFF
    // has no decimal reading, so the no-value test has to come first.
    const QString value = high >= 0x7F && low == 0xFF
                              ? QStringLiteral("--.-")
                              : oneDecimal(((high & 0x7F) * 100 + decimalReading(low)) / 10.0);
    return value + QStringLiteral(" l/100km");
}

QString range(const QByteArray& d) {
    const quint8 low = byteAtPosition(d, 1);
    const quint8 high = byteAtPosition(d, 2);
    // The filler pair is tested first because decimalReading raises on 0xFF. Otherwise the high
    // byte gives the hundreds: low 0x50 and high 0x04 read as 450 km.
    const QString value = low == 0xFF && high == 0xFF
                              ? QStringLiteral("---")
                              : QString::number((decimalReading(high) & 15) * 100 + decimalReading(low));
    return value + QStringLiteral(" km");
}

QString limitControl(const QByteArray& d) {
    // Fewer than two bytes count as 0 and so read "Off", like an explicit zero. Low 0x20 and high
    // 0x01 give 1 * 100 + 20 = 120 kmph.
    const int value = d.size() >= 2 ? decimalReading(byteAtPosition(d, 2)) * 100 + decimalReading(byteAtPosition(d, 1)) : 0;
    return value == 0 ? QStringLiteral("Off") : QString::number(value) + QStringLiteral(" kmph");
}

QString distance(const QByteArray& d) {
    const quint8 low = byteAtPosition(d, 1);
    const quint8 high = byteAtPosition(d, 2);
    QString value;
    // This has to precede the sign test, since 0xFF also has bit 7 set and would start a negative
    // number.
    if (low == 0xFF && high == 0xFF) {
        value = QStringLiteral("---");
    } else {
        // The sign is a separate flag, not two's complement: low 0x50 and high 0x81 give "-150
        // km".
        if (bit(high, 7)) value = QStringLiteral("-");
        value += QString::number((high & 0x7F) * 100 + decimalReading(low));
    }
    return value + QStringLiteral(" km");
}

QString countryUnits(const QByteArray& d) {
    // Only bit 1 of the first byte is put into words; the hex text after it keeps the rest of the
    // data visible.
    return QStringLiteral("Cons=") + (bit(byteAtPosition(d, 1), 1) ? QStringLiteral("MPG") : QStringLiteral("l/100km")) +
           QStringLiteral(", ") + dataHexText(d);
}

// The service bar is never filled: its value is not carried by this message, so it stays blank.
QString serviceIndicator(const QByteArray& d) {
    const quint8 flags = byteAtPosition(d, 2);
    QString text = QStringLiteral("[       ]");
    // The flags are independent and may appear together: 0x05 sets bits 0 and 2 and adds both
    // OIL-SERVICE and INSPECTION.
    if (bit(flags, 0)) text += QStringLiteral(" OIL-SERVICE");
    if (bit(flags, 2)) text += QStringLiteral(" INSPECTION");
    if (bit(flags, 3)) text += QStringLiteral(" Timed_Inspection");
    return text + QStringLiteral(", ") + dataHexText(d);
}

QString checkControl(const QByteArray& d) {
    const quint8 code = byteAtPosition(d, 1);
    QString text;
    if (code == kCheckControlOutsideTemp) {
        const quint8 temp = byteAtPosition(d, 2);
        // Sign and magnitude, not two's complement: 0x85 reads -5, 0x05 reads +5, and zero is
        // shown with a sign as well.
        text = QStringLiteral("EXT.TEMP. ") + (bit(temp, 7) ? QLatin1Char('-') : QLatin1Char('+')) +
               QString::number(temp & 0x7F) + QStringLiteral(u"°C");
    } else {
        text = checkControlTexts()[code];
    }
    // DB2 is the byte after the code, so mid(1) drops the code, which the text already stands for.
    return text + QStringLiteral("   DB2...DBn=") + quotedHexText(d.mid(1));
}

QString textDisplay(const QByteArray& d) {
    // Blanks are cut only inside the quotes; the hex text is made from the untouched data and
    // still shows them.
    return QLatin1Char('"') + withoutOuterBlanks(d) + QStringLiteral("\", ") + dataHexText(d);
}

QString ignition(const QByteArray& d) {
    const quint8 key = byteAtPosition(d, 1);
    QString text;
    // "Off" needs the whole byte to be zero. The positions add up, so 0x03 reads " Pos1_Acc
    // Pos2_On", and a byte with only higher bits set adds nothing.
    if (key == 0) text = QStringLiteral(" Off");
    if (bit(key, 0)) text += QStringLiteral(" Pos1_Acc");
    if (bit(key, 1)) text += QStringLiteral(" Pos2_On");
    if (bit(key, 2)) text += QStringLiteral(" Pos3_Start");
    const quint8 status = byteAtPosition(d, 2);
    if (bit(status, 2)) text += QStringLiteral(" CODE");
    if (bit(status, 3)) text += QStringLiteral(" Blinking");
    return text;
}

struct E31CaseRow {
    quint8 command;
    E31Case decode;
};

// A command without a row here is shown as hex text. The noText rows are therefore needed to keep
// a message's data out of the display, and if a command had two rows the later one would win.
constexpr E31CaseRow kE31Cases[] = {
    {0x02, noText},       {0x03, noText},       {0x48, noText},           {0x87, noText},
    {0x81, dataHexText},  {0x82, date},         {0x83, timeAndMemo},      {0x90, vehicleSpeed},
    {0x92, consumption},  {0x93, consumption},  {0x96, range},            {0x9C, limitControl},
    {0xA2, distance},     {0xBC, countryUnits}, {0xC0, serviceIndicator}, {0xC8, checkControl},
    {0xE0, textDisplay},  {0xF8, ignition},
};

E31Case findE31Case(quint8 command) {
    static const std::array<E31Case, 256> table = [] {
        std::array<E31Case, 256> t{};
        // The array starts out with null pointers, so it is filled with the default before the
        // rows are laid over it. With 256 entries each possible command byte has a function to
        // call, and findE31Case needs no check.
        t.fill(dataHexText);
        for (const E31CaseRow& row : kE31Cases) t[row.command] = row.decode;
        return t;
    }();
    return table[command];
}

}  // namespace

const QString& getE31DeviceName(quint8 address, bool shortName) {
    return shortName ? e31ShortNames()[address] : e31LongNames()[address];
}

const QString& getE31MessageName(quint8 sender, quint8 receiver, quint8 command) {
    // The sender is tested first, so a frame with the tester at both ends is named as a request.
    if (sender == kTesterAddress) return e31FromTesterNames()[command];
    if (receiver == kTesterAddress) return e31ToTesterNames()[command];
    return e31MessageNames()[command];
}

QString decodeE31MessageData(quint8 /*sender*/, quint8 receiver, quint8 command, const QByteArray& data) {
    return decodeOrErrorText(data, [&] {
        // Replies must branch off before the command lookup because their codes overlap with those
        // between devices: 0xA2 is a rejected command here but a distance there. Requests from the
        // tester do go through the lookup.
        if (receiver == kTesterAddress) return dataAndPrintableText(data);
        return findE31Case(command)(data);
    });
}

}  // namespace qm
