// The first-run road, played by the game's own entry point: an empty data
// folder, the tutorial, its panels, a burnout until a rear tyre bursts, and
// the finish into the main menu.

#include <gtest/gtest.h>

#include <filesystem>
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

namespace {

struct FirstRun {
    int exitCode = -1;
    std::string out, err;
};

FirstRun PlayFirstRun(const std::filesystem::path& data) {
    const std::string dataText = data.string();
    const std::string script = std::string(GAME_CONTENT_DIR) + "/scripts/first_run_tutorial.json";
    std::vector<std::string_view> args = {"--headless", "--data", dataText, "--seed", "1",
                                          "--scene", "12 Tutorial", "--script", script};
    std::ostringstream out, err;
    FirstRun run;
    run.exitCode = app::Main(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

struct SavedProfile {
    int coins = -1, rep = -1;
    std::size_t cars = 99;
    bool operator==(const SavedProfile&) const = default;
};

// What a profile in `data` holds once loaded: the save's state, or the
// defaults of a first run when there is none.
SavedProfile LoadProfile(const std::filesystem::path& data) {
    engine::Engine engine{engine::EngineSettings{}};
    engine::PlatformDef def;
    def.dataFolder = data;
    engine.AddSubsystem<engine::Platform>(0, def);
    engine.AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, data);
    MyGameData* profile = engine::GameObject::Create("GameData")->AddComponent<MyGameData>();
    return {profile->coins, profile->rep, profile->OwnedCars.size()};
}

TEST(FirstRunScript, StepsThroughTheTutorialBurstsARearTyreAndAsksForTheMainMenu) {
    testing_support::TempFolder data;
    const FirstRun run = PlayFirstRun(data.path());
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    // The finish button only takes a press once the tutorial has ended on a rear burst.
    EXPECT_NE(run.out.find("press CarUI/TutorialFinishedTutorial/btnFinish"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.find("Scene loaded: MainMenuSimple") != std::string::npos ||
                run.out.find("Scene \"MainMenuSimple\" not found") != std::string::npos)
        << "the finish asks for the main menu by name:\n" << run.out;
    EXPECT_EQ(run.out.find("Tutorial set-up failed"), std::string::npos) << run.out;
    ASSERT_TRUE(std::filesystem::exists(data / "_icon.ico")) << "the finish saves the profile";
    testing_support::TempFolder empty;
    EXPECT_EQ(LoadProfile(data.path()), LoadProfile(empty.path())) << "the tutorial pays nothing and gives no car";
    EXPECT_EQ(LoadProfile(data.path()).cars, 0u);
}

TEST(FirstRunScript, PlaysTheSameWayTwice) {
    testing_support::TempFolder first, second;
    FirstRun a = PlayFirstRun(first.path()), b = PlayFirstRun(second.path());
    ASSERT_EQ(a.exitCode, 0) << a.err;
    auto withoutFolder = [](std::string text, const std::filesystem::path& folder) {
        for (std::size_t at; (at = text.find(folder.string())) != std::string::npos;)
            text.replace(at, folder.string().size(), "DATA");
        return text;
    };
    EXPECT_EQ(withoutFolder(a.out, first.path()), withoutFolder(b.out, second.path()));
}

}  // namespace
