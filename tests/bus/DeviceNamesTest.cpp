// Device, message and diagnostic names: the tables, the names made from hex values, and the reverse lookup.
#include "bus/DeviceNames.h"

#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qm;

namespace {

struct DeviceCase {
    quint8 address;
    const char* shortName;
    const char* longName;
};

// The whole device table, names exactly as shown (trailing blanks included).
constexpr DeviceCase kDeviceTable[] = {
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

}  // namespace

TEST(DeviceNames, EveryTableAddressHasItsExactNames) {
    for (const DeviceCase& c : kDeviceTable) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(getDeviceName(c.address, true, false), QString::fromUtf8(c.shortName));
        EXPECT_EQ(getDeviceName(c.address, false, false), QString::fromUtf8(c.longName));
    }
}

TEST(DeviceNames, AddressesOutsideTheTableAreNamedByTheirHexValue) {
    int unnamed = 0;
    for (int a = 0; a < 256; ++a) {
        const bool inTable = std::any_of(std::begin(kDeviceTable), std::end(kDeviceTable),
                                         [a](const DeviceCase& c) { return c.address == a; });
        if (inTable) continue;
        ++unnamed;
        const QString hex = QStringLiteral("0x") + QString::number(a, 16).rightJustified(2, QLatin1Char('0')).toUpper();
        EXPECT_EQ(getDeviceName(quint8(a), true, false), hex);
        EXPECT_EQ(getDeviceName(quint8(a), false, false), QStringLiteral("Adr_") + hex);
    }
    EXPECT_EQ(unnamed, 256 - 64);
    EXPECT_EQ(getDeviceName(0x5A, true, false), "0x5A");
    EXPECT_EQ(getDeviceName(0x0A, false, false), "Adr_0x0A");
}

TEST(DeviceNames, E31FlagUsesTheE31Table) {
    EXPECT_EQ(getDeviceName(0x80, true, true), "0x80");
    EXPECT_EQ(getDeviceName(0x80, false, true), "Adr_0x80");
    EXPECT_EQ(getDeviceName(0xFF, true, true), "GLO");
    EXPECT_EQ(getDeviceName(0x01, true, true), "MID");
}

TEST(DeviceNames, AddressOfAShortName) {
    struct Case { const char* name; quint8 address; };
    for (const Case& c : {Case{"IKE", 0x80}, Case{"0x5A", 0x5A}, Case{"MID", 0xC0}, Case{"MID1", 0x01},
                          Case{"LOC", 0xFF}, Case{"GM", 0x00}}) {
        EXPECT_EQ(getDeviceAddress(QString::fromLatin1(c.name)), c.address) << c.name;
    }
}

TEST(DeviceNames, TextThatIsNoShortNameRaises380Unprefixed) {
    for (const char* text : {"ike", "0x5a", "IKE ", "Adr_0x5A", "", "Integrated instrument cluster electronics"}) {
        const auto e = qmtest::raisedBy([&] { getDeviceAddress(QString::fromLatin1(text)); });
        ASSERT_TRUE(e.has_value()) << text;
        EXPECT_EQ(e->number(), err::InvalidPropertyValue);
        EXPECT_EQ(e->description(), "Invalid property value");
        EXPECT_EQ(e->source(), kProductName);
    }
}

TEST(DeviceNames, ShortNameRoundTripsForEveryAddress) {
    for (int a = 0; a < 256; ++a) {
        const QString name = getDeviceName(quint8(a), true, false);
        EXPECT_LE(name.size(), 4);
        EXPECT_EQ(getDeviceAddress(name), a) << name.toStdString();
    }
}

TEST(MessageNames, NamesByDirection) {
    struct Case { quint8 sender, receiver, command; const char* name; };
    const Case cases[] = {
        {0x80, 0x3B, 0x1F, "Time & date"},
        {0x3F, 0x68, 0x00, "Read identity"},
        {0x68, 0x3F, 0xA0, "Diagnostic command acknowledged"},
        {0x68, 0x3F, 0x1F, "Cmd_0x1F"},  // with the tester on either side only diagnostic names count
        {0x3F, 0x68, 0x86, "Cmd_0x86"},
        {0x80, 0xBF, 0xFF, "Cmd_0xFF"},
        {0x80, 0xBF, 0x00, "Cmd_0x00"},
        {0x80, 0xBF, 0x86, "Aux Heating/Vent status "},
        {0xD0, 0xBF, 0x5B, "Lamp status"},
        {0x68, 0x18, 0x38, "CD_control"},
        {0xC8, 0x80, 0xD4, "NG Radio Station list"},
        {0x68, 0x3F, 0xB2, "Diagnostic coding error: incorrect coding data"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getMessageName(c.sender, c.receiver, c.command, false), QString::fromUtf8(c.name))
            << int(c.sender) << " " << int(c.receiver) << " " << int(c.command);
}

TEST(MessageNames, DiagnosticNames) {
    EXPECT_EQ(getDiagCommandName(0x50), "Program stepmotor address");
    EXPECT_EQ(getDiagCommandName(0x51), "Program stepmotor address");
    EXPECT_EQ(getDiagCommandName(0x13), "Cmd_0x13");
    EXPECT_EQ(getDiagCommandName(0x69), "Read ZCS/FA");
    EXPECT_EQ(getDiagCommandName(0xFF), "Diagnostic command not acknowledged");
    EXPECT_EQ(getDiagCommandName(0xA3), "Cmd_0xA3");
}

TEST(MessageNames, E31FlagUsesTheE31Names) {
    EXPECT_EQ(getMessageName(0x80, 0xFF, 0x82, true), "Date");
    EXPECT_EQ(getMessageName(0x80, 0x3F, 0x82, true), "Cmd_0x82");
}
