#include "frame/core/Cp1252.h"

#include <array>

namespace qm {

namespace {
// Code points of bytes 0x80..0x9F; the rest of the page equals Latin-1.
constexpr std::array<char16_t, 32> kHigh{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char detail::cp1252High(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return char(u);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == u) return char(0x80 + i);
    return '?';
}

QString fromCp1252(QByteArrayView bytes) {
    // Without bytes 0x80..0x9F the page is Latin-1, which Qt converts many bytes at a time.
    bool latin1 = true;
    for (const char c : bytes) latin1 &= (static_cast<quint8>(c) & 0xE0) != 0x80;
    if (latin1) return QString::fromLatin1(bytes.data(), bytes.size());
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<quint8>(bytes[i]);
        p[i] = QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b));
    }
    return out;
}

namespace {
void encodeInto(char* p, QStringView text) {
    // ASCII text, by far the most common, copies in one pass the compiler can widen.
    const char16_t* const s = text.utf16();
    char16_t seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        seen |= s[i];
        p[i] = char(s[i]);
    }
    if (seen < 0x80) return;
    for (qsizetype i = 0; i < text.size(); ++i) p[i] = cp1252Byte(s[i]);
}
}  // namespace

QByteArray toCp1252(QStringView text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    encodeInto(out.data(), text);
    return out;
}

void appendCp1252(QByteArray& out, QStringView text) {
    const qsizetype at = out.size();
    out.resize(at + text.size());
    encodeInto(out.data() + at, text);
}

}  // namespace qm
