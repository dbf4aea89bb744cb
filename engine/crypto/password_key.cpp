/*
 * Stretches a password into key bytes by repeated SHA-1, then hashes that result once more for
 * each 20-byte block of output.
 */
#include "engine/crypto/password_key.h"

#include <string>

#include "engine/crypto/crypto_error.h"
#include "engine/crypto/sha1.h"

namespace engine::crypto {

std::vector<std::uint8_t> DerivePasswordKey(std::string_view password, std::size_t length) {
    constexpr std::size_t kBlock = 20, kMaxBlocks = 1000;
    if (length > kBlock * kMaxBlocks)
        throw CryptoError("password key: at most 20000 bytes can be derived, not " + std::to_string(length));
    Sha1Digest base = Sha1(password);
    // The hash above is the first of the 99, so 98 remain.
    for (int i = 1; i < 99; ++i) base = Sha1(base);

    std::vector<std::uint8_t> out;
    out.reserve(length + kBlock);
    for (std::size_t k = 0; out.size() < length; ++k) {
        std::string input = k == 0 ? std::string() : std::to_string(k);
        input.append(reinterpret_cast<const char*>(base.data()), base.size());
        Sha1Digest block = Sha1(input);
        out.insert(out.end(), block.begin(), block.end());
    }
    // Blocks are appended whole: a request for 50 bytes makes 60 and drops the last 10.
    out.resize(length);
    return out;
}

}  // namespace engine::crypto
