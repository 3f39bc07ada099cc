// Whole numbers from floating point: halves to the even neighbour, and values beyond the target's range, NaN and
// infinities clamped before the conversion (converted as they are they would be undefined behaviour, which the
// sanitizer build reports).
#include "frame/core/ByteText.h"
#include "frame/core/QmError.h"
#include "frame/core/Rounding.h"
#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qm;

namespace {

// For integer types min() is the most negative value. For a floating type it would be the smallest
// positive normal one, so this is meant for integers only.
template <class T>
constexpr T lo = std::numeric_limits<T>::min();
template <class T>
constexpr T hi = std::numeric_limits<T>::max();

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    // The last value is 2^52 + 1, where doubles are a whole unit apart. Adding 0.5 and rounding
    // down would give 4503599627370498, because the sum itself is rounded to the even neighbour.
    const struct {
        double value;
        qint64 rounded;
    } cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},        {-0.5, 0},       {-1.5, -2}, {-2.5, -2},
                 {2.4999, 2}, {2.5001, 3}, {-7.6, -8}, {4503599627370497.0, 4503599627370497}};
    for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
}

TEST(Rounding, ValuesBeyondTheTargetGiveItsNearestLimitAndNaNGivesZero) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 2^63 is exact as a double, but the largest qint64, 2^63 - 1, is not and becomes 2^63 when
    // converted. A range check that compares with > against that limit would let this value
    // through.
    const double two63 = 9223372036854775808.0;
    // The round columns go to the nearest whole number, halves to even, and then clamp; the whole
    // columns cut towards zero and then clamp. So 32767.5 becomes 32768 in 32 bits, is clamped to
    // 32767 in 16 bits, and has the whole part 32767. Likewise -0.9 rounds to -1 but has the whole
    // part 0.
    const struct {
        double value;
        qint64 round64;
        qint32 round32;
        qint16 round16;
        qint64 whole64;
        qint32 whole32;
        quint8 whole8;
    } cases[] = {
        {1e99, hi<qint64>, hi<qint32>, hi<qint16>, hi<qint64>, hi<qint32>, 255},
        {-1e99, lo<qint64>, lo<qint32>, lo<qint16>, lo<qint64>, lo<qint32>, 0},
        {inf, hi<qint64>, hi<qint32>, hi<qint16>, hi<qint64>, hi<qint32>, 255},
        {-inf, lo<qint64>, lo<qint32>, lo<qint16>, lo<qint64>, lo<qint32>, 0},
        {nan, 0, 0, 0, 0, 0, 0},
        // The 64-bit limits: 2^63 is just beyond, -2^63 just within.
        {two63, hi<qint64>, hi<qint32>, hi<qint16>, hi<qint64>, hi<qint32>, 255},
        {-two63, lo<qint64>, lo<qint32>, lo<qint16>, lo<qint64>, lo<qint32>, 0},
        // The 32-bit limits and half a unit beyond them.
        {2147483647.0, 2147483647, hi<qint32>, hi<qint16>, 2147483647, hi<qint32>, 255},
        {2147483647.5, 2147483648, hi<qint32>, hi<qint16>, 2147483647, hi<qint32>, 255},
        {2147483648.0, 2147483648, hi<qint32>, hi<qint16>, 2147483648, hi<qint32>, 255},
        {-2147483648.0, -2147483648LL, lo<qint32>, lo<qint16>, -2147483648LL, lo<qint32>, 0},
        {-2147483648.5, -2147483648LL, lo<qint32>, lo<qint16>, -2147483648LL, lo<qint32>, 0},
        {-2147483649.0, -2147483649LL, lo<qint32>, lo<qint16>, -2147483649LL, lo<qint32>, 0},
        // Within every range: rounding and the whole part differ.
        {255.9, 256, 256, 256, 255, 255, 255},
        {-0.9, -1, -1, -1, 0, 0, 0},
        {32767.5, 32768, 32768, hi<qint16>, 32767, 32767, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The plain rounding and the 64-bit clamped one must agree on every row, NaN and
        // infinities included.
        EXPECT_EQ(roundHalfEven(c.value), c.round64);
        EXPECT_EQ(clampedRound<qint64>(c.value), c.round64);
        EXPECT_EQ(clampedRound<qint32>(c.value), c.round32);
        EXPECT_EQ(clampedRound<qint16>(c.value), c.round16);
        EXPECT_EQ(clampedWhole<qint64>(c.value), c.whole64);
        EXPECT_EQ(clampedWhole<qint32>(c.value), c.whole32);
        EXPECT_EQ(clampedWhole<quint8>(c.value), c.whole8);
    }
}

TEST(Rounding, TheCheckedConversionsRaiseOverflowBeyondTheirRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The range is tested on the rounded value: 2147483647.5 goes to the even 2147483648 and
    // overflows, while 2147483647.4 below still fits. NaN raises here, whereas the clamping
    // conversions turn it into 0.
    for (const double value : {1e99, -1e99, nan, 2147483647.5, -2147483648.6}) {
        SCOPED_TRACE(value);
        EXPECT_QM_ERROR(roundToInt32(value), err::Overflow);
    }
    // 32767.5 rounds to 32768 and -32768.6 to -32769, both one step outside. The accepted -32768.5
    // below is a half that goes to the even -32768, the lower limit itself.
    for (const double value : {1e99, nan, 32767.5, -32768.6}) {
        SCOPED_TRACE(value);
        EXPECT_QM_ERROR(roundToInt16(value), err::Overflow);
    }
    EXPECT_EQ(roundToInt32(2147483647.4), 2147483647);
    EXPECT_EQ(roundToInt16(-32768.5), -32768);
}

TEST(Rounding, AHugeNumberInATextReadsAsADoubleThatClampsWhereItIsConverted) {
    // Reading stops at the first character that cannot belong to the number, here the colon.
    EXPECT_EQ(ValLeadingNumber(u"1e99:"), 1e99);
    EXPECT_EQ(clampedRound<qint32>(ValLeadingNumber(u"1e99:")), hi<qint32>);
    // D marks an exponent just as E does, so this reads as -1e300 and clamps to the lower limit.
    EXPECT_EQ(clampedWhole<int>(ValLeadingNumber(u"-1D300 x")), lo<int>);
    // Beyond a double: not a number at all.
    EXPECT_EQ(ValLeadingNumber(u"1e999"), 0.0);
}

}  // namespace
