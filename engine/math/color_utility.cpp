/*
 * Parses hex digits into a Color and formats a Color as hex. Both parsers deal with the leading
 * '#' and leave the digits to ParseDigits, resetting the colour to clear if it refuses them. The
 * formatters convert to Color32 first, so clamping and rounding happen there.
 */
#include "engine/math/color_utility.h"

#include <cstdint>
#include <cstdio>

namespace engine::ColorUtility {
namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Digits only, 3, 4, 6 or 8 of them.
bool ParseDigits(std::string_view digits, Color& color, bool allowShort) {
    std::size_t n = digits.size();
    bool shortForm = allowShort && (n == 3 || n == 4);
    if (!shortForm && n != 6 && n != 8) return false;
    // Alpha starts opaque and stays so when only three channels are given.
    int channels[4] = {0, 0, 0, 255};
    std::size_t width = shortForm ? 1 : 2;
    for (std::size_t i = 0; i * width < n; ++i) {
        int value = 0;
        for (std::size_t j = 0; j < width; ++j) {
            int h = HexValue(digits[i * width + j]);
            if (h < 0) return false;
            value = value * 16 + h;
        }
        // Multiplying by 17 repeats the digit: "A" is 10, and 170 is 0xAA.
        channels[i] = shortForm ? value * 17 : value;   // "F" means "FF"
    }
    // Reached only once every digit has been accepted, so a failed parse never leaves a
    // half-written colour.
    color = Color32(static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
                    static_cast<std::uint8_t>(channels[2]), static_cast<std::uint8_t>(channels[3]));
    return true;
}
}  // namespace

bool TryParseHtmlString(std::string_view text, Color& color) {
    // The empty check must come first, since it guards text[0]. Here the '#' is required.
    if (!text.empty() && text[0] == '#' && ParseDigits(text.substr(1), color, true)) return true;
    color = Color::clear;
    return false;
}

bool TryParseHex(std::string_view text, Color& color) {
    // Only the local view is shortened, and by one '#' at most. Short forms are refused, so "#FFF"
    // fails here but parses as HTML.
    if (!text.empty() && text[0] == '#') text.remove_prefix(1);
    if (ParseDigits(text, color, false)) return true;
    color = Color::clear;
    return false;
}

std::string ToHtmlStringRGB(Color color) {
    Color32 c = color;
    // Holds six digits and the terminator; a Color32 channel never needs more than two digits.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", c.r, c.g, c.b);
    return buffer;
}

std::string ToHtmlStringRGBA(Color color) {
    Color32 c = color;
    char buffer[10];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return buffer;
}

}  // namespace engine::ColorUtility
