/*
 * Converts between byte strings, hex text and numbers, stamps times, and prepares text for
 * one-line fields and line-by-line reading. Hex digits are written from shared tables and read
 * through one function, whose -1 for a non-digit lets its caller choose between raising an error,
 * returning false and stopping there. Positions count from 1 and are checked before a byte is
 * read. Only the time stamps keep state between calls: their last result, separately for each
 * thread.
 */
#include "frame/core/ByteText.h"

#include "frame/core/QmError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qm {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

// All `count` bytes from `pos` must lie inside: in a string of 2 bytes a word at 1 passes (1 + 2 -
// 1 = 2), while a word at 2 needs byte 3 and raises.
void checkRange(const QByteArray& bytes, int pos, int count) {
    if (pos < 1 || pos + count - 1 > bytes.size()) raiseError(err::SubscriptOutOfRange);
}
}  // namespace

namespace {
// The two digits of every byte: the receive path writes hex text for every frame.
struct HexPairs {
    char digits[256][2];
    constexpr HexPairs() : digits() {
        for (int b = 0; b < 256; ++b) {
            digits[b][0] = kHexDigits[b >> 4];
            digits[b][1] = kHexDigits[b & 0x0F];
        }
    }
};
constexpr HexPairs kHexPairs;
}  // namespace

QString BytesToHex(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    // Three characters a byte, less the blank after the last: 3 bytes take 8. No bytes would make
    // the length -1, hence the return above.
    QString out(bytes.size() * 3 - 1, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The cast comes first because char can be signed: a byte such as FF would otherwise index
        // in front of the table.
        const char* pair = kHexPairs.digits[quint8(bytes[i])];
        if (i > 0) *p++ = u' ';
        *p++ = char16_t(pair[0]);
        *p++ = char16_t(pair[1]);
    }
    return out;
}

// Writes no terminator; the caller goes on at the returned end, which is `out` itself when there
// are no bytes.
char* writeHexText(char* out, QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0) *out++ = ' ';
        std::memcpy(out, kHexPairs.digits[quint8(bytes[i])], 2);
        out += 2;
    }
    return out;
}

QByteArray HexToBytes(QStringView hex) {
    // Only blanks are trimmed: a TAB or line break is not part of the hex text and makes its piece invalid.
    qsizetype first = 0, last = hex.size();
    while (first < last && hex[first] == QLatin1Char(' ')) ++first;
    while (last > first && hex[last - 1] == QLatin1Char(' ')) --last;
    const QStringView text = hex.mid(first, last - first);
    QByteArray out;
    if (text.isEmpty()) return out;
    out.reserve(text.size() / 3 + 1);
    qsizetype start = 0;
    // The last piece ends at the size, which puts `start` one past it and ends the loop.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char(' '), start);
        if (end < 0) end = text.size();
        const QStringView piece = text.mid(start, end - start);
        if (piece.isEmpty()) raiseError(err::TypeMismatch);
        quint32 value = 0;
        for (QChar c : piece) {
            const int v = hexValue(c);
            if (v < 0) raiseError(err::TypeMismatch);
            // The cap below is 28 bits wide, so one more digit still fits in 32 bits.
            value = value * 16 + quint32(v);
            if (value > 0xFFFF'FFF) value = 0xFFFF'FFF;  // stays "too big" without wrapping
        }
        // Tested after the whole piece, so a bad digit wins over a large value: "FFF" raises 5,
        // "FFFG" raises 13. The value counts, not the length: "5" and "0005" both give the byte
        // 05.
        if (value > 0xFF) raiseError(err::InvalidCall);
        out.append(char(value));
        start = end + 1;
    }
    return out;
}

