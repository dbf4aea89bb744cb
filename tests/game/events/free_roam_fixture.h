/*
 * Gives a test a running engine on temporary folders and a small set of helpers to drive and
 * inspect the arena. The constructor assembles the content folder, starts the engine on it, stores
 * a profile and preferences, then loads the scene and runs one frame so its set-up is done before
 * the test body begins. Tests then alternate between advancing frames, feeding the scripted input
 * and querying objects by path. Queries look objects up afresh on each call, so they follow a
 * scene change instead of holding old pointers.
 */
#pragma once
// A free-roam arena on the game's own content: a data folder of its own, a
// profile that owns one car and has it selected, and the arena loaded and set
// up. The content folder is the game's, with plain stand-ins for the menu
// scenes the doors lead to (garage, workshop, car yard): each holds only the
// profile and the header bar, whose back action is what the way back uses.
// Frames are 1/60 s, physics steps 0.02 s, input scripted.

#include <filesystem>
#include <fstream>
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
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/judge/event_links.h"
#include "game/car/judge/player_status.h"
#include "game/events/game_status_practice.h"
#include "game/events/scene_controller_practice.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

inline constexpr const char* kPracticeArena = "20 Event - Practice Arena";
// BuildContent appends ".json" to these, so each must match a scene's file name exactly.
inline constexpr const char* kDoorScenes[] = {"05 - Wrecking Yard", "06 - Car Warehouse", "08 - Customisation"};

struct FreeRoamSetup {
    std::string scene = kPracticeArena;   // empty: load nothing
    std::string carName = "Brawler";
    // The owned car's ID is fixed at "car-1"; another value here gives a profile whose selection
    // matches no owned car.
    std::string selectedID = "car-1";
    int seed = 1;
    std::string triggeredScene;           // stored "StreetCruiseTriggeredScene"; empty: none
    int rejoinAttempt = 0;                // stored "RejoinAttempt"
    std::function<void()> afterLoad = {}; // runs once the scene is loaded, before its set-up
};

