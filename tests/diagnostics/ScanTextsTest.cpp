// The report's texts: one device's identity, the fault-code sections, the devices without contact, the fault
// line and the service information.
#include "ScanTestSupport.h"

#include "bus/DeviceNames.h"
#include "bus/NumberFormat.h"
#include "bus/SupplierFault.h"
#include "diagnostics/ScanTexts.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qmtest;

namespace {

// GoogleTest builds the fixture anew for each test, so state is set up before the test body and
// undone after it.
class ScanTexts : public ::testing::Test {
protected:
    ScanTestState state;
};

// Fills the fields that the first two identity lines need. CN, MI, Extra1 and Extra2 stay unset,
// so a case that wants them adds them to the returned copy.
DeviceIdentity identity(const char* part, const char* week, const char* year) {
    DeviceIdentity id;
    id.PartNumber = QString::fromLatin1(part);
    id.HW = QStringLiteral("05");
    id.SW = QStringLiteral("12");
    id.Supplier = QStringLiteral("08");
    id.Week = QString::fromLatin1(week);
    id.Year = QString::fromLatin1(year);
    id.DI = QStringLiteral("03");
    id.BI = QStringLiteral("02");
    id.CI = QStringLiteral("09");
    return id;
}

// Builds the expected first line without a line break, since a month in brackets may still follow.
// The part number is printed as passed: callers give it already grouped, "6 920 182" for
// "6920182". HW, SW and supplier repeat the constants in identity() and must change with them.
QString firstLineOf(const char* part, const char* week, const char* year) {
    return T(1211) + QStringLiteral(" ") + QString::fromLatin1(part) + QStringLiteral(", ") + T(1212) +
           QStringLiteral(" HW 05, SW 12, ") + T(1213).replace(QStringLiteral("%%"), getSupplierName(QStringLiteral("08"))) +
           QStringLiteral(" ") + QString::fromLatin1(week) + QStringLiteral("/") + QString::fromLatin1(year);
}

}  // namespace

// Each row compares the whole text, so a stray line break or an extra line fails too. The lines
// are joined by CR LF and the last one has none.
TEST_F(ScanTexts, IdentityLinesAsATable) {
    const QString secondLine = T(1214) + QStringLiteral(" 03, ") + T(1215) + QStringLiteral(" 02, ") + T(1216) +
                               QStringLiteral(" 09");
    struct Case {
        const char* name;
        DeviceIdentity id;
        QString expected;
    };
    // The numbers are set as single digits, "7" and "3", and expected with two, "07" and "03".
    DeviceIdentity withCodingNumbers = identity("6920182", "00", "05");
    withCodingNumbers.CN = QStringLiteral("7");
    withCodingNumbers.MI = QStringLiteral("3");
    DeviceIdentity modelIndexAlone = identity("6920182", "00", "05");
    modelIndexAlone.MI = QStringLiteral("3");
    DeviceIdentity extras = identity("6920182", "00", "05");
    extras.Extra1 = QStringLiteral("DME 7");
    extras.Extra2 = QStringLiteral("EGS");
    // With a short text and no part number the result is one line: neither the hardware line nor
    // the index line appears.
    DeviceIdentity shortText;
    shortText.ShortIdText = QStringLiteral("sime85ab");
    DeviceIdentity otherShortText;
    otherShortText.ShortIdText = QStringLiteral("ABC");
    // Names alone do not count as an identity, so text 1223 is expected in place of the lines.
    DeviceIdentity namesOnly;
    namesOnly.ShortName = QStringLiteral("RAD ");
    namesOnly.LongName = QStringLiteral("Radio");

    // Both dated rows fit 2 January plus seven days for each further week: week 52 is day 2 + 51 *
    // 7 = 359, which is 25 December 1998. A zero week or year drops the month but still prints the
    // pair, although fourDigitYear alone would take 0 as 2000.
    const Case cases[] = {
        {"week 1 of 05 is 2 January 2005", identity("6920182", "01", "05"),
         firstLineOf("6 920 182", "01", "05") + QStringLiteral(" (January 2005)\r\n") + secondLine},
        {"week 52 of 98 is 25 December 1998", identity("6920182", "52", "98"),
         firstLineOf("6 920 182", "52", "98") + QStringLiteral(" (December 1998)\r\n") + secondLine},
        {"week 00 gives no month", identity("6920182", "00", "05"),
         firstLineOf("6 920 182", "00", "05") + QStringLiteral("\r\n") + secondLine},
        {"year 00 gives no month", identity("6920182", "12", "00"),
         firstLineOf("6 920 182", "12", "00") + QStringLiteral("\r\n") + secondLine},
        {"a part number that is no number stays", identity("YIB 500040", "00", "05"),
         firstLineOf("YIB 500040", "00", "05") + QStringLiteral("\r\n") + secondLine},
        {"coding number and model index", withCodingNumbers,
         firstLineOf("6 920 182", "00", "05") + QStringLiteral("\r\n") + secondLine + QStringLiteral("\r\n") + T(1238) +
             QStringLiteral(" 07, ") + T(1239) + QStringLiteral(" 03")},
        {"model index without coding number shows neither", modelIndexAlone,
         firstLineOf("6 920 182", "00", "05") + QStringLiteral("\r\n") + secondLine},
        {"extra data", extras,
         firstLineOf("6 920 182", "00", "05") + QStringLiteral("\r\n") + secondLine + QStringLiteral(", ") + T(1240) +
             QStringLiteral(" DME 7\r\n") + T(1241) + QStringLiteral(" EGS")},
        {"sime85 in any case names the safety module", shortText,
         T(1244) + QStringLiteral(" sime85ab, Safety Information Module E85")},
        {"another short text", otherShortText, T(1244) + QStringLiteral(" ABC")},
        {"names only", namesOnly, T(1223)},
    };
    // The row's name is the failure message, and EXPECT lets the remaining rows run after a
    // mismatch.
    for (const Case& c : cases) EXPECT_EQ(formatScanIdentity(c.id), c.expected) << c.name;
}

