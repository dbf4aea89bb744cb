// Many cars in one world, every one burning out on the brakes and the throttle,
// one physics step per frame: the test pad's car (driving model, judge status,
// four wheels, skid marks), and the event's own assembled car (body shell,
// damage trigger, effects) in the burnout event's scene, each copied onto a grid. "us_per_car_step" is wall time
// per car per step of the whole frame; "peer_us_per_car_step" the same for as
// many of Bullet's own ray-cast vehicles in one world, and "ratio" ours over the
// peer's. Per car, so a cost that grows faster than the car count shows as the
// figure rising with the count.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/peer/bullet_vehicle_peer.h"
#include "bench/support/bench_game.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/events/game_status.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

namespace {

engine::EngineSettings OneStepPerFrame() {
    engine::EngineSettings s;
    s.fixedFrameTime = 0.02f;
    return s;
}

// Wall time per car per frame (`wall` over the loop), with the peer's figure beside it.
void Report(benchmark::State& state, int cars, double wall) {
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
    Report(state, cars, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
// Ten seconds of burnout each: long enough to read, short of the engine giving out.
BENCHMARK(BM_CarsInOneWorld)->Arg(1)->Arg(8)->Arg(64)->Iterations(500)->Unit(benchmark::kMicrosecond);

// The event's car, from the event's own set-up, copied after the countdown.
void BM_EventCarsInOneWorld(benchmark::State& state) {
    const int cars = int(state.range(0));
    bench_support::BenchGame game(OneStepPerFrame());
    game.OwnOneCar();
    engine::Engine& engine = game.engine;
    engine::ScriptedInput& input = game.input;
    engine::SceneManager::LoadScene("21 Event - Burnout Pad");
    input.Hold(engine::Key::S);
    input.Hold(engine::Key::W);
    GameStatus* status = nullptr;
    for (int i = 0; i < 50 * 30 && !(status && status->phase() == GameStatus::kGo); ++i) {
        engine.RunFrame();
        if (!status) status = engine::FindObjectOfType<GameStatus>();
    }
    VehicleController* original = engine::FindObjectOfType<VehicleController>();
    if (!original) {
        state.SkipWithError("the event built no car");
        return;
    }
    const engine::Vec3 origin = original->transform().position();
    for (int i = 1; i < cars; ++i) {
        const engine::Vec3 spot{origin.x + float(i % 8) * 6.0f, origin.y, origin.z + float(i / 8) * 8.0f};
        engine::Instantiate(&original->gameObject(), spot, original->transform().rotation());
    }
    engine.RunFor(1);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) engine.RunFrame();
    Report(state, cars, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_EventCarsInOneWorld)->Arg(1)->Arg(8)->Arg(64)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
