#include "engine/crypto/base64.h"

#include <gtest/gtest.h>

#include "engine/crypto/crypto_error.h"
#include "tests/engine/crypto/hex.h"

namespace engine::crypto {
namespace {

TEST(Base64, RoundTripsRfcVectors) {
    struct Case { const char* data; const char* text; } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {"\xFB\xFF\xFE", "+//+"},
    };
    for (auto [data, text] : cases) {
        EXPECT_EQ(Base64Encode(test::Bytes(data)), text) << text;
        EXPECT_EQ(Base64Decode(text), test::Bytes(data)) << text;
    }
}

TEST(Base64, StrictDecodeRejectsBadText) {
    const char* cases[] = {
        "Zg",        // not a multiple of 4
        "Zg=",       // not a multiple of 4
        "Z===",      // three pads
        "Zm9v\n",    // whitespace
        "Zm 9",      // space
        "Zm-9",      // URL alphabet
        "Zg=a",      // pad in the middle
        "=Zm9",      // pad first
        "Zh==",      // stray bits after the last byte
        "Zm9=Zm9v",  // pad before the end
    };
    for (const char* text : cases) EXPECT_THROW(Base64Decode(text), CryptoError) << '"' << text << '"';
}

}  // namespace
}  // namespace engine::crypto
