#pragma once
// EncryptHelper: the string cipher of the enciphered settings. AES-256 in CBC
// mode with PKCS#7 padding, the key derived from a password, Base64 text out.
// Key and initialisation vector are fixed, so equal texts give equal
// ciphertexts: the settings store finds an enciphered key by enciphering it.
// The vector and the password come from the build configuration; entries
// written under one pair read back only under the same pair.

#include <cstdint>
#include <string>

class EncryptHelper {
public:
    std::string initVector;        // 16 ASCII characters
    std::string encryptionString;  // 20 ASCII characters: the password the key derives from
    std::int32_t keysize = 256;    // bits

    // Takes the vector and password the build was configured with.
    EncryptHelper();

    // Base64 of the ciphertext of the UTF-8 text.
    std::string Encrypt(const std::string& text) const;
    // The plaintext of a Base64 ciphertext. Throws engine::crypto::CryptoError
    // for text that is not Base64 or does not decipher under this pair.
    std::string Decrypt(const std::string& text) const;
};
