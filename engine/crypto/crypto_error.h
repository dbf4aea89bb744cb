#pragma once

#include <stdexcept>

namespace engine::crypto {

// Bad input to a cipher or codec (wrong key or IV length, text that is not
// Base64, ciphertext that does not decipher), or a failure inside OpenSSL.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine::crypto
