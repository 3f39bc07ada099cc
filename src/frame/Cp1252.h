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

// Byte strings shown or logged as text: one character per byte.
inline QString byteStringToText(const QByteArray& bytes) { return fromCp1252(bytes); }
inline QByteArray textToByteString(QStringView text) { return toCp1252(text); }

}  // namespace qm
