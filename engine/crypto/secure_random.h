#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine::crypto {

// Fills `out` from the operating system's cryptographic random source. Throws
// CryptoError when the source fails; never falls back to a seeded generator.
void SecureRandomBytes(std::span<std::uint8_t> out);

// `length` characters, each drawn independently and uniformly from `alphabet`
// (1 to 256 characters) with the source above.
std::string SecureRandomText(std::size_t length, std::string_view alphabet);

}  // namespace engine::crypto