TEST_F(ScanTexts, SummaryAndDetailsOfTheFoundCodes) {
    // The expected headings have plain TABs between their columns, as the data lines below them
    // do. The assertion further down makes sure there was something to replace; otherwise this
    // step would prove nothing.
    const QString heading1234 = T(1234).replace(QStringLiteral(" \t "), QStringLiteral("\t"));
    const QString heading1243 = T(1243).replace(QStringLiteral(" \t "), QStringLiteral("\t"));
    ASSERT_TRUE(T(1234).contains(QStringLiteral(" \t "))) << "the heading carries the blank-TAB-blank it closes up";
    // Entry 0 is an empty placeholder and the codes start at index 1. An entry holds the device
    // address in decimal, the count and then the codes: 208 is 0xD0 and 104 is 0x68.
    const QStringList found{QString(), QStringLiteral("208,2,0x1F04,0x0401"), QStringLiteral("104,2,-2")};
    const QString lcm = getDeviceName(0xD0, true, false);
    const QString rad = getDeviceName(0x68, true, false);

    // The summary has one line per device, with its codes joined by two blanks in the last column.
    EXPECT_EQ(AddFaultCodeSummaryInfo(found),
              T(1235) + QStringLiteral("\r\n\r\n") + heading1234 + QStringLiteral("\r\n") + lcm +
                  QStringLiteral("\t2\t0x1F04  0x0401\r\n") + rad + QStringLiteral("\t2\t-2\r\n"));
    // The details have one line per code, numbered from 1 within the device, and a blank line
    // after each device. A code is split into its bytes: 0x1F04 gives fault 0x1F for the text and
    // 4 for the column before it, 0x0401 gives fault 0x04 and 1. The entry -2 is no such pair and
    // is shown with 0 and the text of fault 0.
    EXPECT_EQ(AddFaultCodeDetailledInfo(found),
              T(1242) + QStringLiteral("\r\n\r\n") + heading1243 + QStringLiteral("\r\n") + lcm +
                  QStringLiteral("\t1\t0x1F04  \t4\t") + getFaultText(0xD0, 0x1F) + QStringLiteral("\r\n") + lcm +
                  QStringLiteral("\t2\t0x0401  \t1\t") + getFaultText(0xD0, 0x04) + QStringLiteral("\r\n\r\n") + rad +
                  QStringLiteral("\t1\t-2  \t0\t") + getFaultText(0x68, 0) + QStringLiteral("\r\n\r\n"));

    // A list with nothing but the placeholder means no codes found: title and text 1236 appear,
    // without a column heading.
    const QStringList none{QString()};
    EXPECT_EQ(AddFaultCodeSummaryInfo(none), T(1235) + QStringLiteral("\r\n\r\n") + T(1236) + QStringLiteral("\r\n"));
    EXPECT_EQ(AddFaultCodeDetailledInfo(none), T(1242) + QStringLiteral("\r\n\r\n") + T(1236) + QStringLiteral("\r\n"));
}

