// The game's main job through the menus: a starter profile, the start-up
// scene, the main menu, a tier, a series and an event pressed as a player
// would, the event played and finished, and back in the main menu with the
// prize in the header bar.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_run.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(MainJobMenus, TheBundledScriptWalksTheMenusToAnEventAndBack) {
    testing_support::TempFolder data;
    const std::string dataText = data.path().string();
    const std::string script = std::string(GAME_CONTENT_DIR) + "/scripts/main_menu_event.json";
    std::vector<std::string_view> args = {"--headless", "--new-profile", "--data", dataText, "--seed", "1",
                                          "--script", script};
    std::ostringstream out, err;
    ASSERT_EQ(app::Main(args, out, err), 0) << err.str() << out.str();
    const std::string log = out.str();
    const std::size_t splash = log.find("Scene loaded: SplashScreen");
    const std::size_t menu = log.find("Scene loaded: MainMenuSimple", splash);
    const std::size_t event = log.find("Scene loaded: 21 Event - Burnout Pad", menu);
    const std::size_t paid = log.find("Burnout placing: 1st", event);
    const std::size_t back = log.find("Scene loaded: MainMenuSimple", paid);
    EXPECT_NE(splash, std::string::npos);
    EXPECT_NE(menu, std::string::npos);
    EXPECT_NE(event, std::string::npos);
    EXPECT_NE(paid, std::string::npos) << log;
    EXPECT_NE(back, std::string::npos);
    EXPECT_NE(log.find("paid $3,000 and 1,500 reputation"), std::string::npos);
    EXPECT_EQ(log.find("was not found"), std::string::npos);

    std::ifstream prefs(data / "prefs.json");
    const std::string stored((std::istreambuf_iterator<char>(prefs)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find(R"("key":"Level Completed: 21 Event - Burnout Pad||8Cyl")"), std::string::npos)
        << "the class of the launch files the win: " << stored;
}

}  // namespace
