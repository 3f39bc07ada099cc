// Device, message and diagnostic names: the tables, the names made from hex values, and the reverse lookup.
#include "bus/DeviceNames.h"

#include "bus/DeviceAddresses.h"
#include "bus/Frame.h"

#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>

using namespace qm;

namespace {

// The digits are padded and put in upper case before the prefix is joined, so the x stays small:
// 10 gives "a", then "0a", then "0A", and the result is "0x0A".
QString hexName(int address) {
    return QStringLiteral("0x") + QString::number(address, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

// Searches the table directly instead of asking the name lookup, so the test below has its own
// answer to compare the lookup with.
bool inTable(int address) {
    return std::any_of(std::begin(kDeviceTable), std::end(kDeviceTable),
                       [address](const DeviceRow& row) { return row.address == address; });
}

}  // namespace

// Every address has a short name of at most four characters that belongs to it alone, so the name leads back to
// the address; an address outside the table is named by its hex value.
TEST(DeviceNames, EveryAddressHasItsOwnShortNameThatLeadsBack) {
    QSet<QString> names;
    // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would not end.
    for (int a = 0; a < 256; ++a) {
        const QString shortName = getDeviceName(quint8(a), true, false);
        const QString longName = getDeviceName(quint8(a), false, false);
        // The checks below don't print the address themselves; the trace adds the short name to
        // each failure.
        SCOPED_TRACE(shortName.toStdString());
        EXPECT_FALSE(shortName.isEmpty());
        // A hex name such as "0x5A" uses exactly the four characters allowed.
        EXPECT_LE(shortName.size(), 4);
        EXPECT_FALSE(names.contains(shortName));
        names.insert(shortName);
        EXPECT_EQ(getDeviceAddress(shortName), a);
        if (inTable(a)) {
            // A table name starting with 0x could be mistaken for the hex form kept for addresses
            // outside the table.
            EXPECT_FALSE(shortName.startsWith(QStringLiteral("0x")));
            EXPECT_FALSE(longName.isEmpty());
        } else {
            EXPECT_EQ(shortName, hexName(a));
            EXPECT_EQ(longName, QStringLiteral("Adr_") + hexName(a));
        }
    }
    // Pins the number of rows, so adding or removing a device must be matched here.
    EXPECT_EQ(std::size(kDeviceTable), 64u);
}

// MID1 and MID are separate devices at 0x01 and 0xC0. The last two checks cover addresses without
// a row, where the short form is the bare hex value and the long form puts "Adr_" before it.
TEST(DeviceNames, DocumentedRows) {
    struct Row { quint8 address; const char* shortName; const char* longName; };
    for (const Row& r : {Row{0x00, "GM", "Body module"}, Row{0x01, "MID1", "Multi-Info Display (1st generation)"},
                         Row{0x28, "FUM", "Radio clock control module "},  // the trailing blank belongs to it
                         Row{0x3F, "DIA", "Diagnostics"}, Row{0x67, "ONL", "ONL"},
                         Row{0x7F, "NAV", "Navigation (Europe)"},
                         Row{0x80, "IKE", "Integrated instrument cluster electronics"},
                         Row{0xC0, "MID", "Multi-information display"}, Row{0xD0, "LCM", "Light check module"},
                         Row{0xFF, "LOC", "Local"}}) {
        EXPECT_EQ(getDeviceName(r.address, true, false), QString::fromUtf8(r.shortName)) << int(r.address);
        EXPECT_EQ(getDeviceName(r.address, false, false), QString::fromUtf8(r.longName)) << int(r.address);
    }
    EXPECT_EQ(getDeviceName(0x5A, true, false), "0x5A");
    EXPECT_EQ(getDeviceName(0x0A, false, false), "Adr_0x0A");
}

// The addresses the code names are those of their devices.
TEST(DeviceNames, NamedAddresses) {
    EXPECT_EQ(dev::kTester, 0x3F);
    // The tester's address exists as two constants; checking both against the same value keeps
    // them from drifting apart.
    EXPECT_EQ(kTesterAddress, 0x3F);
    EXPECT_EQ(dev::kGt, 0x3B);
    EXPECT_EQ(dev::kRadio, 0x68);
    EXPECT_EQ(dev::kNavComputer, 0x7F);
    EXPECT_EQ(dev::kCluster, 0x80);
    EXPECT_EQ(dev::kLightModule, 0xD0);
    EXPECT_EQ(dev::kPdc, 0x60);
}

// With the flag set, 0x80 has no row and falls back to its hex name, and 0xFF is GLO instead of
// LOC. MID means 0x01 here but 0xC0 in the usual table, and getDeviceAddress takes no flag, so a
// short name obtained with the flag need not lead back to its address.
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

// The match is exact: small letters, a trailing blank, small hex digits, the long forms and the
// empty text are all refused.
TEST(DeviceNames, TextThatIsNoShortNameRaises380Unprefixed) {
    for (const char* text : {"ike", "0x5a", "IKE ", "Adr_0x5A", "", "Integrated instrument cluster electronics"}) {
        const auto e = qmtest::raisedBy([&] { getDeviceAddress(QString::fromLatin1(text)); });
        // Stops the test here, since the lines below read through the optional and need it to hold
        // an error.
        ASSERT_TRUE(e.has_value()) << text;
        EXPECT_EQ(e->number(), err::InvalidPropertyValue);
        EXPECT_EQ(e->description(), "Invalid property value");
        EXPECT_EQ(e->source(), kProductName);
    }
}

// The same command byte can mean different things by direction: 0x00 is "Read identity" when 0x3F
// sends it, but has no name from 0x80 to 0xBF. The reverse holds for 0x86, which is named between
// ordinary devices and falls back to "Cmd_0x86" once the tester takes part.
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

// These names can't be turned back into commands, because 0x50 and 0x51 share one text. Gaps
// between named commands, such as 0x13 and 0xA3, give the "Cmd_" form.
TEST(MessageNames, DiagnosticNames) {
    EXPECT_EQ(getDiagCommandName(0x50), "Program stepmotor address");
    EXPECT_EQ(getDiagCommandName(0x51), "Program stepmotor address");
    EXPECT_EQ(getDiagCommandName(0x13), "Cmd_0x13");
    EXPECT_EQ(getDiagCommandName(0x69), "Read ZCS/FA");
    EXPECT_EQ(getDiagCommandName(0xFF), "Diagnostic command not acknowledged");
    EXPECT_EQ(getDiagCommandName(0xA3), "Cmd_0xA3");
}

// The tester rule comes before the flag: 0x82 is "Date" when sent to 0xFF, but with 0x3F as
// receiver only the diagnostic names are consulted, and they have no entry for it.
TEST(MessageNames, E31FlagUsesTheE31Names) {
    EXPECT_EQ(getMessageName(0x80, 0xFF, 0x82, true), "Date");
    EXPECT_EQ(getMessageName(0x80, 0x3F, 0x82, true), "Cmd_0x82");
}
