#pragma once
// Rounding of the numbers the program reads from texts, and every conversion from floating point to a whole
// number: a double converted as it is would be undefined beyond the target's range (a text such as "1e99" reads
// as such a double), so these clamp before they convert.
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>

namespace qm {

// Nearest whole number, halves to the even one; beyond the range of qint64 its nearest limit, NaN 0.
qint64 roundHalfEven(double value);

// roundHalfEven kept within a signed 16-bit or 32-bit value; a value beyond raises 6.
qint16 roundToInt16(double value);
qint32 roundToInt32(double value);

// roundHalfEven within the range of T: beyond it, T's nearest limit; NaN 0.
template <std::integral T>
requires(sizeof(T) < sizeof(qint64) || std::signed_integral<T>)
T clampedRound(double value) {
    return T(std::clamp<qint64>(roundHalfEven(value), qint64(std::numeric_limits<T>::min()),
                                qint64(std::numeric_limits<T>::max())));
}

// The whole part (towards zero) within the range of T: beyond it, T's nearest limit; NaN 0.
template <std::integral T>
T clampedWhole(double value) {
    if (std::isnan(value)) return 0;
    // One above T's largest value, a power of two and so exact as a double.
    const double above = std::ldexp(1.0, std::numeric_limits<T>::digits);
    if (value >= above) return std::numeric_limits<T>::max();
    if (value <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    return T(value);
}

}  // namespace qm
