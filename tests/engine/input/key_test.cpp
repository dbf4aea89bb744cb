/*
 * Checks that key names and Key values convert into each other both ways, and that text naming no
 * key is refused.
 */
#include "engine/input/key.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Key, NamesRoundTrip) {
    // Count is the exclusive upper bound, so a key added before it is covered without touching the
    // test.
    for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
        auto key = static_cast<Key>(i);
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
}

TEST(Key, TheGamesKeysByName) {
    struct Case { const char* name; Key key; } cases[] = {
        {"W", Key::W}, {"S", Key::S}, {"A", Key::A}, {"D", Key::D}, {"X", Key::X}, {"Space", Key::Space},
        {"LeftShift", Key::LeftShift}, {"LeftControl", Key::LeftControl}, {"UpArrow", Key::UpArrow},
        {"DownArrow", Key::DownArrow}, {"Escape", Key::Escape},
    };
    for (auto [name, key] : cases) EXPECT_EQ(KeyFromName(name), key) << name;
}

TEST(Key, UnknownNames) {
    // Matching is exact: "W" is a key but "w" is not.
    for (const char* name : {"", "None", "w", "space", "Shift", "Count"}) EXPECT_FALSE(KeyFromName(name)) << name;
}

}  // namespace
}  // namespace engine
