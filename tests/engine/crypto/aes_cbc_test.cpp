/*
 * Encrypts known texts with AES in CBC mode, compares the result with reference values computed
 * elsewhere, and decrypts the references back to the text. A 32-byte key gives AES-256 and a
 * 16-byte key AES-128. A last test feeds keys, IVs and ciphertexts that do not fit and expects a
 * CryptoError for each.
 */
#include "engine/crypto/aes_cbc.h"

#include <gtest/gtest.h>

#include "engine/crypto/base64.h"
#include "engine/crypto/crypto_error.h"
#include "engine/crypto/password_key.h"
#include "tests/engine/crypto/hex.h"

namespace engine::crypto {
namespace {

// Vectors computed independently with Python's cryptography package, under
// the key derived from "abcdefghij0123456789" and the IV "0123456789abcdef".
TEST(AesCbc, Aes256UnderAPasswordKeyMatchesTheReference) {
    auto key = DerivePasswordKey("abcdefghij0123456789", 32);
    auto iv = test::Bytes("0123456789abcdef");
    struct Case { const char* text; const char* base64; } cases[] = {
        {"", "zdEQS3BVMUJzHHWdJcwvqA=="},
        {"hello", "EesH0356+oxuqJyexUFxUg=="},
        {"0123456789abcdef", "RnpSiur5Q3B3P03Ll0zQJbeyyC6hT/KnG5ggGMsQHS8="},
        {"AppleUserID", "41gKlFgRKjDIA6MW8Hb4/A=="},
        {"na\xC3\xAFve caf\xC3\xA9 \xE2\x98\x83", "oHENPr3kMrf1nG4kDn0jrLG6jNxaAGgGJVFPvKLPJtQ="},
    };
    for (auto [text, base64] : cases) {
        // Padding is added even to a text that fills its block: the 16-byte text becomes 32 bytes,
        // which is 44 base64 characters.
        std::string enciphered = Base64Encode(AesCbcEncrypt(key, iv, test::Bytes(text)));
        EXPECT_EQ(enciphered, base64) << '"' << text << '"';
        // Decrypts the reference rather than the output above, so that a mistake made in both
        // directions cannot cancel out.
        EXPECT_EQ(AesCbcDecrypt(key, iv, Base64Decode(base64)), test::Bytes(text)) << '"' << text << '"';
    }
}

TEST(AesCbc, EmptyTextIsOnePaddedBlock) {
    auto key = DerivePasswordKey("abcdefghij0123456789", 32);
    std::string b64 = Base64Encode(AesCbcEncrypt(key, test::Bytes("0123456789abcdef"), {}));
    // One block of 16 bytes takes six base64 groups of four characters.
    EXPECT_EQ(b64.size(), 24u);
}

TEST(AesCbc, Aes128MatchesTheReference) {
    std::vector<std::uint8_t> key, iv;
    // The key is the bytes 0 to 15 and the IV the bytes 16 to 31.
    for (int i = 0; i < 16; ++i) key.push_back(static_cast<std::uint8_t>(i)), iv.push_back(static_cast<std::uint8_t>(16 + i));
    struct Case { const char* text; const char* hex; } cases[] = {
        {"", "0a940bb5416ef045f1c39458c653ea5a"},
        {"image bytes here, more than one block long!",
         "14ecb7456c34e15fc6d4e42ae10d8a73ce1eea03f2e3cfb55aa5aa8d95265b18fffd0468e66deb7cf12029a86f6c728a"},
    };
    for (auto [text, hex] : cases) {
        auto c = AesCbcEncrypt(key, iv, test::Bytes(text));
        EXPECT_EQ(test::Hex(c), hex) << '"' << text << '"';
        EXPECT_EQ(AesCbcDecrypt(key, iv, c), test::Bytes(text));
    }
}

TEST(AesCbc, BadInputIsAnError) {
    auto key = DerivePasswordKey("abcdefghij0123456789", 32);
    auto iv = test::Bytes("0123456789abcdef");
    auto good = Base64Decode("EesH0356+oxuqJyexUFxUg==");
    auto otherKey = DerivePasswordKey("another password 20c", 32);
    auto flipped = good;
    // Changing one bit of a ciphertext block scrambles the whole decrypted block, and with it the
    // padding.
    flipped.back() ^= 0x01;
    // A wrong key shows only through bad padding. Other test values could by chance, about once in
    // 256, decrypt to valid padding and not throw. The 24-byte key is a size AES defines, but it
    // is refused here.
    struct Case { const char* what; std::vector<std::uint8_t> key, iv, data; } cases[] = {
        {"empty ciphertext", key, iv, {}},
        {"partial block", key, iv, std::vector<std::uint8_t>(good.begin(), good.begin() + 15)},
        {"wrong key", otherKey, iv, good},
        {"damaged padding", key, iv, flipped},
        {"short key", std::vector<std::uint8_t>(24), iv, good},
        {"short IV", key, std::vector<std::uint8_t>(8), good},
    };
    for (const Case& c : cases) EXPECT_THROW(AesCbcDecrypt(c.key, c.iv, c.data), CryptoError) << c.what;
    EXPECT_THROW(AesCbcEncrypt(std::vector<std::uint8_t>(20), iv, {}), CryptoError);
}

}  // namespace
}  // namespace engine::crypto
