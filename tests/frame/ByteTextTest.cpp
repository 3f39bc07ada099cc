/*
 * Checks the helpers that turn bytes into text and back, cut text into lines and stamp times,
 * mostly through tables of inputs with the exact result expected. Positions in byte strings count
 * from 1. Bad input has to raise a particular error code, which EXPECT_QM_ERROR compares;
 * HexPairsToBytes instead reports it by returning false. The tests share no data, but local time
 * depends on the time zone of the whole process, so the test that needs a certain zone sets it
 * through a scope object that puts the old one back.
 */
#include "frame/core/ByteText.h"
#include "frame/core/QmError.h"

#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <ctime>
#include <vector>

using namespace qm;

namespace {
// Runs the test in a given time zone and restores the machine's afterwards.
class TimeZoneScope {
public:
    // The initialisers save the old state before the body overwrites it. hadZone_ is needed
    // besides the value because qgetenv returns an empty array both for an unset variable and for
    // an empty one.
    explicit TimeZoneScope(const char* zone) : hadZone_(qEnvironmentVariableIsSet("TZ")), previous_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        // The C library keeps its own copy of the zone data; tzset makes it read TZ again.
        tzset();
    }
    // An unset TZ means the system's zone, while an empty one is still a setting. Putting back an
    // empty value where none was set could thus leave later tests in another zone.
    ~TimeZoneScope() {
        if (hadZone_) qputenv("TZ", previous_);
        else qunsetenv("TZ");
        tzset();
    }
    // A copy would restore the zone at its own end, while the first object still needs it.
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    bool hadZone_;
    QByteArray previous_;
};
}  // namespace

TEST(ByteText, HexRoundTrip) {
    EXPECT_EQ(BytesToHex(QByteArray::fromHex("3B05FF")), "3B 05 FF");
    EXPECT_EQ(BytesToHex(QByteArray::fromHex("0A")), "0A");
    EXPECT_EQ(BytesToHex({}), "");
    EXPECT_EQ(HexToBytes(u" 3b 05 "), QByteArray::fromHex("3B05"));
    EXPECT_EQ(HexToBytes(u""), QByteArray());
    for (int b = 0; b < 256; ++b) {
        // Values from 0x80 up are negative where char is signed. Going through all 256 catches a
        // sign carried into the text, such as FFFFFFFF instead of FF.
        const QByteArray one(1, char(b));
        EXPECT_EQ(HexToBytes(BytesToHex(one)), one);
    }
}

TEST(ByteText, HexToBytesRejectsBadPieces) {
    struct Case { const char16_t* text; qint32 error; };
    // A piece that is not a hex number is a type mismatch; one that is, but exceeds a byte, is an
    // invalid call, as 100 (256) is. Two spaces in a row leave an empty piece between them and
    // fail, although spaces at the ends are accepted.
    for (const Case& c : {Case{u"3B  05", err::TypeMismatch}, Case{u"3G", err::TypeMismatch},
                          Case{u"3B\t", err::TypeMismatch}, Case{u"100", err::InvalidCall},
                          Case{u"FFFFFFFFFFFF", err::InvalidCall}}) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_QM_ERROR(HexToBytes(c.text), c.error);
    }
}

TEST(ByteText, PaddedHexAndByteAccess) {
    EXPECT_EQ(HexPadded(5, 4), "0x0005");
    // The width cuts as well as pads: 0x123 at two digits keeps just its last two, 23.
    EXPECT_EQ(HexPadded(0x123, 2), "0x23");
    EXPECT_EQ(HexPadded(0, 2), "0x00");
    EXPECT_EQ(HexPadded(0xFFFFFFFF, 10), "0x00FFFFFFFF");
    EXPECT_EQ(HexDigits(0x0A), "A");
    EXPECT_EQ(HexDigits(0), "0");
    EXPECT_EQ(HexDigits(0x1F4), "1F4");
    EXPECT_EQ(ByteHex(0x0A), "0A");
    EXPECT_EQ(ByteHex(0xFF), "FF");
    const QByteArray b = QByteArray::fromHex("00001234");
    // The high byte comes first: positions 3 and 4 hold 12 and 34, giving 0x1234. At position 4
    // the second byte would lie past the end, hence the error below.
    EXPECT_EQ(WordAt(b, 3), 0x1234);
    EXPECT_EQ(WordAt(QByteArray::fromHex("C350"), 1), 50000);  // unsigned, no overflow
    EXPECT_QM_ERROR(WordAt(b, 4), err::SubscriptOutOfRange);
    EXPECT_EQ(ByteHexAt(b, 4), "34");
    EXPECT_EQ(ByteAt(b, 4), 0x34);
    // ByteAt and byteAtPosition read the same byte but raise different errors outside the range,
    // so one cannot replace the other where a caller looks at the code.
    EXPECT_QM_ERROR(ByteAt(b, 5), err::InvalidCall);
    EXPECT_QM_ERROR(ByteAt(b, 0), err::InvalidCall);
    // A frame's or reply's byte: past either end is the subscript error, as for any byte string.
    EXPECT_EQ(byteAtPosition(b, 3), 0x12);
    EXPECT_EQ(byteAtPosition(b, 4), 0x34);
    EXPECT_QM_ERROR(byteAtPosition(b, 5), err::SubscriptOutOfRange);
    EXPECT_QM_ERROR(byteAtPosition(b, 0), err::SubscriptOutOfRange);
}

