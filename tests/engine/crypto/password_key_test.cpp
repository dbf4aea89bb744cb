/*
 * Derives keys of several lengths from passwords and compares them with reference values, with a
 * hash chain built by hand, and with the limits on length. The output is made of 20-byte SHA-1
 * blocks, so the requested length decides how many are needed.
 */
#include "engine/crypto/password_key.h"

#include <gtest/gtest.h>

#include "engine/crypto/crypto_error.h"
#include "engine/crypto/sha1.h"
#include "tests/engine/crypto/hex.h"

namespace engine::crypto {
namespace {

// Vectors computed independently with Python's hashlib.
TEST(PasswordKey, ThirtyTwoBytesMatchTheReference) {
    struct Case { const char* password; const char* key; } cases[] = {
        {"abcdefghij0123456789", "6bc6bc47d2ed0a578ddb6e9251505d3faac2d7b4f33f3eec20a75570e871c0d4"},
        {"", "f22745c7b597df83087c63bdcd4437a7da1384505a6ed45e4e84db55dcc0aee7"},
        {"p\xC3\xA4ssw\xC3\xB6rd", "8c6872c80f5dff13a1788f932fd4f5c5a30ac60c31241fe46f92c0a17b6d8612"},
    };
    for (auto [password, key] : cases) EXPECT_EQ(test::Hex(DerivePasswordKey(password, 32)), key) << password;
}

TEST(PasswordKey, FirstTwentyBytesArePbkdf1) {
    Sha1Digest b = Sha1(std::string_view("abcdefghij0123456789"));
    // Starts at 1 because the line above already hashed once, which makes 100 rounds in all.
    for (int i = 1; i < 100; ++i) b = Sha1(b);
    auto key = DerivePasswordKey("abcdefghij0123456789", 20);
    EXPECT_EQ(test::Hex(key), test::Hex(b));
}

TEST(PasswordKey, LongRequestsCountBlocksInDecimal) {
    // 2020 bytes reach block 100 (a three-digit counter); 20000 is the most there is.
    struct Case { std::size_t length; const char* digestOfKey; } cases[] = {
        {2020, "dd23f304ba8ea0d4eb27811164aba8f635457a23"},
        {20000, "db4133cf301a0d9f59b735ec39be93b017aa3c24"},
    };
    // Hashing the derived key keeps the expected value short and still covers every byte.
    for (auto [length, digest] : cases)
        EXPECT_EQ(test::Hex(Sha1(DerivePasswordKey("abcdefghij0123456789", length))), digest) << length << " bytes";
    // One byte past 1000 blocks of 20 is refused, not cut short; a length of 0 gives an empty key.
    EXPECT_THROW(DerivePasswordKey("x", 20001), CryptoError);
    EXPECT_TRUE(DerivePasswordKey("x", 0).empty());
}

}  // namespace
}  // namespace engine::crypto
