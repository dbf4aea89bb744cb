// Many cars in one world: the test pad's car (driving model, judge status, four
// wheels, skid marks) copied onto a grid, every one burning out on the brakes
// and the throttle, one physics step per frame. "us_per_car_step" is wall time
// per car per step of the whole frame; "peer_us_per_car_step" the same for as
// many of Bullet's own ray-cast vehicles in one world, and "ratio" ours over the
// peer's. Per car, so a cost that grows faster than the car count shows as the
// figure rising with the count.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/peer/bullet_vehicle_peer.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "game/car/driving/vehicle_controller.h"

namespace {

engine::EngineSettings OneStepPerFrame() {
    engine::EngineSettings s;
    s.fixedFrameTime = 0.02f;
    return s;
}

void BM_CarsInOneWorld(benchmark::State& state) {
    const int cars = int(state.range(0));
    engine::Engine engine(OneStepPerFrame());
    engine::ScriptedInput input;
    engine::Input::Current().SetSource(&input);
    engine::SceneManager::LoadScene("ZZTestDrive");
    engine::GameObject* original = engine::GameObject::Find("Car");
    for (int i = 1; i < cars; ++i) {
        const engine::Vec3 spot{float(i % 8) * 6.0f, 0.3f, float(i / 8) * 8.0f};
        engine::Instantiate(original, spot, engine::Quat::identity);
    }
    engine.RunFor(1);
    input.Hold(engine::Key::S);
    input.Hold(engine::Key::W);
    engine.RunFor(1);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) engine.RunFrame();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double ours = wall / double(state.iterations() * cars);
    const double peer = bench_peer::SecondsPerCarStep(cars, std::max(200, 8000 / cars));
    state.SetItemsProcessed(state.iterations() * cars);
    state.counters["cars"] = cars;
    state.counters["us_per_car_step"] = ours * 1e6;
    state.counters["peer_us_per_car_step"] = peer * 1e6;
    state.counters["ratio"] = ours / peer;
    int moving = 0;
    for (VehicleController* car : engine::FindObjectsOfType<VehicleController>())
        if (car->engineRPM > 0) ++moving;
    state.counters["cars_running"] = moving;
}
// Ten seconds of burnout each: long enough to read, short of the engine giving out.
BENCHMARK(BM_CarsInOneWorld)->Arg(1)->Arg(8)->Arg(64)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
