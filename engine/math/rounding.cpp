/*
 * Wraps the standard rounding functions with fixed tie rules, and with casts to integers that are
 * defined for every input. The nearest-integer casts round first and then pass through the
 * truncating ones, which do the NaN and range checks for both.
 */
#include "engine/math/rounding.h"

#include <cmath>
#include <limits>

namespace engine {

double RoundHalfEven(double value) {
    // The default floating-point environment rounds to nearest, ties to even.
    return std::nearbyint(value);
}

double RoundHalfEven(double value, int decimals) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (decimals < 0 || decimals > 15) return value;
    // Beyond 1e16 every double is already whole.
    if (!(std::fabs(value) < 1e16)) return value;
    double power = kPowers[decimals];
    return std::nearbyint(value * power) / power;
}

double RoundHalfAwayFromZero(double value) { return std::round(value); }

double Truncate(double value) { return std::trunc(value); }

std::int32_t TruncateToInt(double value) {
    // NaN has to go first: it fails both comparisons below and would reach the cast.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::int64_t TruncateToInt64(double value) {
    if (std::isnan(value)) return 0;
    // The literal becomes 2^63 as a double, the first value too large for the type, so whatever
    // lies below it still fits.
    if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::int32_t RoundHalfEvenToInt(double value) { return TruncateToInt(RoundHalfEven(value)); }

std::int64_t RoundHalfEvenToInt64(double value) { return TruncateToInt64(RoundHalfEven(value)); }

}  // namespace engine
