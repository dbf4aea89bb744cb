#pragma once
// Text to number with the invariant culture, accepting what the platform's
// default parsing accepts and nothing more; on failure the result is nullopt.
//   - Integers: optional white space around, an optional leading '+' or '-',
//     decimal digits only. Out of range fails.
//   - Floating point: also a decimal point, ',' group separators after the
//     first integer digit, an exponent ("1e5", "2.5E-3"), and "Infinity",
//     "-Infinity", "NaN" in any case. Correctly rounded to the target type;
//     too large a magnitude gives an infinity, as on the reference platform.

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

std::optional<std::int32_t> TryParseInt32(std::string_view text);
std::optional<std::int64_t> TryParseInt64(std::string_view text);
std::optional<float> TryParseSingle(std::string_view text);
std::optional<double> TryParseDouble(std::string_view text);

}  // namespace engine
