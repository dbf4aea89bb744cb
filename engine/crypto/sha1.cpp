/*
 * Hashes a buffer in one call to OpenSSL's EVP digest and throws on failure; the text overload
 * views its characters as bytes and takes the same path.
 */
#include "engine/crypto/sha1.h"

#include <openssl/evp.h>

#include "engine/crypto/crypto_error.h"

namespace engine::crypto {

Sha1Digest Sha1(std::span<const std::uint8_t> data) {
    Sha1Digest digest{};
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha1(), nullptr) != 1 || size != digest.size())
        throw CryptoError("SHA-1 failed");
    return digest;
}

Sha1Digest Sha1(std::string_view text) {
    return Sha1(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace engine::crypto
