/*
 * Checks rounding and truncation of doubles, to whole numbers, to decimals and to integer types.
 * Ties go to the even neighbour except in RoundHalfAwayFromZero. Conversions to integers saturate
 * at the limits of the type and turn NaN into 0, so no input in the tables relies on an
 * out-of-range cast.
 */
#include "engine/math/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Rounding, HalfToEvenToWholeNumbers) {
    // 2.4999999999999996 is the largest double below 2.5, so it goes down by nearness and not by
    // the tie rule.
    struct Case { double value; double rounded; } cases[] = {
        {12344.5, 12344}, {12345.5, 12346}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4},
        {0.5, 0}, {1.5, 2}, {2.4999999999999996, 2}, {2.6, 3},
    };
    for (auto c : cases) EXPECT_EQ(engine::RoundHalfEven(c.value), c.rounded) << c.value;
    EXPECT_EQ(engine::RoundHalfAwayFromZero(2.5), 3);
    EXPECT_EQ(engine::RoundHalfAwayFromZero(-2.5), -3);
}

TEST(Rounding, HalfToEvenToDecimalsWorksOnTheScaledValue) {
    // The value is scaled, rounded and scaled back: 0.375 * 100 = 37.5 goes to 38 and returns as
    // 0.38. What counts as a tie is decided on the product, not on the decimal text.
    struct Case { double value; int decimals; double rounded; } cases[] = {
        {0.125, 2, 0.12},                                    // 12.5 -> 12
        {0.375, 2, 0.38},
        {2.675, 2, 2.68},                                    // 2.67499... * 100 is exactly 267.5 in double
        {1.005, 2, 1.0},                                     // 100.49999999999999
        {1.25, 1, 1.2},
        {1234.5678, 0, 1235},
        {1e17 + 0.0, 2, 1e17},                               // already whole
        {3.14159, -1, 3.14159},                              // out of range: untouched
    };
    for (auto c : cases) EXPECT_DOUBLE_EQ(engine::RoundHalfEven(c.value, c.decimals), c.rounded) << c.value << " to " << c.decimals;
}

TEST(Rounding, TruncationTowardZeroInSingleAndDoublePrecision) {
    float rate = 1.4f;
    // Floats near 1400 are about 0.00012 apart, so the product 1399.999976 rounds up to 1400.
    // Double keeps the shortfall, and truncation then loses a whole unit.
    float single = 1000 * rate;                              // 1400 exactly in float
    double wide = 1000 * static_cast<double>(rate);          // 1399.99997615814...
    EXPECT_EQ(engine::TruncateToInt(single), 1400);
    EXPECT_EQ(engine::TruncateToInt(wide), 1399);
    struct Case { double value; int truncated; } cases[] = {
        {2.7, 2}, {-2.7, -2}, {-0.5, 0}, {1e20, 2147483647}, {-1e20, -2147483647 - 1},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (auto c : cases) EXPECT_EQ(engine::TruncateToInt(c.value), c.truncated) << c.value;
    // -3e9 does not fit in 32 bits, so this shows the wider range.
    EXPECT_EQ(engine::TruncateToInt64(-3e9), -3000000000LL);
    EXPECT_EQ(engine::Truncate(-2.7), -2);
}

TEST(Rounding, RoundingToIntegersHalvesToEvenAndSaturates) {
    // 4503599627370497 is 2^52 + 1, where doubles have no fraction left. Adding 0.5 there would
    // round to the next even number, 4503599627370498.
    struct Case { double value; std::int64_t rounded; } cases[] = {
        {12344.5, 12344}, {12345.5, 12346}, {-0.5, 0}, {-1.5, -2}, {4503599627370497.0, 4503599627370497},
        {1e30, std::numeric_limits<std::int64_t>::max()}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (auto c : cases) EXPECT_EQ(engine::RoundHalfEvenToInt64(c.value), c.rounded) << c.value;
    EXPECT_EQ(engine::RoundHalfEvenToInt(2.5), 2);
    EXPECT_EQ(engine::RoundHalfEvenToInt(-1e12), std::numeric_limits<std::int32_t>::min());
}
