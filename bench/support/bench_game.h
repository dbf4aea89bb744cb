#pragma once
// An engine set up as the game's scenes expect one: a data folder of its own,
// the platform, scripted input, preferences, a seeded random state and a
// profile. Members are destroyed engine first, then the input and the folder.

#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

namespace bench_support {

struct BenchGame {
    explicit BenchGame(engine::EngineSettings settings = {}) : engine(std::move(settings)) {
        engine::PlatformDef def;
        def.dataFolder = folder.path();
        engine.AddSubsystem<engine::Platform>(0, def);
        engine.AddSubsystem<engine::Input>(engine::Input::kSubsystemOrder).SetSource(&input);
        engine.AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, folder.path());
        engine::Random::Current().InitState(1);
        profile = engine::GameObject::Create("GameData")->AddComponent<MyGameData>();
    }

    // The profile owns one car of `model` and has it selected.
    void OwnOneCar(const std::string& model = "Brawler") {
        OwnedCar car;
        car.CarName = model;
        car.CarID = "bench";
        profile->OwnedCars = {car};
        profile->SelectedCarID = "bench";
    }

    testing_support::TempFolder folder;
    engine::ScriptedInput input;
    engine::Engine engine;
    MyGameData* profile = nullptr;
};

}  // namespace bench_support
