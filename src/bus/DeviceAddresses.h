#pragma once
// The device table of the whole program (every known bus address with its short and long name) and the
// addresses the code names. Each named address is looked up in the table by its short name while compiling, so a
// constant cannot drift from the table and a misspelt name does not build.
#include "bus/NameTable.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace qm {

inline constexpr DeviceRow kDeviceTable[] = {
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

namespace dev {

// The address whose short name is `shortName`; a name missing from the table does not compile.
consteval quint8 addressOf(std::string_view shortName) {
    for (const DeviceRow& row : kDeviceTable)
        if (shortName == row.shortName) return row.address;
    throw "no device of that short name";
}

inline constexpr quint8 kEngine = addressOf("DME");
inline constexpr quint8 kCheckControl = addressOf("CCM");
inline constexpr quint8 kGt = addressOf("GT");
inline constexpr quint8 kTester = addressOf("DIA");  // the program itself when it asks a device
inline constexpr quint8 kSteeringWheel = addressOf("MFL");
inline constexpr quint8 kClimate = addressOf("IHKA");
inline constexpr quint8 kPdc = addressOf("PDC");
inline constexpr quint8 kRadio = addressOf("RAD");
inline constexpr quint8 kDsp = addressOf("DSP");
inline constexpr quint8 kNavComputer = addressOf("NAV");
inline constexpr quint8 kCluster = addressOf("IKE");
inline constexpr quint8 kRearMid = addressOf("FID");
inline constexpr quint8 kGlobal = addressOf("GLO");  // every device
inline constexpr quint8 kMid = addressOf("MID");
inline constexpr quint8 kTelephone = addressOf("TEL");
inline constexpr quint8 kTcu = addressOf("TCU");
inline constexpr quint8 kLightModule = addressOf("LCM");
inline constexpr quint8 kDisplayGroup = addressOf("ANZV");
inline constexpr quint8 kVideoModule = addressOf("VID");
inline constexpr quint8 kBoardMonitor = addressOf("BMBT");
inline constexpr quint8 kLocal = addressOf("LOC");

}  // namespace dev

// Short names fit the four columns of the decoded line, and none looks like a made-up "0x.." name, so every
// short name belongs to exactly one address.
static_assert(std::all_of(std::begin(kDeviceTable), std::end(kDeviceTable), [](const DeviceRow& d) {
    const std::string_view s(d.shortName);
    return s.size() <= 4 && !s.starts_with("0x");
}));

}  // namespace qm
