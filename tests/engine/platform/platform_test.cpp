/*
 * Checks the Platform object as a whole: it prepares the data folder, loads or makes the device id
 * and gathers what went wrong, both in its errors and in the log. Screenshot saving is tested on
 * Gallery alone, with a function in place of the real saver. Several tests end a Platform's scope
 * before they look at the disk or start another on the same folder.
 */
#include "engine/platform/platform.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/device_id.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

TEST(Gallery, SavesOnlyThroughAnInstalledSaver) {
    Gallery gallery;
    LogCapture log;
    EXPECT_FALSE(gallery.canSaveScreenshots());
    EXPECT_FALSE(gallery.SaveScreenshot("Photo", 3840)) << "headless: nothing to capture";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no screen to capture"));

    std::vector<std::pair<std::string, int>> asked;
    // Captured by reference, so changing it below changes what the installed saver answers.
    bool result = true;
    gallery.SetScreenshotSaver([&](std::string_view name, int width) {
        asked.emplace_back(std::string(name), width);
        return result;
    });
    EXPECT_TRUE(gallery.SaveScreenshot("Photo", 3840));
    result = false;
    EXPECT_FALSE(gallery.SaveScreenshot("Other", 100)) << "the saver's failure is the answer";
    EXPECT_FALSE(gallery.SaveScreenshot("Narrow", 0));
    // Three calls follow the installation, but the one with width 0 is refused before the saver is
    // asked.
    ASSERT_EQ(asked.size(), 2u) << "a width below 1 never reaches the saver";
    EXPECT_EQ(asked[0], (std::pair<std::string, int>{"Photo", 3840}));
    EXPECT_EQ(asked[1], (std::pair<std::string, int>{"Other", 100}));
}

TEST(Platform, CreatesTheDataFolderAndKeepsTheDeviceId) {
    testing_support::TempFolder dir;
    auto data = dir / "game-data";
    std::string id;
    {
        // The folder does not exist yet; the constructor has to create it.
        Platform platform({.dataFolder = data});
        ASSERT_TRUE(platform.ok());
        EXPECT_TRUE(platform.errors().empty());
        EXPECT_TRUE(std::filesystem::is_directory(data));
        id = platform.deviceUniqueIdentifier();
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(platform.application().version(), BuildVersion());
    }
    // The first Platform is gone by now, so an equal id must have come from the folder and not
    // from memory.
    Platform again({.dataFolder = data});
    EXPECT_EQ(again.deviceUniqueIdentifier(), id);
}

TEST(Platform, ANewDeviceIdIsOnDiskOnceThePlatformIsGone) {
    testing_support::TempFolder dir;
    std::string id;
    {
        Platform platform({.dataFolder = dir.path()});
        id = platform.deviceUniqueIdentifier();
    }
    // Opened as a plain stream to see what the disk holds. The scope above has ended, so the id
    // must have been written by the time the destructor returned.
    std::ifstream in(dir / kDeviceIdFileName);
    std::string stored;
    std::getline(in, stored);
    EXPECT_EQ(stored, id);
}

TEST(Platform, UnusableDataFolderIsReported) {
    testing_support::TempFolder dir;
    // A file stands where the folder should be, so the folder cannot be created and exactly one
    // error is expected.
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
    // With no folder there is nowhere to keep an id, yet one of the usual length is still given.
    EXPECT_EQ(platform.deviceUniqueIdentifier().size(), 32u);
    EXPECT_TRUE(platform.headless());
}

TEST(Platform, DamagedDeviceIdIsLogged) {
    testing_support::TempFolder dir;
    std::ofstream(dir / "device_id") << "not an id";
    // Set up before the Platform, because the damage is logged while it is being constructed.
    LogCapture log;
    Platform platform({.dataFolder = dir.path()});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "damaged"));
    EXPECT_EQ(platform.errors().size(), 1u);
}

}  // namespace
}  // namespace engine
