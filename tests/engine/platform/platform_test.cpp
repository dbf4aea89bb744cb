#include "engine/platform/platform.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

TEST(Platform, CreatesTheDataFolderAndKeepsTheDeviceId) {
    testing_support::TempFolder dir;
    auto data = dir / "game-data";
    std::string id;
    {
        Platform platform({.dataFolder = data});
        ASSERT_TRUE(platform.ok());
        EXPECT_TRUE(platform.errors().empty());
        EXPECT_TRUE(std::filesystem::is_directory(data));
        id = platform.deviceUniqueIdentifier();
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(platform.application().version(), BuildVersion());
    }
    Platform again({.dataFolder = data});
    EXPECT_EQ(again.deviceUniqueIdentifier(), id);
}

TEST(Platform, UnusableDataFolderIsReported) {
    testing_support::TempFolder dir;
    std::ofstream(dir / "file") << "x";
    Platform platform({.dataFolder = dir / "file"});
    EXPECT_FALSE(platform.ok());
    ASSERT_EQ(platform.errors().size(), 1u);
    EXPECT_NE(platform.errors()[0].find("not a folder"), std::string::npos);
}

TEST(Platform, OnePerEngineWithoutAFolderByDefault) {
    Engine engine;
    Platform& platform = Platform::Current();
    EXPECT_EQ(&platform, &Platform::Current());
    EXPECT_TRUE(platform.ok());
    EXPECT_TRUE(platform.dataFolder().empty());
    EXPECT_EQ(platform.deviceUniqueIdentifier().size(), 32u);
    EXPECT_TRUE(platform.headless());
}

TEST(Platform, DamagedDeviceIdIsLogged) {
    testing_support::TempFolder dir;
    std::ofstream(dir / "device_id") << "not an id";
    LogCapture log;
    Platform platform({.dataFolder = dir.path()});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "damaged"));
    EXPECT_EQ(platform.errors().size(), 1u);
}

}  // namespace
}  // namespace engine
