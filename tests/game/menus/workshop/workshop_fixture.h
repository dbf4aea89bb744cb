/*
 * Starts a fresh engine for a test, fills and saves a profile from a WorkshopSetup, loads the
 * scene and hands out the live controller. The constructor's order carries the weight: subsystems
 * come first, then the profile, then the beforeLoad hook, and the scene last, so the car is built
 * from data that is already in place. The helpers read the profile and scene afresh on each call,
 * so they can be used before and after an action to see its effect.
 */
#pragma once
// The workshop on the game's own content: a data folder of its own, a profile
// that owns one car with the given cash and has it selected, and the scene
// "08 - Customisation" loaded and started. Frames are 1/60 s.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/part_details.h"
#include "game/menus/workshop/scene_controller_customisation.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

// Tests fill this with designated initialisers, which C++ accepts only in declaration order, so
// moving a field can break their calls.
struct WorkshopSetup {
    std::string carName = "Brawler";
    int cash = 100000;
    int levelPoints = 0;
    // A factor of 1 leaves the scene's paint price as it is.
    float paintPriceAdjustment = 1;
    std::vector<OwnedCarSelection> partsList = {};
    // Runs when the profile has been saved and Prefs exists but the scene is not loaded, which
    // makes it the place for stored values that the car reads while being built.
    std::function<void()> beforeLoad = {};
};

class WorkshopFixture {
public:
    explicit WorkshopFixture(WorkshopSetup setup = {}) {
        engine_ = std::make_unique<engine::Engine>(engine::EngineSettings{});
        engine::PlatformDef def;
        def.dataFolder = folder_.path();
        engine_->AddSubsystem<engine::Platform>(0, def);
        // The engine is given the address of a member, so the fixture must stay in place and input
        // must outlive the engine.
        engine_->AddSubsystem<engine::Input>(engine::Input::kSubsystemOrder).SetSource(&input);
        engine_->AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, folder_.path());
        // A fixed seed makes the random draws repeat from run to run.
        engine::Random::Current().InitState(1);
        engine::GameObject* go = engine::GameObject::Create("GameData");
        profile = go->AddComponent<MyGameData>();
        OwnedCar car;
        car.CarName = setup.carName;
        car.CarID = "car-1";
        car.CarLabel = "PLATE";
        car.CarLevelPoints = setup.levelPoints;
        car.PartsList = setup.partsList;
        profile->OwnedCars = {car};
        profile->SelectedCarID = "car-1";
        profile->coins = setup.cash;
        profile->PaintPriceAdjustment = setup.paintPriceAdjustment;
        profile->Save();
        if (setup.beforeLoad) setup.beforeLoad();
        engine::SceneManager::LoadScene("08 - Customisation");
        engine_->RunFrame();  // Start: the car is built
        // The controller can be looked up only after the frame above; a null here means that the
        // scene did not come up.
        ws = engine::FindObjectOfType<SceneControllerCustomisation>();
    }
    // The engine shuts down while the input source and the data folder still exist.
    ~WorkshopFixture() { engine_.reset(); }

    void Frames(int n) { engine_->RunFrames(n); }
    engine::Engine& engine() { return *engine_; }
    const std::filesystem::path& folder() const { return folder_.path(); }

    OwnedCar& car() const { return profile->OwnedCars[0]; }
    // The profile's own list: references into it stay valid while the list is not grown or shrunk.
    const RecordArray<OwnedCarSelection>& list() const { return car().PartsList; }
    CarCustomisation& assembler() const { return *ws->Assembler(); }
    // Spares are counted by car name and part name, not by CarID.
    int Spares(const std::string& part) const { return profile->GetInventoryCount(car().CarName, part); }
    // Returns the first active part in list order, skipping null entries, or an empty string when
    // none is active.
    std::string Shown(const SceneControllerCustomisation::TransformList& parts) const {
        for (const auto& t : parts)
            if (t && t->gameObject().activeSelf()) return t->gameObject().name;
        return "";
    }
    std::string Fitted(const std::string& category) const { return ws->GetArraySettingString1("BodyPart", category); }
    int CountOf(const std::string& category) const {
        int n = 0;
        for (const OwnedCarSelection& e : list()) n += e.Category == category;
        return n;
    }
    bool Open(const engine::Ref<engine::GameObject>& panel) const { return panel && panel->activeSelf(); }
    // The placeholder cannot match an expected label, so a missing button or text shows up as a
    // readable failure instead of a crash.
    std::string Label(const engine::Ref<engine::Button>& b) const {
        auto* t = b ? b->GetComponentInChildren<engine::Text>(true) : nullptr;
        return t ? t->text : "<no label>";
    }
    // Browses the open category until the named part is shown.
    void BrowseTo(const std::string& part, SceneControllerCustomisation::TransformList& parts) {
        // The bound allows one step more than the list has parts, so a name that is not there ends
        // the loop instead of hanging it. ChangePart steps the open category, so parts must be
        // that category's list.
        for (std::size_t i = 0; i <= parts.size() && Shown(parts) != part; ++i) ws->ChangePart();
    }

    engine::ScriptedInput input;
    MyGameData* profile = nullptr;
    // Looked up once and not refreshed, so it must not be used after a test has left the workshop
    // scene.
    SceneControllerCustomisation* ws = nullptr;

private:
    // Declared before engine_, so the folder is created first and removed last.
    testing_support::TempFolder folder_;
    std::unique_ptr<engine::Engine> engine_;
};
