/*
 * Encrypts and decrypts whole buffers with AES-CBC through OpenSSL's EVP interface. Both public
 * functions end in one shared routine, which picks the cipher from the key's length, feeds the
 * input in a single update and lets the final call add or check the padding. Each call makes its
 * own cipher context, so nothing carries over between calls.
 */
#include "engine/crypto/aes_cbc.h"

#include <openssl/evp.h>

#include <memory>
#include <string>

#include "engine/crypto/crypto_error.h"

namespace engine::crypto {

namespace {

constexpr std::size_t kBlock = 16;

const EVP_CIPHER* CipherFor(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv) {
    if (iv.size() != kBlock) throw CryptoError("AES-CBC: the IV must be 16 bytes, not " + std::to_string(iv.size()));
    if (key.size() == 16) return EVP_aes_128_cbc();
    if (key.size() == 32) return EVP_aes_256_cbc();
    throw CryptoError("AES-CBC: the key must be 16 or 32 bytes, not " + std::to_string(key.size()));
}

std::vector<std::uint8_t> Run(bool encrypt, std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                              std::span<const std::uint8_t> in) {
    const EVP_CIPHER* cipher = CipherFor(key, iv);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        throw CryptoError("AES-CBC: cipher set-up failed");
    // Padding adds 1 to 16 bytes, so one spare block is enough: 20 bytes of plaintext become 32 in
    // a buffer of 36.
    std::vector<std::uint8_t> out(in.size() + kBlock);
    int written = 0, last = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) != 1)
        throw CryptoError("AES-CBC: cipher failed");
    // When decrypting, the update holds back the last block, and its padding is checked only here.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1)
        throw CryptoError("AES-CBC: the ciphertext does not decipher (wrong key, IV or padding)");
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

}  // namespace

std::vector<std::uint8_t> AesCbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                        std::span<const std::uint8_t> plaintext) {
    return Run(true, key, iv, plaintext);
}

std::vector<std::uint8_t> AesCbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                        std::span<const std::uint8_t> ciphertext) {
    // Called only for its checks, so a bad key or IV is reported ahead of a bad ciphertext length.
    CipherFor(key, iv);
    if (ciphertext.empty() || ciphertext.size() % kBlock != 0)
        throw CryptoError("AES-CBC: the ciphertext is " + std::to_string(ciphertext.size()) + " bytes, not whole blocks");
    return Run(false, key, iv, ciphertext);
}

}  // namespace engine::crypto