TEST(ByteText, BitHelpers) {
    EXPECT_EQ(ClearBit(0xFF, 0), 0xFE);
    // Bit 31 is the sign bit: clearing it in -1, where all bits are set, leaves the largest
    // positive value, and setting it in 0 gives the smallest negative one. Bits run from 0 to 31,
    // and anything else is an error.
    EXPECT_EQ(ClearBit(-1, 31), 0x7FFFFFFF);
    EXPECT_EQ(SetBit(0, 31), qint32(0x80000000));
    EXPECT_QM_ERROR(ClearBit(1, 32), err::InvalidCall);
    EXPECT_QM_ERROR(ClearBit(1, -1), err::InvalidCall);
}

// Stamps made in a row (the clock's usual path: the same millisecond again, the next ones, a new second, a clock
// set back, a jump, and both daylight-saving changes, where the offset changes within the run) read exactly as
// the local date and time of that moment.
TEST(ByteText, TimestampsFollowTheClockAcrossSecondsAndOffsetChanges) {
    const TimeZoneScope berlin("Europe/Berlin");
    // Both changes happen at 01:00 UTC. In March the local clock jumps from 02:00 to 03:00, in
    // October from 03:00 back to 02:00, so the stamps run backwards there while time goes on.
    const qint64 springForward = QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 fallBack = QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
    EXPECT_EQ(TimestampMsAt(springForward - 1), "2026-03-29 01:59:59.999");
    EXPECT_EQ(TimestampMsAt(springForward), "2026-03-29 03:00:00.000");
    EXPECT_EQ(TimestampMsAt(fallBack - 1), "2026-10-25 02:59:59.999");
    EXPECT_EQ(TimestampMsAt(fallBack), "2026-10-25 02:00:00.000");

    std::vector<qint64> moments;
    // The steps lie around the edges of a second, and 0 comes twice to repeat a millisecond. Base
    // 0 leads to times before 1970, where -1 must read as millisecond 999 of the second before, so
    // the division has to round down, not towards zero.
    for (const qint64 base : {springForward, fallBack, qint64(1347696271000), qint64(0)})
        for (const qint64 step : {-1001, -1000, -999, -998, -500, -1, 0, 0, 1, 2, 499, 998, 999, 1000, 1001, 1999})
            moments.push_back(base + step);
    moments.push_back(fallBack + 3'600'000);  // an hour later
    moments.push_back(fallBack - 2);          // set back across the change
    // The order of the moments is part of the test, since each stamp follows the one before it.
    // Sorting them would lose the steps back.
    for (const qint64 ms : moments)
        EXPECT_EQ(TimestampMsAt(ms), TimestampMs(QDateTime::fromMSecsSinceEpoch(ms))) << ms;
}

TEST(ByteText, TextHelpers) {
    const QDateTime at(QDate(2012, 9, 15), QTime(8, 4, 31, 45));
    EXPECT_EQ(TimestampMs(at), "2012-09-15 08:04:31.045");
    // 45 less 38 leaves 7 milliseconds, which must still be written with three digits.
    EXPECT_EQ(TimestampMs(at.addMSecs(-38)), "2012-09-15 08:04:31.007");
    EXPECT_EQ(TimestampMs().size(), 23);
    // The clock is read before and after, and the stamp must lie between the two, so it may not be
    // rounded up to a later millisecond.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QDateTime stamped = QDateTime::fromString(TimestampMs(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    EXPECT_GE(stamped.toMSecsSinceEpoch(), before);
    EXPECT_LE(stamped.toMSecsSinceEpoch(), QDateTime::currentMSecsSinceEpoch());
    // The single ellipsis character is removed along with the ampersand; three separate dots stay.
    EXPECT_EQ(RemoveMenuControlChars(QString::fromUtf8("&Options…")), "Options");
    EXPECT_EQ(RemoveMenuControlChars("Save As..."), "Save As...");
    EXPECT_EQ(CutAtNul(QString("ab") + QChar(0) + "cd"), "ab");
    EXPECT_EQ(CutAtNul(QString("abc")), "abc");
    // The length is given because the constructor would otherwise stop at the NUL itself and leave
    // nothing to cut.
    EXPECT_EQ(CutAtNul(QByteArray("ab\0cd", 5)), QByteArray("ab"));
}

