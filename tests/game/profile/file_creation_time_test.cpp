/*
 * Checks that a new file's creation time is local and close to now, and that a missing file has
 * none.
 */
#include "game/profile/file_creation_time.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(FileCreationTime, OfANewFileIsNowAndOfAMissingOneEmpty) {
    fs::path path = fs::temp_directory_path() / ("file_creation_time_test_" + std::to_string(::getpid()));
    // Two seconds of slack on either side absorb small differences between file timestamps and the
    // clock.
    engine::DateTime before = engine::DateTime::Now().AddSeconds(-2);
    std::ofstream(path) << "x";
    auto created = FileCreationTime(path);
    engine::DateTime after = engine::DateTime::Now().AddSeconds(2);
    fs::remove(path);

    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->Kind(), engine::DateTimeKind::Local);
    EXPECT_GE(*created, before);
    EXPECT_LE(*created, after);
    EXPECT_FALSE(FileCreationTime(path).has_value());
}
