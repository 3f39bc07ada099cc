/*
 * Checks the conversion from bytes to text and its inverse, first over all 256 byte values, then
 * over chosen pairs in both directions.
 */
#include "frame/core/Cp1252.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(Cp1252, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    const QString text = fromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toCp1252(text), all);
}

TEST(Cp1252, MapsTheCodePage) {
    struct Case { quint8 byte; char16_t code; };
    const Case cases[] = {
        {0x41, u'A'},   {0x80, 0x20AC}, {0x85, 0x2026}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE4, 0x00E4},
        {0xFF, 0x00FF}, {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(fromCp1252(QByteArray(1, char(c.byte))), QString(QChar(c.code)));
        EXPECT_EQ(toCp1252(QString(QChar(c.code))), QByteArray(1, char(c.byte)));
    }
    // Characters outside the code page cannot be written.
    EXPECT_EQ(toCp1252(QString::fromUtf8("a\u4e2d\u0080b")), QByteArray("a??b"));
}
