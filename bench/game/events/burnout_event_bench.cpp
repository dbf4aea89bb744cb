// A whole judged event simulated headless: set-up, intro, countdown, the 60 s
// burnout held on the brakes and the throttle, and the results reveal, about
// 85 s of game time at 1/60 s frames. "sim_s_per_wall_s" is game seconds per
// second of wall time; "peer_sim_s_per_wall_s" the same for Bullet's own
// ray-cast vehicle stepped through as many game seconds, and "peer_ratio" how
// many times faster the peer ran.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "bench/support/bench_game.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "game/events/game_status.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"
#include "bench/peer/bullet_vehicle_peer.h"

namespace {

void BM_WholeBurnoutEvent(benchmark::State& state) {
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        bench_support::BenchGame game;
        game.OwnOneCar();
        engine::Engine& engine = game.engine;
        engine::ScriptedInput& input = game.input;
        const auto start = std::chrono::steady_clock::now();
        engine::SceneManager::LoadScene("21 Event - Burnout Pad");
        input.Hold(engine::Key::S);
        input.Hold(engine::Key::W);
        GameStatus* status = nullptr;
        int frames = 0;
        for (; frames < 60 * 100; ++frames) {
            engine.RunFrame();
            if (!status) status = engine::FindObjectOfType<GameStatus>();
            if (status && status->phase() == GameStatus::kReward) break;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += frames * engine.fixedFrameTime();
        benchmark::DoNotOptimize(status ? status->PlacingTotal() : 0.0f);
    }
    state.counters["sim_s_per_wall_s"] = simulated / wall;
    state.counters["sim_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
    const int steps = int(simulated / double(state.iterations()) / 0.02);
    const double peer = 0.02 / bench_peer::SecondsPerCarStep(1, steps);
    state.counters["peer_sim_s_per_wall_s"] = peer;
    state.counters["peer_ratio"] = peer / (simulated / wall);
}
BENCHMARK(BM_WholeBurnoutEvent)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
