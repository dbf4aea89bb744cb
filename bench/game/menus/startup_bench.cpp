// Start-up to an interactive main menu, as a whole process: exec of the game,
// the start-up scene, its one-second hand-over (game time, headless) and the
// first frame of "MainMenuSimple" with the car built on the stand, then exit.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/process.h"

namespace {

using bench_support::RunProcess;

void BM_StartupToMainMenu(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("bench_startup_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string data = (folder / "data").string(), script = (folder / "startup.json").string();
    std::ofstream(script) << R"([{"expectScene": "MainMenuSimple", "within": 1.5}, {"waitFrames": 1}])";
    const std::string game = GAME_EXECUTABLE;
    // The starter profile once, so every timed run starts on a save that owns a car.
    if (RunProcess({game, "--headless", "--new-profile", "--data", data, "--max-seconds", "0.02"}) != 0) {
        state.SkipWithError("the game could not seed a profile");
        return;
    }
    for (auto _ : state)
        if (RunProcess({game, "--headless", "--data", data, "--script", script}) != 0) {
            state.SkipWithError("the game did not reach the main menu");
            break;
        }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartupToMainMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
