#pragma once
// Rounding of the numbers the program reads from texts: to the nearest whole number, halves to the even one.
#include <QtGlobal>

namespace qm {

// Nearest whole number, halves to the even one.
qint64 roundHalfEven(double value);

// roundHalfEven kept within a signed 16-bit or 32-bit value; a value beyond raises 6.
qint16 roundToInt16(double value);
qint32 roundToInt32(double value);

}  // namespace qm
