#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_run.h"
#include "tests/support/temp_folder.h"

namespace {

// The cruise as a player takes it: the main menu's street-cruise button, the
// city cruise, a drive round a corner, pause and back to the main menu.
TEST(CityCruiseRun, TheStreetCruiseButtonLeadsToTheCruiseAndBack) {
    testing_support::TempFolder data;
    const std::string dataText = data.path().string();
    const std::string script = std::string(GAME_CONTENT_DIR) + "/scripts/city_cruise.json";
    std::vector<std::string_view> args = {"--headless", "--new-profile", "--data", dataText, "--seed", "1",
                                          "--script", script};
    std::ostringstream out, err;
    ASSERT_EQ(app::Main(args, out, err), 0) << err.str() << out.str();
    const std::string log = out.str();
    const auto cruise = log.find("Scene loaded: 14 - City Cruise");
    ASSERT_NE(cruise, std::string::npos) << log;
    EXPECT_NE(log.find("Scene loaded: MainMenuSimple", cruise), std::string::npos) << "back in the main menu";
    EXPECT_EQ((log + err.str()).find("Street cruise set-up failed"), std::string::npos) << log << err.str();
}

}  // namespace
