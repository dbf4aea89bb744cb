/*
 * Starts a whole engine inside a test and gives the test one object to drive it with. The
 * constructor turns a MenuSetup into settings, subsystems and a saved profile, then by default
 * loads the scene. Tests act through Press, Escape or direct calls on menu(), advance time with
 * Frames and Seconds, and read the result with Shown and TextAt. To change the profile or
 * preferences before the menu sees them, set run to false and call Load afterwards.
 */
#pragma once
// A menu scene on the game's own content: a data folder of its own, the
// platform services on it, a profile made in code (owning one car, or none)
// and the scene loaded and started. Frames are 1/60 s, input scripted.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/key.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_driver.h"
#include "game/menus/player_status_ui.h"
#include "game/menus/scene_controller_simple_main_menu.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

struct MenuSetup {
    std::string scene = "MainMenuSimple";
    std::string carName = "Brawler";  // empty: the profile owns no car
    std::string engineType = "V8Big";
    int coins = 0;
    bool run = true;  // load the scene and run its first frame
    std::filesystem::path content = {};  // empty: the game's own content
};

class MenuFixture {
public:
    // The order matters: the engine exists before its subsystems, and these before the profile
    // object. The random state is set to 1 for repeatable runs, and the profile is saved before a
    // scene loads.
    explicit MenuFixture(MenuSetup setup = {}) : setup_(std::move(setup)) {
        engine::EngineSettings settings;
        if (!setup_.content.empty()) settings.contentDirectory = setup_.content;
        engine_ = std::make_unique<engine::Engine>(settings);
        engine::PlatformDef def;
        def.dataFolder = folder_.path();
        engine_->AddSubsystem<engine::Platform>(0, def);
        engine_->AddSubsystem<engine::Input>(engine::Input::kSubsystemOrder).SetSource(&input);
        engine_->AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, folder_.path());
        engine::Random::Current().InitState(1);
        engine::GameObject* go = engine::GameObject::Create("GameData");
        profile = go->AddComponent<MyGameData>();
        if (!setup_.carName.empty()) {
            OwnedCar car;
            car.CarName = setup_.carName;
            car.CarID = "car-1";
            car.CarLabel = "PLATE";
            car.EngineType = setup_.engineType;
            profile->OwnedCars = {car};
            profile->SelectedCarID = "car-1";
        }
        profile->coins = setup_.coins;
        profile->Save();
        if (setup_.run) Load(setup_.scene);
    }
    // The engine goes first, while the input source it points to and the data folder still exist.
    // The profile pointer is not valid after this.
    ~MenuFixture() { engine_.reset(); }

    void Load(const std::string& scene) {
        engine::SceneManager::LoadScene(scene);
        engine_->RunFrame();  // Start
    }
    void Frames(int n) { engine_->RunFrames(n); }
    // Adding a half rounds to the nearest frame: 0.6 s gives 36 and 1.5 s gives 90. Plain
    // truncation could lose a frame when the product falls just short.
    void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
    // One press of Escape: down for one frame, then up.
    void Escape() {
        input.Hold(engine::Key::Escape);
        Frames(1);
        input.Release(engine::Key::Escape);
        Frames(1);
    }
    // A failed ASSERT leaves only this function, before the frame is run; the calling test carries
    // on.
    void Press(const std::string& path) {
        const engine::UiResult r = engine::UiDriver::Press(path);
        ASSERT_TRUE(r.error.empty()) << path << ": " << r.error;
        Frames(1);
    }
    // False also when the path does not exist, so a mistyped path passes a check that something is
    // hidden.
    bool Shown(const std::string& path) const {
        engine::GameObject* go = engine::UiDriver::Find(path);
        return go && go->activeInHierarchy();
    }
    std::string TextAt(const std::string& path) const {
        auto t = engine::UiDriver::ReadText(path);
        return t ? t->plainText : std::string("<no text at ") + path + ">";
    }
    std::string ActiveScene() const { return engine::SceneManager::GetActiveScene().name(); }

    // Looked up on each call, because a reload replaces the scene's objects. Null when the scene
    // has no such controller.
    SceneControllerSimpleMainMenu* menu() const {
        engine::GameObject* go = engine::GameObject::Find("SceneController");
        return go ? go->GetComponent<SceneControllerSimpleMainMenu>() : nullptr;
    }
    PlayerStatusUI* header() const { return engine::FindObjectOfType<PlayerStatusUI>(); }

    engine::ScriptedInput input;
    MyGameData* profile = nullptr;

private:
    MenuSetup setup_;
    testing_support::TempFolder folder_;
    std::unique_ptr<engine::Engine> engine_;
};
