// Number and date patterns under a pinned locale.
#include "bus/NumberFormat.h"

#include "DecoderTestSupport.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {
using NumberFormat = qmtest::EnglishUsLocale;
}

TEST_F(NumberFormat, PatternsOfTheProgram) {
    struct Row { double value; const char* pattern; const char* expected; };
    // Halves round away from zero (2.5 to 3, -2.5 to -3), and a value that rounds to zero loses
    // its minus sign. Digits beyond the pattern are kept in front, as in 12 345 678, while a
    // literal space stays even when no digit precedes it, as in " 123 456".
    for (const Row& r : {
             Row{62.137, "#,##0", "62"}, Row{0, "#,##0", "0"}, Row{1234567, "#,##0", "1,234,567"},
             Row{3000, "###,##0", "3,000"}, Row{123456, "###,###,##0 kms", "123,456 kms"},
             Row{76712.1, "###,###,##0 mls", "76,712 mls"}, Row{123400, "###,###,##0", "123,400"},
             Row{12345, "#,###,##0 km", "12,345 km"}, Row{194, "##0", "194"}, Row{-4, "##0", "-4"},
             Row{-0.4, "##0", "0"}, Row{2.5, "##0", "3"}, Row{-2.5, "##0", "-3"}, Row{1234, "##0", "1234"},
             Row{12.34, "0.0", "12.3"}, Row{0.05, "0.0", "0.1"}, Row{12.5, "#0.00", "12.50"},
             Row{0.004, "#0.00", "0.00"}, Row{1.5, "##0.000", "1.500"}, Row{6920182, "# ### ###", "6 920 182"},
             Row{12345678, "# ### ###", "12 345 678"}, Row{123456, "# ### ###", " 123 456"},
         })
        EXPECT_EQ(formatNumber(r.value, QString::fromLatin1(r.pattern)), QString::fromLatin1(r.expected))
            << r.value << " " << r.pattern;
}

TEST_F(NumberFormat, LocaleSeparators) {
    const QLocale german(QLocale::German, QLocale::Germany);
    // The comma and the point of a pattern stand for the locale's group and decimal separators,
    // which German swaps.
    EXPECT_EQ(formatNumber(1234567, u"###,###,##0", german), QStringLiteral("1.234.567"));
    EXPECT_EQ(formatNumber(12.5, u"#0.00", german), QStringLiteral("12,50"));
}

TEST_F(NumberFormat, DatePatterns) {
    // A fixed UTC time keeps the result independent of the machine's time zone. Month 6 and minute
    // 5 differ, so mixing up MM and mm would show.
    const QDateTime at(QDate(2008, 6, 3), QTime(14, 5, 9), Qt::UTC);
    EXPECT_EQ(formatDateTime(at, u"hh:mm"), QStringLiteral("14:05"));
    EXPECT_EQ(formatDateTime(at, u" dd MMMM yyyy"), QStringLiteral(" 03 June 2008"));
    EXPECT_EQ(formatDateTime(at, u"hh:mm  dd MMMM yyyy"), QStringLiteral("14:05  03 June 2008"));
    EXPECT_EQ(formatDateTime(at, u"dddd dd/MM hh:mm:ss"), QStringLiteral("Tuesday 03/06 14:05:09"));
    // A single-digit hour is padded to two digits.
    EXPECT_EQ(formatDateTime(QDateTime(QDate(2008, 6, 3), QTime(4, 0), Qt::UTC), u"hh"), QStringLiteral("04"));
}
