/*
 * Tests text for well-formed UTF-8 and repairs text that is not. Both public functions measure the
 * well-formed start with the same sequence check, so text that IsWellFormed accepts comes out of
 * Sanitize unchanged.
 */
#include "engine/serial/internal/utf8.h"

#include <cstdint>

namespace engine::serial::utf8 {

namespace {

// Length of the well-formed sequence starting at s[i], or 0.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[i + k]); };
    // Checks the bounds before reading, so b(1) and beyond may be read only after cont has passed
    // for them.
    auto cont = [&](std::size_t k) { return i + k < s.size() && (b(k) & 0xC0) == 0x80; };
    std::uint8_t lead = b(0);
    if (lead < 0x80) return 1;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) return cont(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (lead == 0xE0 && b(1) < 0xA0) return 0;   // overlong
        if (lead == 0xED && b(1) >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (lead == 0xF0 && b(1) < 0x90) return 0;   // overlong
        if (lead == 0xF4 && b(1) >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

// The length of the well-formed start of the text.
std::size_t WellFormedPrefix(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (static_cast<std::uint8_t>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t n = SequenceLength(s, i);
        if (n == 0) break;
        i += n;
    }
    return i;
}

}  // namespace

bool IsWellFormed(std::string_view bytes) { return WellFormedPrefix(bytes) == bytes.size(); }

std::string Sanitize(std::string_view bytes) {
    std::size_t i = WellFormedPrefix(bytes);
    if (i == bytes.size()) return std::string(bytes);
    std::string out(bytes.substr(0, i));
    while (i < bytes.size()) {
        std::size_t n = SequenceLength(bytes, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so good text right after a bad lead survives: E2 41
            // becomes U+FFFD and "A", while a cut-off E2 82 becomes two U+FFFD.
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace engine::serial::utf8
