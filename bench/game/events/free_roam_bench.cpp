// A 60 s free-roam drive headless on the Practice Arena: set-up, intro, then
// laps of throttle and steering while the car is put on each pickup in turn,
// so the pickups count, respawn and vanish as in play. "sim_s_per_wall_s" is
// game seconds per second of wall time.

#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/support/bench_game.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/events/free_roam_pieces.h"
#include "game/events/game_status_practice.h"
#include "game/events/scene_controller_practice.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

namespace {

void BM_FreeRoamDrive(benchmark::State& state) {
    double simulated = 0, wall = 0;
    int collected = 0;
    for (auto _ : state) {
        bench_support::BenchGame game;
        game.OwnOneCar();
        engine::Engine& engine = game.engine;
        engine::ScriptedInput& input = game.input;
        const auto start = std::chrono::steady_clock::now();
        engine::SceneManager::LoadScene("20 Event - Practice Arena");
        input.Hold(engine::Key::W);
        const int frames = 60 * 60;
        for (int frame = 0; frame < frames; ++frame) {
            if (frame % 240 == 120) input.Hold(engine::Key::D);
            if (frame % 240 == 200) input.Release(engine::Key::D);
            // Every 3 s the car is put on a pickup, which then counts and respawns.
            if (frame > 180 && frame % 180 == 0) {
                auto* setUp = engine::FindObjectOfType<SceneControllerPractice>();
                engine::GameObject* loaded = setUp ? setUp->LoadedCar.Get() : nullptr;
                for (PickupObject* pickup : engine::FindObjectsOfType<PickupObject>())
                    if (pickup->active && loaded) {
                        loaded->transform().SetPosition(pickup->transform().position() - engine::Vec3{0, 0.7f, 0});
                        break;
                    }
            }
            engine.RunFrame();
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += frames * engine.fixedFrameTime();
        auto* race = engine::FindObjectOfType<GameStatusPractice>();
        collected = race ? race->PickedUpItems : 0;
        benchmark::DoNotOptimize(collected);
    }
    state.counters["sim_s_per_wall_s"] = simulated / wall;
    state.counters["pickups"] = collected;
}
BENCHMARK(BM_FreeRoamDrive)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