TEST(ByteText, TextWrittenIntoOneLineOfAFileStaysOnIt) {
    // Each control character becomes one space, so CR LF leaves two. U+0085, U+2028 and U+2029
    // count as line breaks and are replaced as well, while U+0090 stays.
    const std::pair<QString, QString> cases[] = {
        {"plain \u00E4 text", "plain \u00E4 text"},
        {"a\r\nb\rc\nd", "a  b c d"},
        {"tab\tnul" + QString(QChar(0)) + "esc\x1B", "tab nul esc "},
        {"del\x7F nel" + QString(QChar(0x85)), "del  nel "},
        // An undefined byte of the code page read from the bus is kept: it goes back to the file as itself.
        {"byte 90:" + QString(QChar(0x90)), "byte 90:" + QString(QChar(0x90))},
        {"ls" + QString(QChar(0x2028)) + "ps" + QString(QChar(0x2029)), "ls ps "},
        {"euro \u20AC stays", "euro \u20AC stays"},
    };
    for (const auto& [text, oneLine] : cases) {
        EXPECT_EQ(singleLineText(text), oneLine) << text.toStdString();
        EXPECT_EQ(quotedField(text), '"' + oneLine + '"');
    }
    // Quotes inside are doubled and the line feed becomes a space. The three quotes at the end are
    // the doubled last one and the closing one.
    EXPECT_EQ(quotedField(QStringLiteral("say \"hi\"\n\"")), QStringLiteral("\"say \"\"hi\"\" \"\"\""));
    EXPECT_EQ(quotedField({}), QStringLiteral("\"\""));
}

TEST(ByteText, LinesEndAtCrLfAtLfAndAtCrAlone) {
    // An end closes a line and does not open another: "a\n" is one line, "\r\n\r\n" two empty
    // ones, and an empty text has none.
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\n\r\nb", {"a", "", "b"}},
        // An LF then a CR are two ends; a CR then a CR LF too.
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\r\n\r\n", {"", ""}},
        {"no end", {"no end"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromLatin1(c.text).toStdString());
        EXPECT_EQ(textLines(QString::fromLatin1(c.text)), c.lines);
        QStringList taken;
        // takeLine shortens a view that points into this string, so the string needs a name that
        // outlives the loop. Taking line by line must agree with textLines.
        const QString text = QString::fromLatin1(c.text);
        for (QStringView rest(text); !rest.isEmpty();) taken.append(takeLine(rest).toString());
        EXPECT_EQ(taken, c.lines);
    }
}

TEST(ByteText, ValLeadingNumber) {
    struct Case { const char16_t* text; double value; };
    // Reading stops at the first character that cannot continue the number, so 2.5e2x gives 250,
    // and without any number the result is 0. Words such as nan and inf, and values too large for
    // a double such as 1e999, give 0 too, so the result is always finite.
    for (const Case& c : {Case{u"12abc", 12}, Case{u"", 0}, Case{u"abc", 0}, Case{u"-5", -5}, Case{u"1.0", 1},
                          Case{u"  300 ", 300}, Case{u"70000", 70000}, Case{u"&H1F", 31}, Case{u"2.5e2x", 250},
                          Case{u".", 0}, Case{u"-", 0}, Case{u"nan", 0}, Case{u"NaN", 0}, Case{u"inf", 0},
                          Case{u"-inf", 0}, Case{u"Infinity", 0}, Case{u"1e999", 0}, Case{u"-1e999", 0}}) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_DOUBLE_EQ(ValLeadingNumber(c.text), c.value);
    }
}

TEST(HexPairsToBytes, AcceptsPairsWithWhiteSpaceBetweenThemOnly) {
    const struct {
        const char* text;
        bool ok;
        const char* bytes;
    } cases[] = {{"", true, ""},
                 {"3B 05 ff", true, "3B 05 FF"},
                 {" 3B05\r\n\t0A \n", true, "3B 05 0A"},
                 {"3B 0", false, ""},
                 {"3 B", false, ""},
                 {"3B 0G", false, ""},
                 {"3B,05", false, ""},
                 {"0x3B", false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Filled beforehand, so that a failed call is seen to empty the output and a good one to
        // replace it rather than append.
        QByteArray bytes("left over");
        EXPECT_EQ(HexPairsToBytes(QString::fromLatin1(c.text), bytes), c.ok);
        EXPECT_EQ(bytes, HexToBytes(QString::fromLatin1(c.bytes)));
    }
}
