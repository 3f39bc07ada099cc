// The decoder's text helpers: the display character set, the on-board computer field names, blank trimming, the
// bounds-checked reading of data bytes, and the text buffer every line is written into.
#include "bus/DecoderText.h"

#include "frame/core/ByteText.h"
#include "frame/core/Cp1252.h"
#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qm;
using qm::decoder::DataBytes;

TEST(DecoderText, BusCharsetTurnsDisplayCodesIntoLetters) {
    struct Row { const char* hex; const char* expected; };
    for (const Row& r : {Row{"", ""}, Row{"41 62 7A 20 31", "Abz 1"}, Row{"32 30 A8 43", "20°C"},
                         Row{"A2 6C", "Öl"}, Row{"A0 A1 A2 A3 A4 A5 A6 A8 B8 BC BD", "ßÄÖÜäöü°_><"},
                         // codes between them stay as the 8-bit text has them
                         Row{"A7 A9 B7 BE", "§©·¾"}})
        EXPECT_EQ(fromBusCharset(HexToBytes(QString::fromLatin1(r.hex))), QString::fromUtf8(r.expected)) << r.hex;
}

TEST(DecoderText, BusCharsetOfTextWithAppendedPieces) {
    // Texts built from bus bytes and ASCII pieces convert the same way.
    const QString built = QStringLiteral("\"") + QChar(0xA4) + QStringLiteral("\"  F1:");
    EXPECT_EQ(fromBusCharset(built), QString::fromUtf8("\"ä\"  F1:"));
}

TEST(DecoderText, ObcFieldNames) {
    struct Row { int field; const char* name; };
    for (const Row& r : {Row{1, "Time"}, Row{3, "Outside_Temp"}, Row{10, "Average_Speed"}, Row{12, "Memo"},
                         Row{21, "End_Stellmode"}, Row{22, "Emergency_Disarm"}, Row{26, "Interim_Time"},
                         Row{27, "Aux_Heat/Vent"}, Row{31, "Test_Mode"}, Row{0, "OBC_Mode_00"},
                         Row{11, "OBC_Mode_0B"}, Row{23, "OBC_Mode_17"}, Row{30, "OBC_Mode_1E"},
                         Row{32, "OBC_Mode_20"}, Row{255, "OBC_Mode_FF"}})
        EXPECT_EQ(getObcFieldName(quint8(r.field)), QString::fromLatin1(r.name)) << r.field;
}

TEST(DecoderText, TrimBlanksLeavesOtherWhiteSpace) {
    EXPECT_EQ(trimBlanks(QStringLiteral("  A  B ")), QStringLiteral("A  B"));
    EXPECT_EQ(trimBlanks(QStringLiteral("   ")), QString());
    const QString tabbed = QStringLiteral("\tA") + QChar(0xA0);
    EXPECT_EQ(trimBlanks(QLatin1Char(' ') + tabbed), tabbed);
}

TEST(DecoderText, DataBytesNeverReadPastTheEnd) {
    const QByteArray bytes = HexToBytes(u"12 34 56");
    const DataBytes d(bytes);
    EXPECT_EQ(d.at(1), 0x12);
    EXPECT_EQ(d.at(3), 0x56);
    EXPECT_EQ(d.word(2), 0x3456);
    EXPECT_QM_ERROR(d.at(4), 9);
    EXPECT_QM_ERROR(d.at(0), 9);
    EXPECT_QM_ERROR(d.word(3), 9);
    EXPECT_QM_ERROR(d.require(4), 9);

    // Bytes to the end: empty just past the last byte, an error when bytes before the start are missing.
    EXPECT_EQ(d.from(2), HexToBytes(u"34 56"));
    EXPECT_TRUE(d.from(4).isEmpty());
    EXPECT_QM_ERROR(d.from(5), 9);
    // A piece of a given length is cut short by the end of the data.
    EXPECT_EQ(d.upTo(2, 8), HexToBytes(u"34 56"));
    EXPECT_TRUE(d.upTo(4, 5).isEmpty());

    const QByteArray none;
    EXPECT_QM_ERROR(DataBytes(none).at(1), 9);
}

