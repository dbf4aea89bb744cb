// The camera rig's work in one frame of a judged event, mode by mode: the
// event scene is set up, the car driven for a few seconds, then the rig's
// mode step alone is timed in place (the chase camera includes its cast
// against the scenery, the rail mode the rail camera's own step). The goal is under 20 microseconds a frame.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/bench_game.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "game/camera/camera_follow.h"
#include "game/camera/rail_move.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

namespace {

struct EventWorld {
    EventWorld() {
        game.OwnOneCar();
        engine::ScriptedInput& input = game.input;
        engine::SceneManager::LoadScene("21 Event - Burnout Pad");
        input.Hold(engine::Key::W);
        input.Hold(engine::Key::D);
        game.engine.RunFrames(60 * 12);
        rig = engine::FindObjectOfType<CameraFollow>();
    }
    bench_support::BenchGame game;
    CameraFollow* rig = nullptr;
};

void BM_RigFrame(benchmark::State& state) {
    EventWorld world;
    CameraFollow* rig = world.rig;
    if (!rig || !rig->cameraTarget) {
        state.SkipWithError("the event has no rig or no car");
        return;
    }
    const auto mode = static_cast<CameraTypes>(state.range(0));
    for (std::size_t i = 0; i <= rig->cameraPositions.size() && rig->cameraType != mode; ++i) rig->SwitchCamera();
    if (rig->cameraType != mode) {
        state.SkipWithError("the event's rig has no such entry");
        return;
    }
    for (auto _ : state) {
        rig->RunMode(1.0f / 60.0f);
        if (RailMove* rail = rig->railObject.Get()) rail->Step();  // the rail camera's own frame
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RigFrame)
    ->ArgName("mode")
    ->Arg(static_cast<int>(CameraTypes::follow))
    ->Arg(static_cast<int>(CameraTypes::positioned))
    ->Arg(static_cast<int>(CameraTypes::look))
    ->Arg(static_cast<int>(CameraTypes::rail))
    ->Arg(static_cast<int>(CameraTypes::carspecific))
    ->Arg(static_cast<int>(CameraTypes::driver))
    ->Arg(static_cast<int>(CameraTypes::drone2))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