// Collects into a local array and hands it over at the end, so a failure half-way leaves `bytes`
// empty. Pairs may touch: "3B05 FF" gives three bytes, while "3 B" fails. Text of blanks alone
// succeeds with no bytes.
bool HexPairsToBytes(QStringView text, QByteArray& bytes) {
    bytes.clear();
    QByteArray out;
    out.reserve(text.size() / 3 + 1);
    int high = -1;  // the first digit of a pair in hand
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (high >= 0) return false;  // a pair split by a blank, or a single digit
            continue;
        }
        const int digit = hexValue(c);
        if (digit < 0) return false;
        if (high < 0) {
            high = digit;
        } else {
            out.append(char(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0) return false;
    bytes = std::move(out);
    return true;
}

QString HexPadded(quint32 value, int digits) {
    // A count of 0 gives just "0x"; a negative one gives the value's own digits without padding.
    if (digits < 1) return QStringLiteral("0x") + (digits < 0 ? HexDigits(value) : QString());
    // The last `digits` digits, written in place once; a digit past the value's own is a '0'.
    QString h(digits + 2, Qt::Uninitialized);
    QChar* p = h.data();
    p[0] = QLatin1Char('0');
    p[1] = QLatin1Char('x');
    // Fills from the right, behind the "0x": 0x1F4 becomes "0x01F4" with 4 digits and "0xF4" with
    // 2.
    for (int i = digits + 1; i >= 2; --i, value >>= 4) p[i] = QLatin1Char(kHexDigits[value & 0x0F]);
    return h;
}

QString ByteHex(quint8 value) {
    const QChar digits[2] = {QLatin1Char(kHexDigits[value >> 4]), QLatin1Char(kHexDigits[value & 0x0F])};
    return QString(digits, 2);
}

QString HexDigits(quint32 value) {
    QChar digits[8];
    int first = 8;
    // The body runs once even for 0, which gives "0"; a 32-bit value fills at most the 8 places.
    do {
        digits[--first] = QLatin1Char(kHexDigits[value & 0x0F]);
        value >>= 4;
    } while (value != 0);
    return QString(digits + first, 8 - first);
}

quint16 WordAt(const QByteArray& bytes, int pos) {
    checkRange(bytes, pos, 2);
    // Both bytes go through quint8, or a set top bit would spread into the rest of the word: 3B FF
    // gives 0x3BFF.
    return quint16(quint8(bytes[pos - 1]) << 8 | quint8(bytes[pos]));
}

QString ByteHexAt(const QByteArray& bytes, int pos) {
    checkRange(bytes, pos, 1);
    return ByteHex(quint8(bytes[pos - 1]));
}

quint8 ByteAt(const QByteArray& bytes, int pos) {
    if (pos < 1 || pos > bytes.size()) raiseError(err::InvalidCall);
    return quint8(bytes[pos - 1]);
}

void raisePastTheEnd() { raiseError(err::SubscriptOutOfRange); }

qint32 ClearBit(qint32 value, int bit) {
    if (bit < 0 || bit > 31) raiseError(err::InvalidCall);
    // Worked out unsigned, so that bit 31 can be shifted to without touching a sign.
    return qint32(quint32(value) & ~(quint32(1) << bit));
}

qint32 SetBit(qint32 value, int bit) {
    if (bit < 0 || bit > 31) raiseError(err::InvalidCall);
    return qint32(quint32(value) | (quint32(1) << bit));
}

namespace {
// The last stamp made and the local text of its second. Converting to local time (the time zone's offset) is
// the expensive part, so it happens once per second of the clock; stamps within that second only add their
// milliseconds. Each second is converted afresh, so a change of the offset (daylight saving, a new zone) shows
// from the next second on.
struct StampCache {
    qint64 second = std::numeric_limits<qint64>::min();
    QString secondText;  // "yyyy-MM-dd HH:mm:ss."
    qint64 msecs = std::numeric_limits<qint64>::min();
    QString stamp;
};
// One cache per thread, so making a stamp needs no lock.
thread_local StampCache t_stamps;
}  // namespace

QString TimestampMs() { return TimestampMsAt(QDateTime::currentMSecsSinceEpoch()); }

QString TimestampMsAt(qint64 msecsSinceEpoch) {
    StampCache& c = t_stamps;
    if (msecsSinceEpoch == c.msecs) return c.stamp;
    // Rounds down before 1970 as well, which keeps the milliseconds in 0..999: -1 gives second -1
    // and 999 ms, where plain division would give second 0 and -1 ms.
    const qint64 second = msecsSinceEpoch >= 0 ? msecsSinceEpoch / 1000 : -((999 - msecsSinceEpoch) / 1000);
    const int millis = int(msecsSinceEpoch - second * 1000);
    if (second != c.second) {
        c.secondText = QDateTime::fromMSecsSinceEpoch(second * 1000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss."));
        c.second = second;
    }
    QString stamp(c.secondText.size() + 3, Qt::Uninitialized);
    QChar* p = std::copy(c.secondText.cbegin(), c.secondText.cend(), stamp.begin());
    // Always three digits, so stamps keep one width: 47 ms is written "047".
    p[0] = QLatin1Char(char('0' + millis / 100));
    p[1] = QLatin1Char(char('0' + millis / 10 % 10));
    p[2] = QLatin1Char(char('0' + millis % 10));
    c.msecs = msecsSinceEpoch;
    c.stamp = stamp;
    return stamp;
}

QString TimestampMs(const QDateTime& at) {
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString RemoveMenuControlChars(const QString& caption) {
    QString s = caption;
    // Each "&" goes, a doubled one too: "A && B" keeps only its two blanks.
    s.remove(QLatin1Char('&'));
    s.remove(QChar(0x2026));
    return s;
}

QStringView trimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' ')) ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' ')) --end;
    return text.sliced(begin, end - begin);
}