TEST_F(ScanTexts, AMalformedEntryRaisesInsteadOfReadingPastIt) {
    // The device address is no number here; in the next line the address is good and the hex
    // digits of the code are not.
    EXPECT_THROW(AddFaultCodeSummaryInfo({QString(), QStringLiteral("x,1")}), QmError);
    EXPECT_THROW(AddFaultCodeDetailledInfo({QString(), QStringLiteral("208,1,0xZZ01")}), QmError);
}

TEST_F(ScanTexts, NoContactSectionListsTheFlaggedDevicesOrNothing) {
    // With no flag set the section is empty, heading included, so it can be appended without a
    // check.
    EXPECT_EQ(AddNoContactInfo({0x68, 0xD0}, {false, false}), QString());
    const QString expected = QStringLiteral("\r\n") + T(1217) + QStringLiteral("\r\n") + T(1218) +
                             QStringLiteral("\r\n\r\n") + getDeviceName(0xD0, true, false) + QStringLiteral("\t") +
                             getDeviceName(0xD0, false, false) + QStringLiteral("\r\n\r\n") + T(1219) +
                             QStringLiteral("\r\n--> ") + T(1220) + QStringLiteral("\r\n--> ") + T(1221) +
                             QStringLiteral("\r\n--> ") + T(1222) + QStringLiteral("\r\n");
    // Flags belong to devices by position: the second flag is set, so only 0xD0 is listed.
    EXPECT_EQ(AddNoContactInfo({0x68, 0xD0}, {false, true}), expected);
}

TEST_F(ScanTexts, FaultLineByCount) {
    // The text's own outer blanks are cut and exactly one is put back before the count.
    const QString head = T(1231).trimmed() + QStringLiteral(" ");
    EXPECT_EQ(faultLine(0, {}), head + QStringLiteral("0   "));
    // The brackets show the codes that were passed, even when they are fewer than the count.
    EXPECT_EQ(faultLine(2, {QStringLiteral("-2")}), head + QStringLiteral("2   [-2]"));
    EXPECT_EQ(faultLine(2, {QStringLiteral("0x011F"), QStringLiteral("0x0401")}),
              head + QStringLiteral("2   [0x011F  0x0401]"));
    // A negative count is replaced by text 1233 instead of being printed as a number.
    EXPECT_EQ(faultLine(-3, {}), head + T(1233) + QStringLiteral("   "));
}

TEST_F(ScanTexts, ServiceInformationWithAndWithoutTheServiceDay) {
    // DaysSinceService is left at its default here, which selects the text for a vehicle that does
    // not supply it.
    ServiceInfo info;
    info.VIN = QStringLiteral("JR08894");
    info.TotalDistance = 123400;
    info.FuelSinceService = 1160;
    const QString tail = QStringLiteral("\r\n\r\nNote:\r\nTime and distance between scheduled service intervals varies "
                                        "between different model vehicles.\r\nConsult your handbook for further "
                                        "details.\r\n");
    const QString head = QStringLiteral("Vehicle VIN:  JR08894\r\nTotal distance travelled: 123,400 kms\r\n\r\n"
                                        "Service Indicators\r\nFuel consumed since last distance-service reset: "
                                        "1,160 litres\r\n\r\nPeriod since last interval-service reset: ");
    EXPECT_EQ(serviceInfoText(info, QDate(2012, 9, 15)),
              head + QStringLiteral(" Data not supported by this vehicle\r\n") + tail);
    // The reset date is counted back from the date passed in: 14 days before 15 September is 1
    // September.
    info.DaysSinceService = 14;
    EXPECT_EQ(serviceInfoText(info, QDate(2012, 9, 15)),
              head + QStringLiteral("14 days\r\nInterval service was last reset on ") + longDate(QDate(2012, 9, 1)) +
                  QStringLiteral("\r\n(Data may be inaccurate if vehicle battery was disconnected for more than 1 "
                                 "day)\r\n") + tail);
}

// The values lie on both sides of the change of century: 29 is the last year taken as 20xx and 30
// the first taken as 19xx.
TEST(ScanDates, TwoDigitYearsFrom1930To2029) {
    const std::pair<int, int> cases[] = {{30, 1930}, {99, 1999}, {0, 2000}, {5, 2005}, {29, 2029}};
    for (const auto& [yy, year] : cases) EXPECT_EQ(fourDigitYear(yy), year) << yy;
}
