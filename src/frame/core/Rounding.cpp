#include "frame/core/Rounding.h"

#include "frame/core/QmError.h"

#include <cmath>
#include <limits>

namespace qm {

qint64 roundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    // 2^63, exact as a double: the first value above the range (the lowest, -2^63, is in it).
    constexpr double above = 9223372036854775808.0;
    if (value >= above) return std::numeric_limits<qint64>::max();
    if (value <= -above) return std::numeric_limits<qint64>::min();
    // Halves go to the even neighbour.
    if (std::abs(value - std::trunc(value)) == 0.5) return qint64(2.0 * std::round(value / 2.0));
    return qint64(std::round(value));
}

namespace {
template <class T>
T roundInto(double value) {
    // Checked before the conversion: a huge double does not fit qint64 either.
    if (!std::isfinite(value) || value < double(std::numeric_limits<T>::min()) - 0.5 ||
        value > double(std::numeric_limits<T>::max()) + 0.5)
        raiseError(err::Overflow);
    const qint64 whole = roundHalfEven(value);
    if (whole < std::numeric_limits<T>::min() || whole > std::numeric_limits<T>::max()) raiseError(err::Overflow);
    return T(whole);
}
}  // namespace

qint16 roundToInt16(double value) { return roundInto<qint16>(value); }
qint32 roundToInt32(double value) { return roundInto<qint32>(value); }

}  // namespace qm
