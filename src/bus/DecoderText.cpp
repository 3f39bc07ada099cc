#include "bus/DecoderText.h"

#include "frame/Cp1252.h"
#include "frame/QmError.h"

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
}  // namespace

QString fromBusCharset(QString text) {
    for (QChar& c : text)
        if (const char16_t r = busCharsetReplacement(c.unicode())) c = QChar(r);
    return text;
}

QString fromBusCharset(const QByteArray& bytes) {
    return fromBusCharset(fromCp1252(bytes));
}

void appendFromBusCharset(QString& text, QByteArrayView bytes) {
    // Bytes 0x80..0x9F are the only ones the code page moves elsewhere: those pieces take the general way.
    for (const char c : bytes)
        if ((quint8(c) & 0xE0) == 0x80) {
            text += fromBusCharset(fromCp1252(bytes));
            return;
        }
    const qsizetype at = text.size();
    text.resize(at + bytes.size());
    QChar* out = text.data() + at;
    for (const char c : bytes) {
        const auto u = char16_t(quint8(c));
        const char16_t r = busCharsetReplacement(u);
        *out++ = QChar(r ? r : u);
    }
}

QString getObcFieldName(quint8 field) {
    if (field < kObcFields.size() && kObcFields[field]) return QLatin1StringView(kObcFields[field]);
    return QStringLiteral("OBC_Mode_") + ByteHex(field);
}


}  // namespace qm

namespace qm::decoder {

void DataBytes::outOfRange() {
    raiseError(err::SubscriptOutOfRange);
}

QByteArray DataBytes::from(int pos) const {
    if (pos < 1 || pos > bytes_.size() + 1) outOfRange();
    return bytes_.mid(pos - 1);
}

QByteArray DataBytes::upTo(int pos, int count) const {
    if (pos < 1 || pos > bytes_.size() || count <= 0) return {};
    return bytes_.mid(pos - 1, count);
}

void appendBitNames(QString& text, unsigned value, std::initializer_list<BitName> names) {
    for (const BitName& n : names)
        if ((value >> n.bit) & 1u) text += n.name;
}

void appendWithCommaRule(QString& text, QStringView name) {
    if (!text.endsWith(u'=')) text += u',';
    text += name;
}

void appendDecimal(QString& text, qint64 value) {
    if (value < 0) {
        text += u'-';
        if (value == std::numeric_limits<qint64>::min()) {
            text += QString::number(value).mid(1);
            return;
        }
        value = -value;
    }
    char16_t digits[20];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0) text += QChar(digits[--n]);
}

QString bytesAsText(QByteArrayView bytes) {
    return fromCp1252(bytes);
}

void appendBytesAsText(QString& text, QByteArrayView bytes) {
    // Bytes 0x80..0x9F are the only ones the code page moves elsewhere: those pieces take the general way.
    for (const char c : bytes)
        if ((quint8(c) & 0xE0) == 0x80) {
            text += fromCp1252(bytes);
            return;
        }
    const qsizetype at = text.size();
    text.resize(at + bytes.size());
    QChar* out = text.data() + at;
    for (const char c : bytes) *out++ = QChar(char16_t(quint8(c)));
}

QString twoDigits(int value) {
    return (u'0' + QString::number(value)).right(2);
}

}  // namespace qm::decoder
