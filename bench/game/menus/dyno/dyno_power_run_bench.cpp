// One dyno power run simulated headless: the dyno room built with the starter
// V8 on the rollers, the run from the button to the end of its climb, 1/60 s
// frames. "sim_s_per_wall_s" is game seconds per second of wall time;
// "peak_hp" the readout the run ended on.

#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/support/bench_game.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "game/menus/dyno/scene_controller_dyno.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

namespace {

void BM_DynoPowerRun(benchmark::State& state) {
    double simulated = 0, wall = 0, peak = 0;
    for (auto _ : state) {
        bench_support::BenchGame game;
        game.OwnOneCar();
        engine::Engine& engine = game.engine;
        const auto start = std::chrono::steady_clock::now();
        engine::SceneManager::LoadScene("14 - Dyno Room");
        engine.RunFrame();
        auto* dyno = engine::FindObjectOfType<SceneControllerDyno>();
        if (!dyno) {
            state.SkipWithError("the dyno room did not load");
            return;
        }
        dyno->StartPowerRun();
        int frames = 1;
        for (; frames < 60 * 60 && dyno->hitmax != 1; ++frames) engine.RunFrame();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += frames * engine.fixedFrameTime();
        peak = dyno->MaxCarPower;
        benchmark::DoNotOptimize(peak);
    }
    state.counters["sim_s_per_wall_s"] = simulated / wall;
    state.counters["sim_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
    state.counters["peak_hp"] = peak;
}
BENCHMARK(BM_DynoPowerRun)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
