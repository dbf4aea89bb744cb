/*
 * Plays the whole game through app::Main with a JSON script and no display, then judges the result
 * by the save left on disk. Each test has its own temporary data folder. Once Main has returned, a
 * second, bare engine is set up over the same folder and a new MyGameData component loads the
 * profile from it. A pass therefore needs the purchase rules, the writing of the save and its
 * loading to work together.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_run.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

namespace {

// The whole road as a player takes it: a burnout for the prize, the main menu,
// the workshop, a bonnet and a gloss paint bought; then the save read back.
TEST(WorkshopRun, AScriptedVisitBuysAPartAndAPaintAndTheSaveHoldsBoth) {
    testing_support::TempFolder data;
    const std::string dataText = data.path().string();
    const std::string script = std::string(GAME_CONTENT_DIR) + "/scripts/workshop_purchase.json";
    // The list holds string views, so dataText and script are named strings that outlive the call
    // to Main.
    std::vector<std::string_view> args = {"--headless", "--new-profile", "--data", dataText, "--seed", "1",
                                          "--scene", "21 Event - Burnout Pad", "--script", script};
    std::ostringstream out, err;
    ASSERT_EQ(app::Main(args, out, err), 0) << err.str() << out.str();
    EXPECT_NE(out.str().find("Scene loaded: 08 - Customisation"), std::string::npos);

    // Both subsystems point at the folder the run wrote to and are in place before the profile
    // component is created.
    engine::Engine engine{engine::EngineSettings{}};
    engine::PlatformDef def;
    def.dataFolder = data.path();
    engine.AddSubsystem<engine::Platform>(0, def);
    engine.AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, data.path());
    MyGameData* profile = engine::GameObject::Create("GameData")->AddComponent<MyGameData>();
    ASSERT_EQ(profile->OwnedCars.size(), 1u);
    EXPECT_EQ(profile->coins, 1500) << "3000 won, 900 + 600 spent";
    const OwnedCar& car = profile->OwnedCars[0];
    const OwnedCarSelection* bonnet = nullptr;
    const OwnedCarSelection* paint = nullptr;
    // There is no break, so the last matching entry wins. The pointers lead into PartsList itself.
    for (const OwnedCarSelection& e : car.PartsList) {
        if (e.Category == "BodyPart" && e.SubCategory == "Bonnet") bonnet = &e;
        if (e.Category == "PrimaryColor" && e.SubCategory == "MainColor") paint = &e;
    }
    ASSERT_NE(bonnet, nullptr);
    EXPECT_EQ(bonnet->strOption1, "BonnetScoop");
    // The resale value is half the 900 paid for the bonnet.
    EXPECT_EQ(bonnet->value, 450);
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->flOption4, 0) << "gloss";
    EXPECT_GT(paint->flOption3, paint->flOption1) << "the blue hue the script chose";
}

// The running-gear menus in the scene: free changes go through and are saved,
// and a purchase without the cash is refused.
TEST(WorkshopRun, TheRunningGearScriptStoresTheFreeChangesOnly) {
    testing_support::TempFolder data;
    const std::string dataText = data.path().string();
    const std::string script = std::string(GAME_CONTENT_DIR) + "/scripts/workshop_running_gear.json";
    std::vector<std::string_view> args = {"--headless", "--new-profile", "--data", dataText, "--seed", "1",
                                          "--scene", "08 - Customisation", "--script", script};
    std::ostringstream out, err;
    ASSERT_EQ(app::Main(args, out, err), 0) << err.str() << out.str();

    engine::Engine engine{engine::EngineSettings{}};
    engine::PlatformDef def;
    def.dataFolder = data.path();
    engine.AddSubsystem<engine::Platform>(0, def);
    engine.AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, data.path());
    MyGameData* profile = engine::GameObject::Create("GameData")->AddComponent<MyGameData>();
    ASSERT_EQ(profile->OwnedCars.size(), 1u);
    const OwnedCar& car = profile->OwnedCars[0];
    EXPECT_EQ(car.CarLabel.str(), "SMOKY");
    const OwnedCarSelection* size = nullptr;
    for (const OwnedCarSelection& e : car.PartsList) {
        if (e.Category == "WheelSize" && e.SubCategory == "SizeFront") size = &e;
        // These two checks run for each stored entry, so one stray record anywhere in the list
        // fails the test.
        EXPECT_NE(e.Category, "Gearbox") << "no cash: nothing was bought";
        EXPECT_NE(e.Category, "SelectedWheels");
    }
    ASSERT_NE(size, nullptr);
    // The size is stored as a ratio to a base of 18: a setting of 21 becomes 21 / 18, about 1.167.
    EXPECT_FLOAT_EQ(size->flOption1, 21.0f / 18);
}

}  // namespace
