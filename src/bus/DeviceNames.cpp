#include "bus/DeviceNames.h"

#include "bus/E31.h"
#include "bus/Frame.h"
#include "bus/NameTable.h"
#include "frame/QmError.h"

#include <QHash>

#include <algorithm>
#include <string_view>

namespace qm {

namespace {

constexpr DeviceRow kDevices[] = {
    {0x00, "GM", "Body module"},
    {0x01, "MID1", "Multi-Info Display (1st generation)"},
    {0x02, "EKM", "Body Electronics Module"},
    {0x08, "SHD", "Sunroof"},
    {0x09, "ZKE", "Central Body Electronics"},
    {0x12, "DME", "Digital motor electronics (ECU)"},
    {0x18, "CDC", "CD changer"},
    {0x24, "HKM", "Boot lid control unit"},
    {0x28, "FUM", "Radio clock control module "},
    {0x30, "CCM", "Check control module"},
    {0x32, "EGS", "Electronic transmission control"},
    {0x3B, "GT", "Graphics driver"},
    {0x3F, "DIA", "Diagnostics"},
    {0x40, "FBZV", "Radio-control system (Remote central locking)"},
    {0x43, "GTF", "Rear graphics driver"},
    {0x44, "EWS", "EWSIII immobiliser control unit"},
    {0x46, "CID", "Central information display"},
    {0x47, "FMBT", "Rear monitor controls"},
    {0x50, "MFL", "Multi-function steering wheel"},
    {0x51, "MML", "Mirror memory Left"},
    {0x56, "ASC", "Anti-lock braking system with ASC"},
    {0x57, "LWS", "Steering angle sensor"},
    {0x5B, "IHKA", "Heater + automatic A/C control"},
    {0x60, "PDC", "Park distance control"},
    {0x65, "EKP", "Electronically controlled fuel pump control unit"},
    {0x66, "AHL", "Adaptive headlight control unit"},
    {0x67, "ONL", "ONL"},
    {0x68, "RAD", "Radio"},
    {0x6A, "DSP", "Digital sound processor amplifier"},
    {0x6B, "STH", "Park heating"},
    {0x70, "RDC", "Tyre pressure monitoring system"},
    {0x72, "SM", "Seat memory"},
    {0x73, "SDRS", "Satelite digital radio"},
    {0x74, "SOR", "Seat occupancy recognition unit"},
    {0x76, "CDCD", "CD changer DIN"},
    {0x7F, "NAV", "Navigation (Europe)"},
    {0x80, "IKE", "Integrated instrument cluster electronics"},
    {0x81, "RCSC", "Revolution counter/steering column"},
    {0x9A, "HAC", "Headlight aim control"},
    {0x9B, "MMR", "Mirror memory Right"},
    {0x9C, "CVM", "Cabrio folding top module"},
    {0xA0, "FID", "Multi-information display, rear"},
    {0xA4, "AB", "Airbag control module"},
    {0xA6, "GR", "Cruise control"},
    {0xA7, "FHK", "Rear climate control"},
    {0xA8, "NAC", "Navigation system (Chinese)"},
    {0xAC, "EHC", "Electronic height control"},
    {0xB0, "SES", "Voice recognition unit"},
    {0xBB, "NAJ", "Navigation system (Japanese)"},
    {0xBF, "GLO", "Global"},
    {0xC0, "MID", "Multi-information display"},
    {0xC8, "TEL", "Telephone"},
    {0xCA, "TCU", "Telematics Control Unit"},
    {0xD0, "LCM", "Light check module"},
    {0xDA, "SMAD", "Seat memory assistant driver"},
    {0xE0, "IRIS", "Integrated radio information system"},
    {0xE7, "ANZV", "Display group"},
    {0xE8, "RLS", "Rain and headlight sensor"},
    {0xEA, "DSPC", "Digital signal processor controller"},
    {0xED, "VID", "Video module"},
    {0xF0, "BMBT", "On-board monitor control panel"},
    {0xF1, "PIC", "Programmable Controller (custom device)"},
    {0xF5, "CSU", "Centre switch control unit"},
    {0xFF, "LOC", "Local"},
};

// Short names fit the four columns of the decoded line, and none looks like a made-up "0x.." name, so every
// short name belongs to exactly one address.
static_assert(std::all_of(std::begin(kDevices), std::end(kDevices), [](const DeviceRow& d) {
    const std::string_view s(d.shortName);
    return s.size() <= 4 && !s.starts_with("0x");
}));

constexpr NameRow kMessages[] = {
    {0x01, "Device status request"},
    {0x02, "Device status ready"},
    {0x03, "Bus status request"},
    {0x04, "Bus status"},
    {0x05, "Backlight Control"},
    {0x06, "Identification"},
    {0x07, "Gong status"},
    {0x0C, "Vehicle control"},
    {0x10, "Ignition status request"},
    {0x11, "Ignition status"},
    {0x12, "IKE sensor status request"},
    {0x13, "IKE sensor status"},
    {0x14, "Country coding status request"},
    {0x15, "Country coding status"},
    {0x16, "Odometer request"},
    {0x17, "Odometer"},
    {0x18, "Speed/RPM"},
    {0x19, "Temperature"},
    {0x1A, "IKE Text/Gong"},
    {0x1B, "IKE text status"},
    {0x1C, "Gong"},
    {0x1D, "Temperature request"},
    {0x1F, "Time & date"},
    {0x20, "Display status"},
    {0x21, "Menu Text"},
    {0x22, "Text display confirmation"},
    {0x23, "Display Text"},
    {0x24, "Update Text"},
    {0x27, "MID display request"},
    {0x28, "MID denied access"},
    {0x29, "Report MID display"},
    {0x2A, "On-board computer special indicators"},
    {0x2B, "Telephone indicators"},
    {0x2C, "Telephone status"},
    {0x2D, "Telephone number"},
    {0x31, "Button"},
    {0x32, "Volume Control"},
    {0x33, "Part number status"},
    {0x34, "DSP equaliser button"},
    {0x35, "Car memory response"},
    {0x36, "Audio_control"},
    {0x37, "Select Menu"},
    {0x38, "CD_control"},
    {0x39, "CD_status"},
    {0x3A, "Recirculating air control"},
    {0x3B, "Radio/Telephone control"},
    {0x3C, "DSP preset sound patterns"},
    {0x40, "On-board computer set data"},
    {0x41, "On-board computer data request"},
    {0x42, "On-board computer scroll"},
    {0x43, "Mono display"},
    {0x44, "E46 IKE text"},
    {0x45, "Radio status request"},
    {0x46, "LCD clear"},
    {0x47, "BM Status"},
    {0x48, "BM Button"},
    {0x49, "BM_Knob"},
    {0x4A, "Cassette control"},
    {0x4B, "Cassette status"},
    {0x4E, "Audio source selection"},
    {0x4F, "RGB control"},
    {0x50, "Checkcontrol sensor request"},
    {0x51, "Checkcontrol sensors"},
    {0x52, "Text Display Update"},
    {0x53, "Vehicle data request"},
    {0x54, "Vehicle data status"},
    {0x55, "Service Interval Display"},
    {0x56, "Light control status request"},
    {0x57, "Check Control button"},
    {0x58, "Headlight wipe interval"},
    {0x59, "Light control status"},
    {0x5A, "Lamp status request"},
    {0x5B, "Lamp status"},
    {0x5C, "Light dimmer"},
    {0x5D, "Light dimmer status request"},
    {0x5E, "LAM sensor"},
    {0x5F, "Info swap"},
    {0x60, "Suspension control status request"},
    {0x61, "Suspension control"},
    {0x62, "RDC status"},
    {0x6D, "Mirror control"},
    {0x70, "Remote control central locking status"},
    {0x71, "Rain sensor status"},
    {0x72, "ChkCtrl Remote Central Locking"},
    {0x73, "Immobiliser status request"},
    {0x74, "Immobiliser status"},
    {0x75, "Wiper status request"},
    {0x76, "Crash Alarm"},
    {0x77, "Wiper status"},
    {0x78, "Seat Memory"},
    {0x79, "Doors/flaps status request"},
    {0x7A, "Doors/flaps status"},
    {0x7C, "Sunroof status"},
    {0x7D, "Sunroof control"},
    {0x83, "Air conditioning compressor status"},
    {0x86, "Aux Heating/Vent status "},
    {0x87, "Aux Heating/Vent status request"},
    {0x92, "Heater status"},
    {0x93, "Heater status request"},
    {0x9F, "Headphone status"},
    {0xA1, "Current position request"},
    {0xA2, "Current position"},
    {0xA3, "Current location request"},
    {0xA4, "Current location"},
    {0xA5, "Screen Text"},
    {0xA6, "Special indicators"},
    {0xA7, "TMC status request"},
    {0xA8, "TMC data"},
    {0xA9, "Telephone data"},
    {0xAA, "Nav Control"},
    {0xAB, "Remote control status"},
    {0xD4, "NG Radio Station list"},
};

// Diagnostic request commands (below 0xA0) and reply status bytes.
constexpr NameRow kDiagnostics[] = {
    {0x00, "Read identity"},
    {0x01, "Write identity"},
    {0x02, "Read AIS"},
    {0x03, "Write AIS"},
    {0x04, "Read fault memory"},
    {0x05, "Clear fault memory"},
    {0x06, "Read memory"},
    {0x07, "Write memory"},
    {0x08, "Read coding data"},
    {0x09, "Write coding data"},
    {0x0A, "Request coding data checksum"},
    {0x0B, "Read IO status"},
    {0x0C, "Set IO status"},
    {0x0D, "Read system address"},
    {0x0E, "Read test stamp"},
    {0x0F, "Set test stamp"},
    {0x10, "Clear memory"},
    {0x11, "Read OS boot mode"},
    {0x12, "Reset control unit"},
    {0x14, "Read fault shadow memory"},
    {0x1B, "Read config data"},
    {0x1C, "Set config data"},
    {0x30, "Selftest"},
    {0x31, "Download test program"},
    {0x32, "Start test program"},
    {0x33, "Stop test program"},
    {0x34, "HW manufacturer selftest"},
    {0x40, "Read adjustment value"},
    {0x41, "Set adjustment value"},
    {0x42, "Program adjustment value"},
    {0x43, "Delete adaptive value"},
    {0x50, "Program stepmotor address"},
    {0x51, "Program stepmotor address"},
    {0x52, "Delete stepmotor address"},
    {0x53, "Read manufacturer data"},
    {0x54, "Write manufacturer data"},
    {0x69, "Read ZCS/FA"},
    {0x80, "Read crash telegram"},
    {0x81, "Delete crash telegram"},
    {0x90, "Login"},
    {0x9D, "Power down"},
    {0x9F, "Terminate diagnostic mode"},
    {0xA0, "Diagnostic command acknowledged"},
    {0xA1, "Diagnostic is busy"},
    {0xA2, "Diagnostic command rejected"},
    {0xB0, "Diagnostic parameter error"},
    {0xB1, "Diagnostic function error"},
    {0xB2, "Diagnostic coding error: incorrect coding data"},
    {0xFF, "Diagnostic command not acknowledged"},
};

const NameTable& deviceShortNames() {
    static const NameTable table(kDevices, true);
    return table;
}

const NameTable& deviceLongNames() {
    static const NameTable table(kDevices, false);
    return table;
}

const NameTable& messageNames() {
    static const NameTable table(kMessages, unnamedCommand);
    return table;
}

const NameTable& diagNames() {
    static const NameTable table(kDiagnostics, unnamedCommand);
    return table;
}

}  // namespace

std::span<const NameRow> diagnosticNameRows() {
    return kDiagnostics;
}

QString getDeviceName(quint8 address, bool shortName, bool e31) {
    if (e31) return getE31DeviceName(address, shortName);
    return shortName ? deviceShortNames()[address] : deviceLongNames()[address];
}

quint8 getDeviceAddress(const QString& shortName) {
    static const QHash<QString, quint8> addresses = [] {
        QHash<QString, quint8> h;
        for (int a = 255; a >= 0; --a) h.insert(deviceShortNames()[quint8(a)], quint8(a));  // lowest address wins
        return h;
    }();
    const auto it = addresses.constFind(shortName);
    if (it == addresses.constEnd()) raiseError(err::InvalidPropertyValue);
    return it.value();
}

QString getMessageName(quint8 sender, quint8 receiver, quint8 command, bool e31) {
    if (e31) return getE31MessageName(sender, receiver, command);
    if (sender == kTesterAddress || receiver == kTesterAddress) return getDiagCommandName(command);
    return messageNames()[command];
}

QString getDiagCommandName(quint8 code) {
    return diagNames()[code];
}

}  // namespace qm
