#include "engine/crypto/secure_random.h"

#include <openssl/rand.h>

#include <array>

#include "engine/crypto/crypto_error.h"

namespace engine::crypto {

void SecureRandomBytes(std::span<std::uint8_t> out) {
    if (out.empty()) return;
    if (RAND_bytes(out.data(), int(out.size())) != 1) throw CryptoError("the system's random source failed");
}

std::string SecureRandomText(std::size_t length, std::string_view alphabet) {
    if (alphabet.empty() || alphabet.size() > 256) throw CryptoError("an alphabet needs 1 to 256 characters");
    // Bytes at or above the largest multiple of the alphabet's size are
    // redrawn, so every character is equally likely.
    const unsigned limit = 256 - 256 % alphabet.size();
    std::string out;
    out.reserve(length);
    std::array<std::uint8_t, 64> pool{};
    std::size_t used = pool.size();
    while (out.size() < length) {
        if (used == pool.size()) {
            SecureRandomBytes(pool);
            used = 0;
        }
        unsigned b = pool[used++];
        if (b < limit) out += alphabet[b % alphabet.size()];
    }
    return out;
}

}  // namespace engine::crypto
