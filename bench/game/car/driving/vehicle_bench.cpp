// The driving model of one car on the test pad: one physics step (the model's
// step, its four wheels and the world step), and a 60-second burnout.

#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "game/car/driving/vehicle_controller.h"

namespace {

struct Pad {
    Pad() : engine(Settings()) {
        engine::Input::Current().SetSource(&input);
        engine::SceneManager::LoadScene("ZZTestDrive");
        car = engine::GameObject::Find("Car")->GetComponent<VehicleController>();
        engine.RunFor(1);
        input.Hold(engine::Key::S);
        input.Hold(engine::Key::W);
        engine.RunFor(1);
    }
    static engine::EngineSettings Settings() {
        engine::EngineSettings s;
        s.fixedFrameTime = 0.02f;  // one physics step per frame
        return s;
    }
    engine::Engine engine;
    engine::ScriptedInput input;
    VehicleController* car = nullptr;
};

// One frame at 50 frames a second: one physics step of the burning-out car, then its frame.
void BM_DrivingModelStep(benchmark::State& state) {
    Pad pad;
    for (auto _ : state) {
        pad.engine.RunFrame();
        benchmark::DoNotOptimize(pad.car->engineRPM);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrivingModelStep);

void BM_Burnout60Seconds(benchmark::State& state) {
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        Pad pad;
        const auto start = std::chrono::steady_clock::now();
        pad.engine.RunFrames(60 * 50);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += 60;
        benchmark::DoNotOptimize(pad.car->frontSlip_RL);
    }
    state.counters["simulated_s_per_wall_s"] = simulated / wall;
}
BENCHMARK(BM_Burnout60Seconds)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
