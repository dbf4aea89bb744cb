/*
 * Checks SHA-1 against well-known digests, among them that of the empty message.
 */
#include "engine/crypto/sha1.h"

#include <gtest/gtest.h>

#include "tests/engine/crypto/hex.h"

namespace engine::crypto {
namespace {

TEST(Sha1, KnownDigests) {
    struct Case { const char* text; const char* digest; } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
    };
    // Each text is hashed once as a string view and once as a byte vector, and both must give the
    // same digest.
    for (auto [text, digest] : cases) {
        EXPECT_EQ(test::Hex(Sha1(std::string_view(text))), digest) << '"' << text << '"';
        EXPECT_EQ(test::Hex(Sha1(test::Bytes(text))), digest) << '"' << text << "\" as bytes";
    }
}

}  // namespace
}  // namespace engine::crypto
