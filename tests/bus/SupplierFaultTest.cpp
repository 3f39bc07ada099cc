// Supplier names of identities and fault texts of fault memories.
#include "bus/SupplierFault.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(SupplierNames, CodesAndFallbacks) {
    struct Case { QString code; QString name; };
    // A code without an entry comes back unchanged, neither trimmed nor changed in case. A single
    // control character is the exception: it is returned as two hex digits, so the character 0x1A
    // gives "1A".
    const Case cases[] = {
        {"08", "Bosch"},
        {"D9", "Webasto"},
        {"d9", "d9"},  // exact match only
        {"0108788.10", "VDO"},
        {"0000000000", "Siemens"},
        {"00", "Siemens"},
        {"04", "Siemens"},
        {"56", "Siemens VDO Automotive"},
        {"05", "05"},
        {"", ""},
        {QString(QChar(0x1A)), "1A"},
        {QString(QChar(0x05)), "05"},
        {" 08", " 08"},
    };
    for (const Case& c : cases) EXPECT_EQ(getSupplierName(c.code), c.name) << c.code.toStdString();
}

TEST(FaultTexts, ByDeviceAndCode) {
    // The same code can mean different things, so the device address takes part in the lookup: 5
    // has a text for 0x68 but none for 0x3B.
    EXPECT_TRUE(getFaultText(0x80, 189).endsWith("(IKE High) kom"));
    EXPECT_EQ(getFaultText(0x80, 10), "Unknown");
    EXPECT_EQ(getFaultText(0xF0, 3), "Radio status telegram timeout");
    EXPECT_EQ(getFaultText(0xF0, 6), "Radio status telegram timeout");
    EXPECT_EQ(getFaultText(0x68, 5), "Internal CD-drive: read-error");
    EXPECT_EQ(getFaultText(0x68, 2), "Unknown");
    EXPECT_EQ(getFaultText(0xAC, 9), "Control-time fault 'Lowering' - Lower control time");
    EXPECT_EQ(getFaultText(0x3B, 5), "Unknown");
    // A code above one byte never matches the entry of its low byte.
    EXPECT_EQ(getFaultText(0x80, 256 + 5), "Unknown");
    // -251 is 5 - 256, so its low byte is 5 as well. Cutting the code down to a byte before the
    // lookup would confuse the two.
    EXPECT_EQ(getFaultText(0x80, -251), "Unknown");
}
