// The game's scenes read, built and torn down in process.
// BM_BuildScene: a scene file parsed, its objects built and references resolved
// into a scratch area, then destroyed; no callback runs.
// BM_LoadAndLeaveScene: what a run pays for a scene around its frames: a fresh
// engine with the run's subsystems and a profile, the scene loaded and started
// (one frame), and the engine torn down.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/bench_game.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

namespace {

const char* const kScenes[] = {"21 Event - Burnout Pad", "MainMenuSimple"};

void BM_BuildScene(benchmark::State& state) {
    const std::string scene = kScenes[state.range(0)];
    engine::Engine engine;
    const auto file = engine.contentDirectory() / "scenes" / (scene + ".json");
    for (auto _ : state) engine::CheckContentFile(file);
    state.SetLabel(scene);
}
BENCHMARK(BM_BuildScene)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_LoadAndLeaveScene(benchmark::State& state) {
    const std::string scene = kScenes[state.range(0)];
    for (auto _ : state) {
        bench_support::BenchGame game;
        game.OwnOneCar();
        engine::Engine& engine = game.engine;
        engine::SceneManager::LoadScene(scene);
        if (engine::SceneManager::GetActiveScene().name() != scene) {
            state.SkipWithError("the scene did not load");
            break;
        }
        engine.RunFrame();
    }
    state.SetLabel(scene);
}
BENCHMARK(BM_LoadAndLeaveScene)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
