/*
 * Turns settings text into Base64 ciphertext and back with one key and vector. Encrypt enciphers
 * and then encodes, and Decrypt undoes those steps in reverse order. Both derive the key again on
 * every call, so a change to the public fields takes effect at the next one.
 */
#include "game/profile/encrypt_helper.h"

#include <span>
#include <vector>

#include "engine/crypto/aes_cbc.h"
#include "engine/crypto/base64.h"
#include "engine/crypto/crypto_error.h"
#include "engine/crypto/password_key.h"
#include "settings_cipher_config.h"  // generated from the build options

namespace {

// The span does not own its bytes: the string must outlive it unchanged.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::uint8_t> Key(const EncryptHelper& helper) {
    // The size is in bits: 256 gives a 32-byte key, while 100 leaves a remainder of 4 and throws.
    if (helper.keysize <= 0 || helper.keysize % 8 != 0)
        throw engine::crypto::CryptoError("settings cipher: key size " + std::to_string(helper.keysize) +
                                          " is not a whole number of bytes");
    return engine::crypto::DerivePasswordKey(helper.encryptionString, static_cast<std::size_t>(helper.keysize / 8));
}

}  // namespace

EncryptHelper::EncryptHelper() : initVector(kSettingsCipherInitVector), encryptionString(kSettingsCipherPassword) {}

std::string EncryptHelper::Encrypt(const std::string& text) const {
    std::vector<std::uint8_t> cipher = engine::crypto::AesCbcEncrypt(Key(*this), Bytes(initVector), Bytes(text));
    return engine::crypto::Base64Encode(cipher);
}

std::string EncryptHelper::Decrypt(const std::string& text) const {
    std::vector<std::uint8_t> cipher = engine::crypto::Base64Decode(text);
    std::vector<std::uint8_t> plain = engine::crypto::AesCbcDecrypt(Key(*this), Bytes(initVector), cipher);
    return std::string(plain.begin(), plain.end());
}
