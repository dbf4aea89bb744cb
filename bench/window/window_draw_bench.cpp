// Drawing one frame of the burnout event at 1280 x 720: the car held on the
// brakes and the throttle until its smoke is at full emission, the event display
// up, then only the drawing (scene, smoke, interface, buffer swap) is timed.
// Needs a display: run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1 to measure
// Mesa's software OpenGL. "fps" is frames drawn per second of wall time. On a
// busy machine LP_NUM_THREADS=0 draws on the calling thread, so the CPU time per
// frame is the whole of the drawing's work, whatever else runs.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/window/game_window.h"
#include "game/profile/my_game_data.h"
#include "tests/engine/window/demo_scene.h"
#include "tests/support/temp_folder.h"

namespace {

void BM_DrawBurnoutEventFrame(benchmark::State& state) {
    testing_support::TempFolder folder;
    engine::ScriptedInput input;
    engine::Engine engine;
    engine.AddSubsystem<engine::Input>(engine::Input::kSubsystemOrder);
    auto& window = engine.AddSubsystem<engine::window::GameWindow>(
        engine::window::GameWindow::kSubsystemOrder, engine::window::WindowDef{.width = 1280, .height = 720, .vsync = false});
    if (!window.ok()) {
        state.SkipWithError(("no window: " + window.error()).c_str());
        return;
    }
    engine::Input::Current().SetSource(&input);
    engine::PlatformDef def;
    def.dataFolder = folder.path();
    def.headless = false;
    engine.AddSubsystem<engine::Platform>(0, def).quality().SetLevel(static_cast<int>(state.range(0)));
    engine.AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, folder.path());
    engine::Random::Current().InitState(1);
    auto* profile = engine::GameObject::Create("GameData")->AddComponent<MyGameData>();
    OwnedCar car;
    car.CarName = "Brawler";
    car.CarID = "bench";
    profile->OwnedCars = {car};
    profile->SelectedCarID = "bench";
    engine::SceneManager::LoadScene("21 Event - Burnout Pad");
    input.Hold(engine::Key::S);
    input.Hold(engine::Key::W);
    engine.RunFrames(60 * 20);   // past the countdown, into the burnout
    // Every smoke and flame system in the scene at full emission, as at the height of a burnout.
    for (engine::ParticleSystem* p : engine::RenderSystem::Get().ActiveParticleSystems()) p->Play();
    engine.RunFrames(60 * 3);

    int particles = 0;
    for (engine::ParticleSystem* p : engine::RenderSystem::Get().ActiveParticleSystems()) particles += p->particleCount();
    if (const char* out = std::getenv("BENCH_WINDOW_CAPTURE"))
        engine::window::SaveToGallery(window.Capture(), out, "burnout_event_frame");
    for (auto _ : state) window.AfterLateUpdate();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["particles"] = particles;
    state.counters["items"] = static_cast<double>(engine::RenderSystem::Get().CollectRenderItems().size());
    // What the last frame cost the driver: draw calls, renderers left out as unseen, world-text glyphs.
    state.counters["draws"] = window.drawStats().meshDraws;
    state.counters["culled"] = window.drawStats().culled;
    state.counters["glyphs"] = window.drawStats().glyphs;
}
BENCHMARK(BM_DrawBurnoutEventFrame)->Arg(0)->Arg(2)->Arg(5)->ArgName("quality")->UseRealTime()->Unit(benchmark::kMillisecond);

// The tests' demo scene: a car of primitives, 200 smoke particles a second for two
// seconds, a button and texts.
void BM_DrawDemoSceneFrame(benchmark::State& state) {
    engine::Engine engine;
    engine.AddSubsystem<engine::Input>(engine::Input::kSubsystemOrder);
    auto& window = engine.AddSubsystem<engine::window::GameWindow>(
        engine::window::GameWindow::kSubsystemOrder, engine::window::WindowDef{.width = 1280, .height = 720, .vsync = false});
    if (!window.ok()) {
        state.SkipWithError(("no window: " + window.error()).c_str());
        return;
    }
    engine.AddSubsystem<engine::Platform>(0).quality().SetLevel(static_cast<int>(state.range(0)));
    engine::test::DemoScene scene;
    engine::test::BuildDemoScene(scene, window.width(), window.height());
    engine.RunFrames(150);
    for (auto _ : state) window.AfterLateUpdate();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["particles"] = scene.smoke->particleCount();
}
BENCHMARK(BM_DrawDemoSceneFrame)->Arg(0)->Arg(2)->Arg(5)->ArgName("quality")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
