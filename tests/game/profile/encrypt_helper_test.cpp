#include "game/profile/encrypt_helper.h"

#include <gtest/gtest.h>

#include "engine/crypto/crypto_error.h"

namespace {

// A pair other than the build's, with ciphertexts computed independently
// (the key derivation in a script, the cipher by the OpenSSL command line).
EncryptHelper KnownPair() {
    EncryptHelper helper;
    helper.encryptionString = "PasswordOfTwentyChrs";
    helper.initVector = "SixteenCharsIV!!";
    return helper;
}

}  // namespace

TEST(EncryptHelper, MatchesKnownCiphertexts) {
    struct Case {
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"AppleUserID", "HtiesN/Y+E8tG2egXtAfSA=="},
        {"", "WE086T+CRZfN5PLKcnHJSA=="},
        {"h\xC3\xA9llo", "jhShwuter9ZgilEvWeIA/A=="},
    };
    EncryptHelper helper = KnownPair();
    for (const auto& c : cases) {
        EXPECT_EQ(helper.Encrypt(c.plain), c.cipher) << c.plain;
        EXPECT_EQ(helper.Decrypt(c.cipher), c.plain) << c.plain;
    }
}

TEST(EncryptHelper, BuildConfigurationGivesADeterministicRoundTrip) {
    EncryptHelper helper;
    EXPECT_EQ(helper.initVector.size(), 16u);
    EXPECT_EQ(helper.encryptionString.size(), 20u);
    EXPECT_EQ(helper.keysize, 256);
    std::string once = helper.Encrypt("AppleToken");
    EXPECT_EQ(EncryptHelper().Encrypt("AppleToken"), once);
    EXPECT_EQ(helper.Decrypt(once), "AppleToken");
    EXPECT_EQ(helper.Encrypt("").size(), 24u);  // one padded block
}

TEST(EncryptHelper, RefusesTextThatDoesNotDecipher) {
    EncryptHelper helper;
    std::string underOtherPair = KnownPair().Encrypt("secret value");
    struct Case {
        const char* label;
        std::string text;
    } cases[] = {
        {"not base64", "not base64!"},
        {"empty", ""},
        {"not whole blocks", "AAAA"},
        {"other pair", underOtherPair},
    };
    for (const auto& c : cases) {
        // Another pair may by chance leave valid padding; then the text differs.
        try {
            EXPECT_NE(helper.Decrypt(c.text), "secret value") << c.label;
            EXPECT_STREQ(c.label, "other pair");
        } catch (const engine::crypto::CryptoError&) {
        }
    }
}