TEST(DecoderText, SmallTextPieces) {
    using namespace qm::decoder;
    EXPECT_EQ(twoDigits(7), QStringLiteral("07"));
    EXPECT_EQ(twoDigits(123), QStringLiteral("23"));
    EXPECT_EQ(bytesAsText(HexToBytes(u"41 00 80")), QStringView(u"A\0€", 3).toString());

    TextBuffer listed;
    listed += u"Flags=";
    appendWithCommaRule(listed, u"Scan");
    appendWithCommaRule(listed, u"Random");
    EXPECT_EQ(listed.toString(), QStringLiteral("Flags=Scan,Random"));

    TextBuffer bits;
    appendBitNames(bits, 0x05, {{2, u" Two"}, {0, u" Zero"}, {1, u" One"}});
    EXPECT_EQ(bits.toString(), QStringLiteral(" Two Zero"));
}

// The appending helpers write what the string helpers return, for every byte and for numbers at the edges.
TEST(DecoderText, AppendingHelpersWriteWhatTheStringHelpersReturn) {
    using namespace qm::decoder;
    const auto appended = [](auto append) {
        TextBuffer text;
        text += u"x";  // something before, as in a line
        append(text);
        return text.view().sliced(1).toString();
    };
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, char(b));
        EXPECT_EQ(appended([&](TextBuffer& t) { appendFromBusCharset(t, byte); }), fromBusCharset(byte)) << b;
        EXPECT_EQ(appended([&](TextBuffer& t) { appendBytesAsText(t, byte); }), fromCp1252(byte)) << b;
    }
    for (const qint64 v : {qint64(0), qint64(7), qint64(9), qint64(10), qint64(99), qint64(-1), qint64(-10),
                           qint64(123456789), std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()})
        EXPECT_EQ(appended([&](TextBuffer& t) { appendDecimal(t, v); }), QString::number(v)) << v;
    for (const quint32 v : {0u, 0x5u, 0xABu, 0x1234u, 0x80000000u, 0xFFFFFFFFu})
        for (int digits = 1; digits <= 8; ++digits)
            EXPECT_EQ(appended([&](TextBuffer& t) { appendHexPadded(t, v, digits); }), HexPadded(v, digits))
                << v << " " << digits;
    const QByteArray bytes = HexToBytes(u"00 3B FF");
    EXPECT_EQ(appended([&](TextBuffer& t) { appendDataHex(t, bytes); }), QStringLiteral("Data=\"00 3B FF\""));
    EXPECT_EQ(appended([&](TextBuffer& t) { appendQuotedHex(t, {}); }), QStringLiteral("\"\""));
}

// A text longer than the buffer's stack part moves to the heap whole; trimming and cutting work the same there.
TEST(DecoderText, TextBufferKeepsEveryPiecePastItsStackPart) {
    TextBuffer text;
    QString expected;
    for (int i = 0; i < 300; ++i) {
        const QString piece = QStringLiteral(" %1,").arg(i);
        text += piece;
        expected += piece;
        text += QLatin1StringView("ab");
        expected += QLatin1StringView("ab");
    }
    text += u"   ";
    ASSERT_EQ(text.toString(), expected + QStringLiteral("   "));
    text.trimBlanksFrom(0);
    EXPECT_EQ(text.toString(), expected.trimmed());
    text.truncate(5);
    EXPECT_EQ(text.toString(), QStringLiteral("0,ab "));
    text.trimBlanksFrom(2);
    EXPECT_EQ(text.toString(), QStringLiteral("0,ab"));
    text.truncate(100);  // never longer than it is
    EXPECT_EQ(text.size(), 4);
}
