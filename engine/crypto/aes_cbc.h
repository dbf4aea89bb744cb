#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine::crypto {

// AES in CBC mode with PKCS#7 padding. The key is 16 bytes (AES-128) or 32
// bytes (AES-256); the IV is 16 bytes. Throws CryptoError for other lengths.
std::vector<std::uint8_t> AesCbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                        std::span<const std::uint8_t> plaintext);

// Throws CryptoError when the ciphertext is empty, not whole blocks, or its
// padding is wrong (a wrong key or IV usually shows as wrong padding).
std::vector<std::uint8_t> AesCbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                        std::span<const std::uint8_t> ciphertext);

}  // namespace engine::crypto
