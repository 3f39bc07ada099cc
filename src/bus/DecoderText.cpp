/*
 * Provides the text tools the decoder cases write with: growth and trimming of TextBuffer, access
 * to data bytes counted from 1, and functions that append numbers, hex, flag names and display
 * text. Several of them ask extend for an exact number of characters and fill these through the
 * returned pointer, so the count and the characters written must match. The two byte-to-character
 * tables are built from the general conversions on first use and then reused.
 */
#include "bus/DecoderText.h"

#include "frame/core/Cp1252.h"
#include "frame/core/QmError.h"

#include <array>
#include <limits>

namespace qm {

namespace {
// Display codes 0xA0..0xBD and what they stand for; 0 keeps the character.
constexpr std::array<char16_t, 0x1E> kBusCharset = [] {
    std::array<char16_t, 0x1E> t{};
    t[0x00] = u'ß';
    t[0x01] = u'Ä';
    t[0x02] = u'Ö';
    t[0x03] = u'Ü';
    t[0x04] = u'ä';
    t[0x05] = u'ö';
    t[0x06] = u'ü';
    t[0x08] = u'°';
    t[0x18] = u'_';
    t[0x1C] = u'>';
    t[0x1D] = u'<';
    return t;
}();

constexpr char16_t busCharsetReplacement(char16_t c) {
    // The range test guards the index. 0 means "keep the character", both for codes outside the
    // table and for its unset entries.
    return c >= 0xA0 && c < 0xA0 + kBusCharset.size() ? kBusCharset[c - 0xA0] : 0;
}

// On-board computer fields by number; nullptr for numbers without a name.
constexpr std::array<const char*, 32> kObcFields = {
    nullptr,         "Time",           "Date",           "Outside_Temp",    "Consumption_1", "Consumption_2",
    "Range",         "Distance",       "Arrival",        "Limit",           "Average_Speed", nullptr,
    "Memo",          "Code",           "Stopwatch",      "Timer_1",         "Timer_2",       "Aux_Heating_Off",
    "Aux_Heating_On", "Aux_Vent_Off",  "Aux_Vent_On",    "End_Stellmode",   "Emergency_Disarm", nullptr,
    nullptr,         nullptr,          "Interim_Time",   "Aux_Heat/Vent",   nullptr,         nullptr,
    nullptr,         "Test_Mode"};

constexpr char kHex[] = "0123456789ABCDEF";

using ByteCharacters = std::array<char16_t, 256>;

// The character of every byte after `convert`, worked out once through the general conversion itself.
template <class Convert>
ByteCharacters characterTable(Convert convert) {
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b) all[b] = char(b);
    // All 256 bytes are converted in one go, and text[b] is taken as the character of byte b. This
    // holds only if the conversion gives exactly one character per byte.
    const QString text = convert(all);
    ByteCharacters table{};
    for (int b = 0; b < 256; ++b) table[b] = text[b].unicode();
    return table;
}

// Text of one character per byte, through a table: the decoder appends many short display texts per frame.
void appendThroughTable(TextBuffer& text, QByteArrayView bytes, const ByteCharacters& table) {
    char16_t* out = text.extend(bytes.size());
    for (const char c : bytes) *out++ = table[quint8(c)];
}
}  // namespace

QString fromBusCharset(QString text) {
    for (QChar& c : text)
        if (const char16_t r = busCharsetReplacement(c.unicode())) c = QChar(r);
    return text;
}

QString fromBusCharset(const QByteArray& bytes) {
    // Windows-1252 maps 0xA0 to 0xFF to the same code points, so the display codes still have
    // their byte values when they are replaced.
    return fromBusCharset(fromCp1252(bytes));
}

void appendFromBusCharset(TextBuffer& text, QByteArrayView bytes) {
    static const ByteCharacters table = characterTable([](const QByteArray& all) { return fromBusCharset(all); });
    appendThroughTable(text, bytes, table);
}

QString getObcFieldName(quint8 field) {
    // The size test must come before the lookup. A field past the table and an unnamed one such as
    // 11 both get the OBC_Mode_ text with their number in hex.
    if (field < kObcFields.size() && kObcFields[field]) return QLatin1StringView(kObcFields[field]);
    return QStringLiteral("OBC_Mode_") + ByteHex(field);
}

