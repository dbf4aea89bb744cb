#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::crypto {

// Standard Base64 (RFC 4648 alphabet with "+" and "/"), padded with "=".
std::string Base64Encode(std::span<const std::uint8_t> data);

// Strict: only the standard alphabet, a length that is a multiple of 4, at
// most two "=" and only at the end, and zero unused bits in the last group
// (so every text decodes from exactly one encoding). No whitespace. Throws
// CryptoError naming the first fault.
std::vector<std::uint8_t> Base64Decode(std::string_view text);

}  // namespace engine::crypto
