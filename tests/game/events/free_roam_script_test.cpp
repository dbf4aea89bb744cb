// The bundled free-roam drive, played by the game's own entry point: the arena
// with a starter profile, north through a pickup to the workshop door, its
// question, and the finish that pays the pickup and asks for the workshop.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/game_run.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

TEST(FreeRoamScript, DrivesThroughAPickupToTheWorkshopDoorAndIsPaidAtTheFinish) {
    testing_support::TempFolder data;
    const std::string dataText = data.path().string();
    const std::string script = std::string(GAME_CONTENT_DIR) + "/scripts/free_roam.json";
    std::vector<std::string_view> args = {"--headless", "--new-profile", "--data", dataText, "--seed", "1",
                                          "--scene", "20 Event - Practice Arena", "--script", script};
    std::ostringstream out, err;
    ASSERT_EQ(app::Main(args, out, err), 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("Free roam paid: 1 pickups, $1,500 and 1,500 XP; profile saved"), std::string::npos)
        << out.str();

    engine::Engine engine{engine::EngineSettings{}};
    engine::PlatformDef def;
    def.dataFolder = data.path();
    engine.AddSubsystem<engine::Platform>(0, def);
    engine.AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, data.path());
    MyGameData* profile = engine::GameObject::Create("GameData")->AddComponent<MyGameData>();
    EXPECT_EQ(profile->rep, 1500) << "the XP was saved";
    EXPECT_EQ(engine::Prefs::Current().GetString("NavigationType", ""), "StreetCruise");
    EXPECT_EQ(engine::Prefs::Current().GetString("StreetCruiseTriggeredScene", ""), "08 - Customisation");
}
