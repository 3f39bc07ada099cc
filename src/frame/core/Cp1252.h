#pragma once
// The program's 8-bit text codec: Windows-1252, with the five bytes that code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) mapped to the code points of the same value, so every byte round-trips.
#include <QByteArray>
#include <QString>

namespace qm {

QString fromCp1252(QByteArrayView bytes);

// Characters the code page cannot hold become '?'.
QByteArray toCp1252(QStringView text);
// The same, appended to `out`.
void appendCp1252(QByteArray& out, QStringView text);

namespace detail {
char cp1252High(char16_t u);
}
// One character: ASCII as it is, the rest through the code page ('?' when it has no byte for it).
inline char cp1252Byte(char16_t u) { return u < 0x80 ? char(u) : detail::cp1252High(u); }

// Byte strings shown or logged as text: one character per byte.
inline QString byteStringToText(const QByteArray& bytes) { return fromCp1252(bytes); }
inline QByteArray textToByteString(QStringView text) { return toCp1252(text); }

}  // namespace qm
