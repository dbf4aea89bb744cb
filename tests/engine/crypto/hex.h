/*
 * Turns bytes into lowercase hex and text into bytes, so the crypto tests can write inputs and
 * expected values as plain string literals.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::crypto::test {

inline std::string Hex(const auto& bytes) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += d[b >> 4];
        s += d[b & 15];
    }
    return s;
}

inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace engine::crypto::test
