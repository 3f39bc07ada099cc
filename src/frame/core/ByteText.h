#pragma once
// Conversions between byte strings and hex text, single-byte, word and bit access, and small text helpers.
// Positions in byte strings count from 1, as the program's own texts do.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qm {

// The line end of the program's texts: its boxes, logs and the files it writes.
inline const QString kCrLf = QStringLiteral("\r\n");
// The ellipsis of texts that go on ("Scanning NAV…").
inline const QString kEllipsis = QString(QChar(0x2026));

// "3B 05 FF": two upper-case digits per byte, one blank between bytes.
QString BytesToHex(const QByteArray& bytes);
// BytesToHex's text as 8-bit characters at `out`, which has room for 3 * size - 1 of them; returns their end.
char* writeHexText(char* out, QByteArrayView bytes);

// Reverse of BytesToHex. Blanks at both ends are ignored; an empty piece (two blanks in a row) or a piece that is
// not hexadecimal raises 13, a piece above FF raises 5.
QByteArray HexToBytes(QStringView hex);

// The bytes of hex text as a capture file holds it: pairs of hex digits, with any blanks, tabs and line breaks
// between the pairs. False (and no bytes) for anything else.
bool HexPairsToBytes(QStringView text, QByteArray& bytes);

// "0x" and the value's upper-case hex digits, left-padded with "0" to `digits`; only the last digits are kept.
QString HexPadded(quint32 value, int digits);

// The byte as exactly two upper-case hex digits ("0A").
QString ByteHex(quint8 value);

// The value's upper-case hex digits, no padding ("A", "1F4").
QString HexDigits(quint32 value);

// Big-endian 16-bit word at `pos` and `pos`+1, unsigned. Reading past the end raises 9.
quint16 WordAt(const QByteArray& bytes, int pos);

// The byte at `pos` as exactly two upper-case hex digits. Reading past the end raises 9.
QString ByteHexAt(const QByteArray& bytes, int pos);

// The byte at `pos`; a position below 1 or past the end raises 5.
quint8 ByteAt(const QByteArray& bytes, int pos);
// The byte at `pos` (from 1) of a frame or reply; a position below 1 or past the end raises 9, as reading past the
// end of any byte string does. Inline: the decoder reads every byte of every frame through it.
[[noreturn]] void raisePastTheEnd();
inline quint8 byteAtPosition(const QByteArray& bytes, int pos) {
    if (pos < 1 || pos > bytes.size()) [[unlikely]] raisePastTheEnd();
    return quint8(bytes[pos - 1]);
}

// Bit helpers on a 32-bit value; a bit number outside 0..31 raises 5. Bit 31 is the sign bit.
qint32 ClearBit(qint32 value, int bit);
qint32 SetBit(qint32 value, int bit);

// Time stamp of log lines: "yyyy-mm-dd hh:mm:ss.zzz" in local time. TimestampMs() reads the clock once and costs
// little more than that; TimestampMsAt gives the same text for a moment in milliseconds since the epoch.
QString TimestampMs();
QString TimestampMs(const QDateTime& at);
QString TimestampMsAt(qint64 msecsSinceEpoch);

// A menu caption without its "&" access marks and "…" ellipsis characters (three full stops stay).
QString RemoveMenuControlChars(const QString& caption);

// The text without blanks (U+0020) at either end; tabs and other characters stay.
QStringView trimBlanks(QStringView text);
QString trimBlanks(const QString& text);
QByteArrayView trimBlanks(QByteArrayView text);

// Reading a text file line by line: CR LF, LF and CR alone each end a line. takeLine returns the line at the start
// of `rest`, without its end, and moves `rest` past both; textLines cuts a whole text so. A last line without an
// end counts; a text that ends with a line end has no empty line after it.
QStringView takeLine(QStringView& rest);
QStringList textLines(QStringView text);

// The text with CR, LF and the other control characters (C0, DEL, and the Unicode line ends NEL, LS and PS) turned
// into blanks: text from the bus, a file or the user written into one line of a file stays on that line.
QString singleLineText(QString text);
// The characters singleLineText turns into blanks. The other C1 codes stand for the bytes that the 8-bit code page
// leaves undefined and go back to a file as those bytes: no reader breaks a line at them.
inline bool breaksLine(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// A field of delimited text: the text on one line, in double quotes, quotes inside it doubled.
QString quotedField(const QString& text);

// The text up to its first NUL character.
QString CutAtNul(const QString& text);
QByteArray CutAtNul(const QByteArray& bytes);

// The leading number of a text, as the settings store reads numbers: "12abc" gives 12, "" and "abc" give 0.
// Blanks are skipped, a sign, decimals and an exponent are read, "&H" and "&O" prefixes read hex and octal.
double ValLeadingNumber(QStringView text);

}  // namespace qm
