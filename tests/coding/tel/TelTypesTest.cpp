// The unit type told by the part number, the standard Bluetooth name and the volume-step hint.
#include "coding/tel/TelTypes.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qm;

// Every listed number is sent through DetermineTELtype as decimal text and must come back as its
// table's type. A second set of cases then covers how the text itself is parsed. A number added to
// the lookup is only covered here once it is in one of these lists too.
TEST(TelTypes, EveryPartNumberOfTheThreeTablesGivesItsTypeAndNothingElseDoes) {
    const std::vector<int> ulf = {6915563, 6931854, 6934552, 6938610, 6934961, 6950089, 6945387, 6955522,
                                  6969268, 6958358, 6987546, 6980130, 9133329, 9145007, 9154358};
    const std::vector<int> esn = {6938764, 6945062, 6947308, 6949110, 6978527, 9123190, 6945940, 6952218, 6978528,
                                  9123191, 6978529, 9120844, 6964114, 6965056, 6963798, 9120843, 9122529, 9132711,
                                  9171721, 9115729, 9166534, 9195455, 9129851, 9181864, 6946993};
    const std::vector<int> imei = {6946991, 6965055, 6964113, 6963758, 9129850, 9127894, 9132712,
                                   9195454, 9207075, 9181881, 6938763, 6946011, 6978533, 9187926};
    // Each list is paired with the type expected for it; the pointers avoid copying the vectors.
    const std::pair<int, const std::vector<int>*> tables[] = {{1, &ulf}, {2, &esn}, {3, &imei}};
    for (const auto& [type, numbers] : tables)
        for (int n : *numbers) EXPECT_EQ(tel::DetermineTELtype(QString::number(n)), type) << n;

    struct Case { const char* partNumber; int type; };
    // Type 0 means not recognised. 69875460 starts with the known 6987546 but must still give 0,
    // so the whole run of digits counts, not a matching prefix.
    const Case cases[] = {
        {"6950089", 1}, {"9123191", 2}, {"9187926", 3},
        {" 6987546", 1},     // blanks before the number are skipped
        {"6987546 A", 1},    // reading stops after the number
        {"6987547", 0}, {"", 0}, {"--", 0}, {"69875460", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(tel::DetermineTELtype(QString::fromLatin1(c.partNumber)), c.type) << c.partNumber;
}

TEST(TelTypes, StandardNameAndCaptionNamePerPosition) {
    struct Case { int position; const char* name; const char* unit; };
    // Position 1 puts "BMW " before the digits of JN03850, positions 2 and 3 put "BM" before them,
    // and the rest have no standard name. -1 and 5 lie just outside the named positions and must
    // give the fallbacks.
    const Case cases[] = {{-1, "", "???"}, {0, "", "???"}, {1, "BMW 03850", "ULF"}, {2, "BM03850", "TCU"},
                          {3, "BM03850", "TCU"}, {4, "", "TCU"}, {5, "", "???"}};
    for (const Case& c : cases) {
        EXPECT_EQ(tel::standardName(c.position, QStringLiteral("JN03850")), QString::fromLatin1(c.name)) << c.position;
        EXPECT_EQ(tel::unitName(c.position), QString::fromLatin1(c.unit)) << c.position;
    }
    EXPECT_EQ(tel::unitName(4, false), QStringLiteral("???")) << "after a language change position 4 has no name";
    EXPECT_EQ(tel::standardName(1, QString()), QStringLiteral("BMW ")) << "no VIN from the light module";
}

// Lists shortened to a number of steps keep their first speeds and their last, an ellipsis between them.
TEST(TelTypes, VolumeHintListsTheSpeedsOfEveryStep) {
    struct Case {
        int steps, speed, delay;
        const char* up;
        const char* down;
        // Rows that leave this out get the largest int, so their lists are never shortened.
        int shown = std::numeric_limits<int>::max();
    };
    // Step n goes up at n * speed and down at n * speed - delay: with 3, 20, 5 the last step gives
    // 60 and 55. The down speed may be negative, as 1 - 31 = -30. The limit counts speeds, not the
    // ellipsis: 7 of 8 steps keeps the first six and the last.
    const Case cases[] = {
        {3, 20, 5, "20, 40, 60", "15, 35, 55"},
        {1, 1, 31, "1", "-30"},
        {2, 10, 0, "10, 20", "10, 20"},  // no delay selected
        {8, 40, 10, "40, 80, 120, 160, 200, 240, \u2026, 320", "30, 70, 110, 150, 190, 230, \u2026, 310", 7},
        {30, 63, 31, "63, 126, \u2026, 1890", "32, 95, \u2026, 1859", 3},
        {30, 63, 31, "63, 126, \u2026, 1890", "32, 95, \u2026, 1859", 1},  // never fewer than three
        {8, 40, 10, "40, 80, 120, 160, 200, 240, 280, 320", "30, 70, 110, 150, 190, 230, 270, 310", 8},
        {2, 10, 5, "10, 20", "5, 15", 1},  // short enough whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.up);
        const tel::SdvHint hint = tel::sdvHint(c.steps, c.speed, c.delay, c.shown);
        // The ellipsis is outside Latin-1, so these strings are decoded as UTF-8, unlike those in
        // the tests above.
        EXPECT_EQ(hint.up, QString::fromUtf8(c.up));
        EXPECT_EQ(hint.down, QString::fromUtf8(c.down));
    }
}
