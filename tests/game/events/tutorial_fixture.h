#pragma once
// The tutorial scene on the game's own content: a data folder of its own, the
// platform services on it, a first-run profile that owns no car, and the scene
// loaded and set up. Frames are 1/60 s, physics steps 0.02 s, input scripted.

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/ui/button.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/judge/event_links.h"
#include "game/car/judge/player_status.h"
#include "game/events/game_status_tutorial.h"
#include "game/events/scene_controller_tutorial.h"
#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"
#include "tests/support/temp_folder.h"

inline constexpr const char* kTutorialScene = "12 Tutorial";

// The explanation panels in the order their buttons step through them.
inline constexpr const char* kExplanationPanels[] = {"TutorialWelcomePanel", "TutorialControlsAccellerator",
                                                     "TutorialTacho",        "TutorialTempGauge",
                                                     "TutorialTyreStatus",   "TutorialScore"};
// The hint panels of the score bands, lowest band first.
inline constexpr const char* kBandPanels[] = {"TutorialStartSkid",    "TutorialBasicMoves", "TutorialReverse",
                                              "TutorialWallTaps",     "TutorialEngineDamage",
                                              "TutorialEngineTemp",   "TutorialPopTyres"};

class TutorialFixture {
public:
    explicit TutorialFixture(bool firebase = true) {
        engine_ = std::make_unique<engine::Engine>(engine::EngineSettings{});
        engine::PlatformDef def;
        def.dataFolder = folder_.path();
        engine_->AddSubsystem<engine::Platform>(0, def);
        engine_->AddSubsystem<engine::Input>(engine::Input::kSubsystemOrder).SetSource(&input);
        engine_->AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, folder_.path());
        engine::Random::Current().InitState(1);
        EventLinksRecorder().Clear();
        services::AnalyticsRecorder().Clear();
        // The scene's own profile object loads the (absent) save; nothing is owned.
        engine::SceneManager::LoadScene(kTutorialScene);
        if (MyGameData* profile = MyGameData::control.Get()) profile->firebaseinit = firebase;
        engine_->RunFrame();  // Start: the set-up runs
        tutorial = engine::FindObjectOfType<GameStatusTutorial>();
        setUp = engine::FindObjectOfType<SceneControllerTutorial>();
        if (setUp && setUp->spawnedCar()) {
            car_ = setUp->spawnedCar()->GetComponent<VehicleController>();
            judge_ = setUp->spawnedCar()->GetComponent<PlayerStatus>();
        }
    }
    ~TutorialFixture() { engine_.reset(); }

    void Frames(int n) { engine_->RunFrames(n); }
    VehicleController* car() const { return car_.Get(); }
    PlayerStatus* judge() const { return judge_.Get(); }
    engine::GameObject* Find(const std::string& path) const {
        engine::GameObject* ui = engine::GameObject::Find("CarUI");
        engine::Transform* t = ui ? ui->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    // Shown under "CarUI": the object and every parent active.
    bool Shown(const std::string& path) const {
        engine::GameObject* go = Find(path);
        return go && go->activeInHierarchy();
    }
    // Presses a button as a player would: refused when it cannot be seen or used.
    // `runFrame` false leaves the frame that would follow to the caller.
    bool Press(const std::string& path, bool runFrame = true) {
        engine::GameObject* go = Find(path);
        engine::Button* button = go ? go->GetComponent<engine::Button>() : nullptr;
        if (!button || !go->activeInHierarchy()) return false;
        const bool pressed = button->Press();
        if (runFrame) Frames(1);
        return pressed;
    }
    // Presses through the explanation panels up to and including `count` of them.
    void StepThrough(int count) {
        for (int i = 0; i < count; ++i) Press(std::string(kExplanationPanels[i]) + "/btnNext");
    }
    // Holds the judge's total at `score` for one frame (its own scoring off).
    void HoldScore(float score) {
        judge()->doScore = false;
        judge()->CurrentScore = score;
        Frames(1);
    }
    const std::filesystem::path& folder() const { return folder_.path(); }

    engine::ScriptedInput input;
    GameStatusTutorial* tutorial = nullptr;
    SceneControllerTutorial* setUp = nullptr;

private:
    testing_support::TempFolder folder_;
    std::unique_ptr<engine::Engine> engine_;
    engine::Ref<VehicleController> car_;
    engine::Ref<PlayerStatus> judge_;
};
