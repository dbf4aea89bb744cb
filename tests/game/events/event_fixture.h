/*
 * Brings up a whole engine in the constructor, saves a profile, loads an event scene and keeps
 * pointers to what the set-up produced. Tests then step frames, read the display by object path
 * and write straight into the controller, the judge and the profile. The platform and the
 * preferences work on one data folder that belongs to the fixture. The controller pointer is
 * fetched once, so a test that reloads the scene has to look it up again.
 */
#pragma once
// A judged event on the game's own content: a data folder of its own, the
// platform services on it, a profile that owns one car and has it selected,
// and the event scene loaded and set up. Frames are 1/60 s, physics steps
// 0.02 s, input scripted.

#include <functional>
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
#include "engine/ui/text.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/judge/event_links.h"
#include "game/car/judge/player_status.h"
#include "game/events/game_status.h"
#include "game/events/scene_controller_prepare.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

inline constexpr const char* kPadScene = "21 Event - Burnout Pad";
inline constexpr const char* kTestLevelScene = "22 Event - Test Level";

struct EventSetup {
    std::string scene = kPadScene;
    std::string carName = "Brawler";
    std::string carID = "car-1";
    std::string selectedID = "car-1";
    int levelPoints = 0;
    int seed = 1;
    float receiveMultiplier = 1;
    int ownedCopies = 1;        // owned cars with the same ID
    int hourOfDay = -1;         // -1: as authored
    std::function<void()> beforeSetUp = {};   // runs on the engine before the scene loads
};

class EventFixture {
public:
    // The order counts: subsystems first, then the profile, then the scene, whose set-up looks for
    // the selected car among the owned ones.
    explicit EventFixture(EventSetup setup = {}) : setup_(std::move(setup)) {
        engine_ = std::make_unique<engine::Engine>(engine::EngineSettings{});
        engine::PlatformDef def;
        def.dataFolder = folder_.path();
        engine_->AddSubsystem<engine::Platform>(0, def);
        engine_->AddSubsystem<engine::Input>(engine::Input::kSubsystemOrder).SetSource(&input);
        engine_->AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, folder_.path());
        // Seeded before the scene loads, so that random draws made during the set-up repeat from
        // run to run.
        engine::Random::Current().InitState(setup_.seed);
        // The recorder outlives a fixture. Without the clearing, a test that builds several
        // fixtures would count the events of the earlier ones too.
        EventLinksRecorder().Clear();
        EventLinksRecorder().interstitialLoaded = false;

        engine::GameObject* go = engine::GameObject::Create("GameData");
        profile = go->AddComponent<MyGameData>();
        OwnedCar car;
        car.CarName = setup_.carName;
        car.CarID = setup_.carID;
        car.CarLabel = "PLATE";
        car.EngineType = "V8Big";
        car.CarLevelPoints = setup_.levelPoints;
        // A count of 2 gives two entries with the same CarID, and 0 leaves the profile with no car
        // at all.
        profile->OwnedCars.assign(static_cast<std::size_t>(setup_.ownedCopies), car);
        profile->receive_mult = setup_.receiveMultiplier;
        profile->SelectedCarID = setup_.selectedID;
        // The payout loads the profile from the save file again, so these values have to be on
        // disk and not only in memory.
        profile->Save();

        if (setup_.beforeSetUp) setup_.beforeSetUp();
        engine::SceneManager::LoadScene(setup_.scene);
        engine_->RunFrame();  // Start: the set-up runs
        status = engine::FindObjectOfType<GameStatus>();
        prepare = engine::FindObjectOfType<SceneControllerPrepare>();
        // Without a spawned car both references stay empty; tests that drive or score check car()
        // first.
        if (prepare && prepare->spawnedCar()) {
            car_ = prepare->spawnedCar()->GetComponent<VehicleController>();
            judge_ = prepare->spawnedCar()->GetComponent<PlayerStatus>();
        }
    }
    // The engine goes first, while the input source and the data folder it was given still exist.
    ~EventFixture() { engine_.reset(); }

    void Frames(int n) { engine_->RunFrames(n); }
    // Runs frames until the controller's timer has reached `timer` or below.
    void RunUntilTimer(float timer) {
        // The limit is about 333 seconds of game time, so a timer that stands still ends the loop
        // instead of hanging the test. The timer can end up to one frame below the asked value.
        for (int i = 0; i < 20000 && status->Timer > timer; ++i) engine_->RunFrame();
    }
    engine::Engine& engine() { return *engine_; }
    VehicleController* car() const { return car_.Get(); }
    PlayerStatus* judge() const { return judge_.Get(); }
    engine::GameObject* Find(const std::string& path) const { return engine::GameObject::Find(path); }
    // An active element under a hidden panel counts as not shown, and so does a path that leads
    // nowhere.
    bool Shown(const std::string& path) const {
        engine::GameObject* go = FindAny(path);
        return go && go->activeInHierarchy();
    }
    // The first part of the path picks a root object and the rest is looked up beneath it:
    // "CarUI/RaceUI/TimerText" finds the root "CarUI", then "RaceUI/TimerText". If several roots
    // share the name, the search goes on until one has the child.
    engine::GameObject* FindAny(const std::string& path) const {
        for (engine::GameObject* go : engine::GameObject::AllObjects(true))
            if (!go->transform().parent()) {
                const auto slash = path.find('/');
                if (go->name != path.substr(0, slash)) continue;
                if (slash == std::string::npos) return go;
                if (engine::Transform* t = go->transform().Find(path.substr(slash + 1))) return &t->gameObject();
            }
        return nullptr;
    }
    std::string TextAt(const std::string& path) const {
        engine::GameObject* go = FindAny(path);
        const engine::Text* text = go ? go->GetComponent<engine::Text>() : nullptr;
        // The marker carries the path, so a failed comparison tells which object was missing.
        return text ? text->text : "<no text at " + path + ">";
    }
    const std::filesystem::path& folder() const { return folder_.path(); }

    engine::ScriptedInput input;
    MyGameData* profile = nullptr;
    GameStatus* status = nullptr;
    SceneControllerPrepare* prepare = nullptr;

private:
    testing_support::TempFolder folder_;
    EventSetup setup_;
    std::unique_ptr<engine::Engine> engine_;
    engine::Ref<VehicleController> car_;
    engine::Ref<PlayerStatus> judge_;
};
