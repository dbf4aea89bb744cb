#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine::crypto {

// The platform's password-derived bytes with SHA-1, 100 iterations and no
// salt, as its legacy routine returns them from a single request of `length`
// bytes: with B = SHA-1 applied 99 times to the password's bytes, block 0 is
// SHA-1(B) (PBKDF1) and block k >= 1 is SHA-1(decimal digits of k, then B).
// The routine counts blocks only to 999, so `length` is at most 20000; a
// longer request throws CryptoError. Stored ciphertexts stay readable only if
// this matches the platform exactly.
std::vector<std::uint8_t> DerivePasswordKey(std::string_view password, std::size_t length);

}  // namespace engine::crypto