void TextBuffer::grow(qsizetype count) {
    const qsizetype used = size();
    // Doubling keeps repeated small appends cheap, and the second value covers one large append:
    // with room for 64, 60 used and 200 more wanted, the result is 260 rather than 128.
    const qsizetype capacity = std::max(qsizetype(2 * (capEnd_ - begin_)), used + count);
    std::unique_ptr<char16_t[]> bigger(new char16_t[size_t(capacity)]);
    std::copy(begin_, end_, bigger.get());
    // The copy has to come first: this assignment frees the previous heap block, to which begin_
    // and end_ may still point.
    heap_ = std::move(bigger);
    begin_ = heap_.get();
    end_ = begin_ + used;
    capEnd_ = begin_ + capacity;
}

void TextBuffer::trimBlanksFrom(qsizetype from) {
    char16_t* const start = begin_ + from;
    char16_t* first = start;
    while (first != end_ && *first == u' ') ++first;
    while (end_ != first && end_[-1] == u' ') --end_;
    // The kept text moves down over the leading blanks; copying forwards is fine for this overlap.
    // If everything was blank, first equals end_ and the text ends at start.
    if (first != start) end_ = std::copy(first, end_, start);
}

}  // namespace qm

namespace qm::decoder {

void DataBytes::outOfRange() {
    raiseError(err::SubscriptOutOfRange);
}

QByteArray DataBytes::from(int pos) const {
    // One past the end is allowed and gives an empty rest; anything beyond raises an error.
    if (pos < 1 || pos > bytes_.size() + 1) outOfRange();
    return bytes_.mid(pos - 1);
}

QByteArray DataBytes::upTo(int pos, int count) const {
    // Unlike from(), this never raises: a position outside the data gives an empty result, and a
    // count that is too large stops at the last byte.
    if (pos < 1 || pos > bytes_.size() || count <= 0) return {};
    return bytes_.mid(pos - 1, count);
}

void appendBitNames(TextBuffer& text, unsigned value, std::initializer_list<BitName> names) {
    // Names appear in the order listed, not by bit number, and set bits without a name leave no
    // trace.
    for (const BitName& n : names)
        if ((value >> n.bit) & 1u) text += n.name;
}

void appendWithCommaRule(TextBuffer& text, QStringView name) {
    // The first name after "=" gets no comma, so adding A and B to "X=" gives "X=A,B".
    if (!text.endsWith(u'=')) text += u',';
    text += name;
}

void appendDecimal(TextBuffer& text, qint64 value) {
    if (value >= 0 && value < 10) {  // most numbers in a line are single digits
        text += char16_t(u'0' + value);
        return;
    }
    // Counted on the unsigned magnitude, so the most negative value needs no special way.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    // Twenty places hold the largest unsigned 64-bit number.
    char16_t digits[20];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    // The digits were collected lowest first, 305 as 5, 0, 3, and are written out in reverse.
    char16_t* out = text.extend(n + (value < 0 ? 1 : 0));
    if (value < 0) *out++ = u'-';
    while (n > 0) *out++ = digits[--n];
}

void appendHexPadded(TextBuffer& text, quint32 value, int digits) {
    char16_t* out = text.extend(2 + digits);
    out[0] = u'0';
    out[1] = u'x';
    // Fills from the right, so short values get leading zeros and digits that do not fit are cut:
    // with two digits, 5 gives 0x05 and 0x1AB gives 0xAB.
    for (int i = digits + 1; i >= 2; --i, value >>= 4) out[i] = char16_t(kHex[value & 0x0F]);
}

void appendQuotedHex(TextBuffer& text, QByteArrayView bytes) {
    // Two digits and a blank per byte, the blank after the last byte turned into the closing quote.
    char16_t* out = text.extend(bytes.size() * 3 + (bytes.isEmpty() ? 2 : 1));
    *out++ = u'"';
    for (const char c : bytes) {
        const auto b = quint8(c);
        *out++ = char16_t(kHex[b >> 4]);
        *out++ = char16_t(kHex[b & 0x0F]);
        *out++ = u' ';
    }
    // Steps back onto the last blank, so two bytes take 2 * 3 + 1 = 7 characters. Empty data have
    // no blank to overwrite and need two quotes.
    if (!bytes.isEmpty()) --out;
    *out = u'"';
}

void appendDataHex(TextBuffer& text, QByteArrayView bytes) {
    text += u"Data=";
    appendQuotedHex(text, bytes);
}

QString bytesAsText(QByteArrayView bytes) {
    return fromCp1252(bytes);
}

void appendBytesAsText(TextBuffer& text, QByteArrayView bytes) {
    static const ByteCharacters table = characterTable([](const QByteArray& all) { return fromCp1252(all); });
    appendThroughTable(text, bytes, table);
}

QString twoDigits(int value) {
    // Keeps the last two characters: 5 gives "05", 12 gives "12" and 123 gives "23".
    return (u'0' + QString::number(value)).right(2);
}

}  // namespace qm::decoder
