/*
 * Tests the clock helpers against the real system clock and a real temporary file, so it checks
 * shapes and ranges instead of exact values.
 */
#include "game/profile/profile_clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using engine::serial::DateTime;

TEST(ProfileClock, TodayIsALocalMidnight) {
    DateTime today = profile_clock::Today();
    EXPECT_EQ(today.kind, engine::serial::DateTimeKind::Local);
    // A day has 86400 seconds, so any remainder would be a time of day left in the value.
    EXPECT_EQ(today.ticks % (86400 * DateTime::kTicksPerSecond), 0);
    EXPECT_GT(today.ticks, DateTime::FromCivil(2020, 1, 1).ticks);
}

TEST(ProfileClock, UtcTimestampHasTheIsoShape) {
    std::string text = profile_clock::UtcTimestamp();
    // The shape is that of 2026-12-26T05:00:00Z. The size is asserted first so that the indexing
    // below stays in bounds.
    ASSERT_EQ(text.size(), 20u);
    EXPECT_EQ(text[4], '-');
    EXPECT_EQ(text[10], 'T');
    EXPECT_EQ(text.back(), 'Z');
}

TEST(ProfileClock, FileCreationTimeOfAFileIsTodayAndOfAMissingOneEmpty) {
    fs::path path = fs::temp_directory_path() / ("profile_clock_test_" + std::to_string(::getpid()));
    std::ofstream(path) << "x";
    auto created = profile_clock::FileCreationTime(path);
    // Removed before the assertions, so a failed one leaves no file behind, and the same path then
    // serves as the missing file.
    fs::remove(path);
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->kind, engine::serial::DateTimeKind::Local);
    // A day of slack allows for midnight passing between the two calls.
    EXPECT_GE(created->ticks, profile_clock::Today().ticks - 86400 * DateTime::kTicksPerSecond);
    EXPECT_FALSE(profile_clock::FileCreationTime(path).has_value());
}