class FreeRoamFixture {
public:
    explicit FreeRoamFixture(FreeRoamSetup setup = {}) : setup_(std::move(setup)) {
        BuildContent();
        engine::EngineSettings settings;
        settings.contentDirectory = content_.path();
        engine_ = std::make_unique<engine::Engine>(settings);
        engine::PlatformDef def;
        def.dataFolder = data_.path();
        engine_->AddSubsystem<engine::Platform>(0, def);
        engine_->AddSubsystem<engine::Input>(engine::Input::kSubsystemOrder).SetSource(&input);
        engine_->AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, data_.path());
        // Seeded before the profile and scene exist, so random draws made while they are created
        // also repeat from run to run.
        engine::Random::Current().InitState(setup_.seed);
        // The recorder is not owned by this fixture, so entries left by an earlier test are
        // dropped here.
        EventLinksRecorder().Clear();
        EventLinksRecorder().interstitialLoaded = false;
        engine::GameObject* go = engine::GameObject::Create("GameData");
        MyGameData* profile = go->AddComponent<MyGameData>();
        OwnedCar car;
        car.CarName = setup_.carName;
        car.CarID = "car-1";
        car.CarLabel = "PLATE";
        car.EngineType = "V8Big";
        profile->OwnedCars = {car};
        profile->SelectedCarID = setup_.selectedID;
        profile->Save();
        // An empty name leaves the key unset rather than storing an empty string, whereas
        // RejoinAttempt is stored even when it is 0.
        if (!setup_.triggeredScene.empty())
            engine::Prefs::Current().SetString("StreetCruiseTriggeredScene", setup_.triggeredScene);
        engine::Prefs::Current().SetInt("RejoinAttempt", setup_.rejoinAttempt);
        // With no scene the engine, profile and preferences are ready but no frame has run; the
        // test can change settings first and then load a scene itself.
        if (!setup_.scene.empty()) {
            engine::SceneManager::LoadScene(setup_.scene);
            if (setup_.afterLoad) setup_.afterLoad();
            engine_->RunFrame();  // Start: the set-up runs
        }
    }
    // The engine goes first, while the input source it points to and both folders still exist.
    ~FreeRoamFixture() { engine_.reset(); }

    void Frames(int n) { engine_->RunFrames(n); }
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number loses none:
    // 2.5 s gives 150.5, cut to 150 frames.
    void Seconds(float s) { engine_->RunFrames(static_cast<int>(s * 60 + 0.5f)); }
    engine::Engine& engine() { return *engine_; }
    std::string ActiveScene() const { return std::string(engine::SceneManager::GetActiveScene().name()); }

    SceneControllerPractice* setUp() const { return engine::FindObjectOfType<SceneControllerPractice>(); }
    GameStatusPractice* race() const { return engine::FindObjectOfType<GameStatusPractice>(); }
    // Null when the scene has no set-up object or that object has no car loaded; controller() and
    // PlaceCar pass this on without failing.
    engine::GameObject* car() const {
        SceneControllerPractice* s = setUp();
        return s ? s->LoadedCar.Get() : nullptr;
    }
    VehicleController* controller() const {
        engine::GameObject* c = car();
        return c ? c->GetComponent<VehicleController>() : nullptr;
    }
    MyGameData* profile() const { return MyGameData::control.Get(); }

    // The first path segment must equal a root's name and the rest is searched below it:
    // "Walls/North/Mesh" looks for "North/Mesh" under "Walls". Inactive objects are included,
    // which is why Shown and Press check activity themselves.
    engine::GameObject* FindAny(const std::string& path) const {
        for (engine::GameObject* go : engine::GameObject::AllObjects(true))
            if (!go->transform().parent()) {
                const auto slash = path.find('/');
                // Without a slash, substr takes the whole path, so a bare name is compared in
                // full.
                if (go->name != path.substr(0, slash)) continue;
                if (slash == std::string::npos) return go;
                // A root lacking the child does not end the search, since another root may share
                // its name.
                if (engine::Transform* t = go->transform().Find(path.substr(slash + 1))) return &t->gameObject();
            }
        return nullptr;
    }
    // False for a missing object as well as a hidden one, so a misspelt path also reads as not
    // shown.
    bool Shown(const std::string& path) const {
        engine::GameObject* go = FindAny(path);
        return go && go->activeInHierarchy();
    }
    std::string TextAt(const std::string& path) const {
        engine::GameObject* go = FindAny(path);
        const engine::Text* text = go ? go->GetComponent<engine::Text>() : nullptr;
        // The marker carries the path, so a failed text comparison tells which element was
        // missing.
        return text ? text->text : "<no text at " + path + ">";
    }
    // Presses as a player would: refused when hidden or not usable.
    bool Press(const std::string& path) {
        engine::GameObject* go = FindAny(path);
        engine::Button* button = go ? go->GetComponent<engine::Button>() : nullptr;
        if (!button || !go->activeInHierarchy()) return false;
        const bool pressed = button->Press();
        // One frame passes after the press so its effects can show; a missing or hidden button
        // returns earlier and no time passes.
        Frames(1);
        return pressed;
    }
    // Puts the car at `position` at rest, facing `yaw` degrees.
    void PlaceCar(engine::Vec3 position, float yaw = 0) {
        engine::GameObject* c = car();
        if (!c) return;
        c->transform().SetPositionAndRotation(position, engine::Quat::Euler(0, yaw, 0));
        if (VehicleController* v = controller())
            if (engine::Rigidbody* body = v->carRigidbody.Get()) {
                // Moving the transform alone would leave the body its old speed and spin, and the
                // car would carry them on from the new spot.
                body->SetVelocity({});
                body->SetAngularVelocity({});
            }
    }
    engine::Vec3 PositionOf(const std::string& path) const {
        engine::GameObject* go = FindAny(path);
        // A missing object yields a point far outside the arena, so a comparison with an expected
        // place fails instead of crashing.
        return go ? go->transform().position() : engine::Vec3{1e9f, 1e9f, 1e9f};
    }
    const std::filesystem::path& data() const { return data_.path(); }

    engine::ScriptedInput input;

private:
    void BuildContent() {
        const std::filesystem::path real = GAME_CONTENT_DIR;
        // The link target is made absolute because a relative one would be resolved from the
        // temporary folder.
        std::filesystem::create_symlink(std::filesystem::absolute(real / "resources"), content_.path() / "resources");
        // A real folder with one link per scene, not a link to the whole folder, so that files
        // added below stay out of the game's own content.
        std::filesystem::create_directory(content_.path() / "scenes");
        for (const auto& entry : std::filesystem::directory_iterator(real / "scenes"))
            std::filesystem::create_symlink(std::filesystem::absolute(entry.path()),
                                            content_.path() / "scenes" / entry.path().filename());
        for (const char* scene : kDoorScenes) {
            const std::filesystem::path file = content_.path() / "scenes" / (std::string(scene) + ".json");
            // A scene the game already has is kept. Writing here regardless would follow the link
            // and overwrite the game's own file.
            if (std::filesystem::exists(file)) continue;
            std::ofstream(file) << R"({"objects": [{"name": "GameData", "components": [{"type": "MyGameData"}]},
                {"name": "HeaderBar", "components": [{"type": "PlayerStatusUI"}]}]})";
        }
    }

    testing_support::TempFolder content_;
    testing_support::TempFolder data_;
    FreeRoamSetup setup_;
    std::unique_ptr<engine::Engine> engine_;
};
