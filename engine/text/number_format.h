#pragma once
// Number to text, following the rules of the platform the game's texts were
// written for, with the invariant culture ('.' decimal point, ',' groups, '-').
//
// Custom patterns: '0' and '#' digit placeholders, '.', ',' (grouping, or
// scaling by 1000 when it ends the integer part), '%' (x100), '\u2030' (x1000),
// "E0"/"E+0"/"E-0" exponents, '\\' escapes, '...' and "..." literals, and up
// to three ';' sections (positive; negative; zero). Anything else is copied.
//   - A pattern of only '#' writes zero as an empty text ("#" of 0 is "").
//   - Custom patterns round half away from zero on the value's decimal digits:
//     a float's first 7 significant digits, a double's first 15.
// Standard formats: F/f and N/n with an optional precision (default 2),
// G/g with an optional number of significant digits, R/r (floats only).
//   - A float or double without precision writes the shortest text that reads
//     back to the same value ("G", "R" and the empty format).
//   - F and N round the exact binary value correctly, ties to even, as the
//     IEEE-conforming formatter does: 2.5 "F0" is "2", 3.5 "F0" is "4", 0.125
//     "F2" is "0.12" but 1.005 "F2" is "1.00" (1.005 is stored as 1.00499...).
//     The older formatter that rounded 15-digit text half away from zero was
//     rejected: the game's display code pairs "f0" with half-to-even checks.
//   - Negative values that round to zero keep their sign ("-0", "-0.00").
// Non-finite values write "NaN", "Infinity" or "-Infinity".
// A malformed or unsupported standard format (say "X2" or "F100") throws
// FormatError: it is a mistake in the calling code, not in the data.

#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class FormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

std::string FormatNumber(std::int64_t value, std::string_view format = {});
std::string FormatNumber(std::uint64_t value, std::string_view format = {});
std::string FormatNumber(float value, std::string_view format = {});
std::string FormatNumber(double value, std::string_view format = {});

// Any other integer type formats as its 64-bit value; bool and characters are not numbers.
template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, std::int64_t> &&
             !std::same_as<T, std::uint64_t>)
std::string FormatNumber(T value, std::string_view format = {}) {
    if constexpr (std::signed_integral<T>)
        return FormatNumber(static_cast<std::int64_t>(value), format);
    else
        return FormatNumber(static_cast<std::uint64_t>(value), format);
}

}  // namespace engine
