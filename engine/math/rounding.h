#pragma once
// Rounding as the game's arithmetic expects it: Math.Round-style rounding is
// half to even (12344.5 -> 12344), casts to integers truncate toward zero.
// Text formatting rounds differently; see engine/text/number_format.h.

#include <cstdint>

namespace engine {

double RoundHalfEven(double value);
// To `decimals` places (0..15): the value times 10^decimals, rounded half to
// even, divided back. So 1.005 -> 1.0 (1.005 * 100 is 100.49999999999999) but
// 2.675 -> 2.68 (2.675 * 100 is exactly 267.5). Outside 0..15: returned as is.
double RoundHalfEven(double value, int decimals);
double RoundHalfAwayFromZero(double value);
double Truncate(double value);                     // toward zero

// Integer casts truncate toward zero. Out-of-range values saturate and NaN
// gives 0, where a bare C++ cast would be undefined.
std::int32_t TruncateToInt(double value);
std::int64_t TruncateToInt64(double value);
// Nearest integer, halves to even (as converting a double to an integer
// rounds), saturating at the type's range; NaN gives 0.
std::int32_t RoundHalfEvenToInt(double value);
std::int64_t RoundHalfEvenToInt64(double value);

}  // namespace engine
