/*
 * Builds a running shop scene for a test and tears it down again. The constructor pins the clock,
 * starts the engine with its services on a temporary folder, fills and saves the profile, and only
 * then loads the scene and runs one frame, so the scene's controller starts with the data already
 * in place. Tests then call the controller directly, advance time by frames and read the result
 * from the screen objects, the live profile or the save file. The clock override is global, so
 * only one fixture should exist at a time.
 */
#pragma once
// A menu scene of the game's own content (car yard, barn, garage) on a data
// folder of its own: the platform services, a profile with the given cash and
// owned cars, the clock pinned to a weekday, frames of 1/60 s, seed 1.

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/text/date_time.h"
#include "engine/ui/text.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

// Sunday 27 December 2026 at noon UTC; add days for the rest of the week.
inline std::int64_t SundayNoonTicks(int plusDays = 0) {
    // Whole days are added as ticks, so the week runs over the end of the year without special
    // handling: 3 gives Wednesday 30 December and 6 gives Saturday 2 January.
    return engine::DateTime(2026, 12, 27, 12, 0, 0, engine::DateTimeKind::Utc).Ticks() +
           plusDays * engine::DateTime::TicksPerDay;
}

// Plate and engine are the same for every car made here; the caller must give each car its own ID.
inline OwnedCar MakeOwnedCar(std::string name, std::string id, float position = 99) {
    OwnedCar car;
    car.CarName = name;
    car.CarID = id;
    car.CarLabel = "PLATE";
    car.EngineType = "V8Big";
    car.WarehousePosition = position;
    return car;
}

struct ShopSetup {
    std::string scene;
    int cash = 0;
    int rep = 0;
    std::vector<OwnedCar> cars;
    std::string selectedID;
    int weekdayFromSunday = 0;  // 0 Sunday ... 6 Saturday
    int garageCapacity = 0;     // an inventory record when above 0
};

class ShopFixture {
public:
    explicit ShopFixture(ShopSetup setup) : setup_(std::move(setup)) {
        engine::DateTime::SetClockOverride(SundayNoonTicks(setup_.weekdayFromSunday));
        engine_ = std::make_unique<engine::Engine>(engine::EngineSettings{});
        engine::PlatformDef def;
        def.dataFolder = folder_.path();
        engine_->AddSubsystem<engine::Platform>(0, def);
        engine_->AddSubsystem<engine::Input>(engine::Input::kSubsystemOrder).SetSource(&input);
        engine_->AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, folder_.path());
        engine::Random::Current().InitState(1);
        engine::GameObject* go = engine::GameObject::Create("GameData");
        profile = go->AddComponent<MyGameData>();
        profile->coins = setup_.cash;
        profile->rep = setup_.rep;
        profile->OwnedCars = setup_.cars;
        profile->SelectedCarID = setup_.selectedID;
        // Without the record the yard keeps its own default limit, so 0 means that none is
        // written.
        if (setup_.garageCapacity > 0)
            profile->SetInventoryCount("GarageCapacity", "GarageCapacity", setup_.garageCapacity);
        profile->Save();
        engine::SceneManager::LoadScene(setup_.scene);
        // The load is carried out by this frame, so the scene is up when the constructor returns.
        engine_->RunFrame();
    }
    ~ShopFixture() {
        // The engine goes first, while the input source, the folder and the pinned clock it uses
        // still exist.
        engine_.reset();
        engine::DateTime::SetClockOverride(std::nullopt);
    }

    void Frames(int n) { engine_->RunFrames(n); }
    template <class T> T* Controller() const { return engine::FindObjectOfType<T>(); }
    engine::GameObject* Find(const std::string& path) const { return engine::GameObject::Find(path); }
    // Looks at inactive objects too, so that a test can tell a hidden object from a missing one.
    // The first part of the path must name a root and the rest is searched below it:
    // "Canvas/CarList/Car0" becomes "Canvas" and "CarList/Car0". If several roots share the name,
    // the search goes on until one has the rest.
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
    bool Shown(const std::string& path) const {
        engine::GameObject* go = FindAny(path);
        return go && go->activeInHierarchy();
    }
    std::string TextAt(const std::string& path) const {
        engine::GameObject* go = FindAny(path);
        const engine::Text* text = go ? go->GetComponent<engine::Text>() : nullptr;
        // A missing text gives a message with its path instead of an empty string, so a failed
        // comparison says where it looked.
        return text ? text->text : "<no text at " + path + ">";
    }
    // The profile as the save file holds it now.
    PlayerProgress Saved() const {
        std::ifstream in(folder_.path() / "_icon.ico", std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return DeserializePlayerProgress(bytes);
    }

    engine::ScriptedInput input;
    MyGameData* profile = nullptr;

private:
    testing_support::TempFolder folder_;
    ShopSetup setup_;
    std::unique_ptr<engine::Engine> engine_;
};
