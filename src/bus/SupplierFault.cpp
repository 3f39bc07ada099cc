/*
 * Looks up display texts for supplier codes and device fault codes in two constant tables. Each
 * lookup builds a hash from its table on the first call and keeps it for later ones, so a new
 * entry needs only a new row. Supplier codes are matched as text, faults by a number packed from
 * the device address and the fault code. An unknown code is no error: a supplier code falls back
 * to itself or its hex digits, a fault to a fixed word.
 */
#include "bus/SupplierFault.h"

#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"

#include <QHash>

namespace qm {

namespace {

// One supplier entry. The code is matched character by character, so case and leading zeros count:
// "D9" is found, "d9" is not.
struct SupplierRow {
    const char* code;
    const char* name;
};

// Two hex digits of the supplier byte (binary identities) or ten characters (ASCII identities).
constexpr SupplierRow kSuppliers[] = {
    {"00", "Siemens"},
    {"0000000000", "Siemens"},
    {"01", "Reinshagen (Delphi)"},
    {"02", "Kostal"},
    {"03", "Hella"},
    {"04", "Siemens"},
    {"07", "Helbako"},
    {"08", "Bosch"},
    {"09", "Loewe -> Lear"},
    {"10", "VDO"},
    {"14", "SWF"},
    {"16", "Philips / Siemens VDO"},
    {"0103708.21", "Philips / Siemens VDO"},
    {"17", "Alpine"},
    {"19", "Kammerer"},
    {"20", "Becker"},
    {"22", "Alps"},
    {"23", "Continental"},
    {"24", "Temic"},
    {"26", "MotoMeter"},
    {"34", "VDO"},
    {"0108788.10", "VDO"},
    {"0145067.10", "VDO"},
    {"41", "Megamos"},
    {"46", "Gemel"},
    {"56", "Siemens VDO Automotive"},
    {"57", "Visteon"},
    {"D9", "Webasto"},
};

// One fault of one device. Both numbers are single bytes, and a constant above 255 in a row does
// not compile, which faultKey relies on.
struct FaultRow {
    quint8 address;
    quint8 code;
    const char* text;
};

// Addresses are written in hex and codes in decimal, so {0x80, 32} is code 0x20. A code has a
// meaning only together with its address: 1 stands for different faults at 0x80, 0xAC and 0xF0. If
// a pair were listed twice, the later row would win, as the hash insert replaces the earlier text.
constexpr FaultRow kFaults[] = {
    {0x00, 7, "Anti-theft alarm system: Siren, Radio interior protection. Tilt alarm sensor or Wire STDWA Short "
              "circuit to ground or Open circuit"},
    {0x00, 11, "Power Window: Open circuit Motor or relay Driver's side rear door"},
    {0x00, 13, "Power Window: Open circuit Jam protection strip or de-standardisation. Error EKS Electronic "
               "Driver's door"},
    {0x00, 14, "Power Window: Open circuit Jam protection strip or de-standardisation. Error EKS Electronic "
               "Passenger door"},
    {0x00, 15, "Power Window: Open circuit Jam protection strip or de-standardisation. Error EKS Electronic "
               "Driver's side rear door"},
    {0x00, 16, "Power Window: Open circuit Jam protection strip or de-standardisation. Error EKS Electronic "
               "Passenger side rear door"},
    {0x00, 58, "Wiper switch (Potentiometer): Open circuit or Short circuit to batt+"},
    {0x00, 66, "Anti-theft alarm system: Interior protection"},
    {0x56, 6, "Wheel sensor front right"},
    {0x56, 67, "Electromagnetic field susceptibility"},
    {0x68, 5, "Internal CD-drive: read-error"},
    {0x80, 1, "Fuel consuming signal from engine control unit faulty"},
    {0x80, 2, "Fuel consuming signal (ti-II) from engine control unit faulty"},
    {0x80, 3, "Road signal from ABS/ASC/DSC control unit faulty"},
    {0x80, 4, "RPM (tD) from engine control unit faulty"},
    {0x80, 5, "Coolant temperature sensor faulty"},
    {0x80, 6, "Temperature sensor faulty"},
    {0x80, 7, "Outside temperature sensor"},
    {0x80, 8, "Fuel level sensor 1 (Fuel pump side)"},
    {0x80, 9, "Fuel level sensor 2 (without fuel pump)"},
    {0x80, 16, "Voltage too high at the power supply"},
    {0x80, 17, "EGS signal disturbed"},
    {0x80, 18, "Power supply Pin 15"},
    {0x80, 19, "Power supply Pin R"},
    {0x80, 20, "Service Interval Display (SAI) Reset"},
    {0x80, 21, "Pressure Switch"},
    {0x80, 22, "Gong Sound(T1)"},
    {0x80, 23, "Gong Sound(T2)"},
    {0x80, 24, "Gong Sound(T3)"},
    {0x80, 25, "Current too high in the instrument cluster"},
    {0x80, 32, "Internal error in the LCM module"},
    {0x80, 189, "Electronic braking-force distribution - Instrument cluster (IKE High) kom"},
    {0x80, 199, "Tank Sensor 1 (fuel-pump side)"},
    {0xA4, 5, "Side airbag, front left"},
    {0xA4, 26, "Seat occupance sensor 1"},
    {0xA4, 147, "Side airbag sensor, right door"},
    {0xAC, 1, "Ride-level sensor, left - Height/loading sensor"},
    {0xAC, 9, "Control-time fault 'Lowering' - Lower control time"},
    {0xCA, 122, "Transport (power saving) mode active"},
    {0xCA, 145, "Primary GSM antenna disconnected/shorted"},
    {0xCA, 152, "Microphone disconnected"},
    {0xD0, 14, "Diagnose lead U12/1 defect"},
    {0xD0, 31, "Stepping motor defect"},
    {0xD0, 32, "Reserve block 3"},
    {0xD0, 129, "Headlight High beam, right, faulty"},
    {0xD0, 145, "Turn indicator, rear right faulty"},
    {0xD0, 150, "Reversing lamp, left, faulty"},
    {0xD0, 153, "Number-plate light faulty"},
    {0xF0, 1, "Watchdog reset"},
    {0xF0, 3, "Radio status telegram timeout"},
    {0xF0, 6, "Radio status telegram timeout"},
    {0xF0, 11, "I-bus send error"},
    {0xF0, 22, "Checksum error due to sudden voltage drop"},
};

// The address fills the high byte and the code the low one, so different pairs never share a key:
// 0x80 with code 16 gives 0x8010.
constexpr quint16 faultKey(quint8 address, quint8 code) {
    return quint16(address << 8 | code);
}

}  // namespace

QString getSupplierName(const QString& code) {
    // Filled by the lambda once, on first use; the language makes a second thread arriving
    // meanwhile wait until it is complete.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> h;
        for (const SupplierRow& row : kSuppliers) h.insert(QString::fromLatin1(row.code), QString::fromUtf8(row.name));
        return h;
    }();
    if (const auto it = names.constFind(code); it != names.constEnd()) return it.value();
    // The hex digits are not looked up again: "A" gives "41", not the name listed under "41". An
    // empty code matches neither test and comes back empty.
    if (code.size() == 1) return BytesToHex(toCp1252(code));
    return code;
}

QString getFaultText(quint8 address, qint16 code) {
    static const QHash<quint16, QString> texts = [] {
        QHash<quint16, QString> h;
        for (const FaultRow& row : kFaults) h.insert(faultKey(row.address, row.code), QString::fromUtf8(row.text));
        return h;
    }();
    // The range has to be tested before the cast to quint8: 263 would otherwise wrap to 7 and, at
    // address 0x00, return the siren text, and -1 would become 255.
    if (code >= 0 && code <= 0xFF)
        if (const auto it = texts.constFind(faultKey(address, quint8(code))); it != texts.constEnd())
            return it.value();
    // Reached both by a pair without a row and by a code outside 0 to 255.
    return QStringLiteral("Unknown");
}

}  // namespace qm