QString trimBlanks(const QString& text) {
    const QStringView trimmed = trimBlanks(QStringView(text));
    // An untrimmed text is returned as it is, sharing its data; only a shortened one is copied.
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

QByteArrayView trimBlanks(QByteArrayView text) {
    while (!text.isEmpty() && text.front() == ' ') text = text.sliced(1);
    while (!text.isEmpty() && text.back() == ' ') text.chop(1);
    return text;
}

QString singleLineText(QString text) {
    // Most texts are clean: they are passed on without a copy.
    const auto first = std::find_if(text.cbegin(), text.cend(), breaksLine);
    if (first == text.cend()) return text;
    // Starts at the first hit, taken as an index before any write, since writing can detach the
    // text and leave the iterator stale. Characters are replaced one for one, so CR LF becomes two
    // blanks and the length stays.
    for (qsizetype i = first - text.cbegin(); i < text.size(); ++i)
        if (breaksLine(text.at(i))) text[i] = QLatin1Char(' ');
    return text;
}

QStringView takeLine(QStringView& rest) {
    // Two searches of the library's fast kind: the next LF, then a CR before it.
    const qsizetype lf = rest.indexOf(QLatin1Char('\n'));
    // Looks only in front of the LF; a CR behind it belongs to a later line.
    const qsizetype cr = (lf < 0 ? rest : rest.left(lf)).indexOf(QLatin1Char('\r'));
    const qsizetype end = cr >= 0 ? cr : lf >= 0 ? lf : rest.size();
    // A CR directly before the LF is skipped together with it: in "ab\r\ncd" the line ends at 2
    // and the rest starts at 4. In "a\rb\n" the CR stands alone, so the rest starts at 2.
    const qsizetype next = cr >= 0 ? (cr + 1 == lf ? lf + 1 : cr + 1) : lf >= 0 ? lf + 1 : rest.size();
    const QStringView line = rest.left(end);
    rest = rest.mid(next);
    return line;
}

// Empty lines in between are kept: "a\n\nb" gives "a", "" and "b". An empty text gives no lines.
QStringList textLines(QStringView text) {
    QStringList lines;
    while (!text.isEmpty()) lines.append(takeLine(text).toString());
    return lines;
}

QString quotedField(const QString& text) {
    return QLatin1Char('"') + singleLineText(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString CutAtNul(const QString& text) {
    const qsizetype i = text.indexOf(QChar(0));
    return i < 0 ? text : text.left(i);
}

QByteArray CutAtNul(const QByteArray& bytes) {
    const qsizetype i = bytes.indexOf('\0');
    return i < 0 ? bytes : bytes.left(i);
}

double ValLeadingNumber(QStringView text) {
    // Blanks, tabs and line feeds are ignored anywhere within the number.
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            s.append(c);
    // "&H1F" gives 31 and "&O17" gives 15; reading stops at the first digit outside the base, so
    // "&O18" gives 1. A sign before the "&" is not read as a prefix and ends in 0.
    if (s.size() >= 2 && s[0] == QLatin1Char('&')) {
        const QChar kind = s[1].toUpper();
        const int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
        if (base) {
            qint64 v = 0;
            for (qsizetype i = 2; i < s.size(); ++i) {
                const int d = hexValue(s[i]);
                if (d < 0 || d >= base) break;
                v = v * base + d;
                // Stops once the value passes 32 bits, so a long run of digits cannot overflow the
                // 64-bit sum.
                if (v > 0xFFFF'FFFFLL) break;
            }
            return double(v);
        }
    }
    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) ++i;
    const qsizetype digitsStart = i;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) ++i;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) ++i;
    }
    // Nothing but a sign, a point or both is no number; ".5" goes on, having a digit behind its
    // point.
    if (i == digitsStart || (i == digitsStart + 1 && s[digitsStart] == QLatin1Char('.'))) return 0.0;
    qsizetype end = i;
    if (i < s.size() && (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e') || s[i] == QLatin1Char('D') ||
                         s[i] == QLatin1Char('d'))) {
        qsizetype j = i + 1;
        if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) ++j;
        const qsizetype expStart = j;
        while (j < s.size() && s[j].isDigit() && s[j].unicode() < 128) ++j;
        // The exponent counts only with a digit in it: "12E" and "12E+" stay 12, "1.5e+3x" is cut
        // to "1.5e+3".
        if (j > expStart) end = j;
    }
    QString number = s.left(end);
    number.replace(QLatin1Char('D'), QLatin1Char('E')).replace(QLatin1Char('d'), QLatin1Char('E'));
    bool ok = false;
    const double v = number.toDouble(&ok);
    // A number too large for a double gives 0, not infinity.
    return ok && std::isfinite(v) ? v : 0.0;
}

}  // namespace qm
