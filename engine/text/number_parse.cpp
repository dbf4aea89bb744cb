/*
 * Turns text into integers or floating-point values without locale or exceptions, giving nullopt
 * for anything malformed. The public functions only choose the target type for two templates,
 * which trim white space first. Integers are accumulated in 64 unsigned bits and range-checked
 * against the target afterwards. Floating text first goes past the named values, then through
 * CleanFloatText, which enforces the grammar and rewrites the text, and last to std::from_chars
 * for the numeric conversion.
 */
#include "engine/text/number_parse.h"

#include <charconv>
#include <limits>
#include <string>

namespace engine {
namespace {

// The range '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
// Non-ASCII spaces are not trimmed and so make the parse fail.
bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
    return text;
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

template <typename Int>
std::optional<Int> ParseInteger(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Catches empty or blank text as well as a lone sign, which would otherwise parse as 0.
    if (text.empty()) return std::nullopt;
    std::uint64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        unsigned digit = static_cast<unsigned>(c - '0');
        // Tests before multiplying, since unsigned overflow would wrap silently. With
        // 1844674407370955161 so far, a next digit 5 just fits 64 bits and a 6 is refused.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    using Limits = std::numeric_limits<Int>;
    // The negative side reaches one further: for 32 bits "-2147483648" passes while "2147483648"
    // fails.
    std::uint64_t limit = negative ? static_cast<std::uint64_t>(Limits::max()) + 1 : static_cast<std::uint64_t>(Limits::max());
    if (magnitude > limit) return std::nullopt;
    // Negating while still unsigned avoids signed overflow at the minimum, whose magnitude has no
    // positive counterpart in Int.
    if (negative) return static_cast<Int>(0 - magnitude);
    return static_cast<Int>(magnitude);
}

// Checks the platform's grammar and returns the text without group separators
// for from_chars, which reads the rest identically.
std::optional<std::string> CleanFloatText(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        // A '+' is dropped because from_chars does not accept a leading one.
        if (text[i] == '-') out.push_back('-');
        ++i;
    }
    bool digits = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            out.push_back(c);
            digits = true;
        } else if (c == ',' && digits) {
            continue;                                        // a group separator, anywhere after a digit
        } else {
            break;
        }
    }
    if (i < text.size() && text[i] == '.') {
        out.push_back('.');
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            out.push_back(text[i]);
            digits = true;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do not.
    if (!digits) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent.push_back(text[j++]);
        std::size_t firstDigit = j;
        for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j) exponent.push_back(text[j]);
        // An exponent mark needs at least one digit, so "1e" and "1e+" fail here.
        if (j == firstDigit) return std::nullopt;
        out += exponent;
        i = j;
    }
    // Whatever the grammar did not consume fails the parse, such as the comma in "1.5,0".
    if (i != text.size()) return std::nullopt;
    return out;
}

template <typename Float>
std::optional<Float> ParseFloating(std::string_view text) {
    text = Trim(text);
    using Limits = std::numeric_limits<Float>;
    if (EqualsIgnoringCase(text, "Infinity") || EqualsIgnoringCase(text, "+Infinity")) return Limits::infinity();
    if (EqualsIgnoringCase(text, "-Infinity")) return -Limits::infinity();
    if (EqualsIgnoringCase(text, "NaN")) return Limits::quiet_NaN();
    std::optional<std::string> clean = CleanFloatText(text);
    if (!clean) return std::nullopt;
    Float value{};
    const char* first = clean->data();
    const char* last = first + clean->size();
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // Checked before the error code because from_chars reports the end of the matched text even
    // when the value is out of range.
    if (end != last) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too small rounds to zero, too large to an infinity.
        bool negative = (*clean)[0] == '-';
        std::size_t e = clean->find('e');
        bool tiny = e != std::string::npos && clean->at(e + 1) == '-';
        if (tiny) return negative ? -Float(0) : Float(0);
        return negative ? -Limits::infinity() : Limits::infinity();
    }
    if (error != std::errc()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::int32_t> TryParseInt32(std::string_view text) { return ParseInteger<std::int32_t>(text); }
std::optional<std::int64_t> TryParseInt64(std::string_view text) { return ParseInteger<std::int64_t>(text); }
std::optional<float> TryParseSingle(std::string_view text) { return ParseFloating<float>(text); }
std::optional<double> TryParseDouble(std::string_view text) { return ParseFloating<double>(text); }

}  // namespace engine
