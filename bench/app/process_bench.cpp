// The game as a whole process, as a player's command runs it.
// BM_ProcessStart: exec to exit of `game --help`, what every run pays before
// its first scene (the dynamic loader, static set-up, the exit).
// BM_BurnoutEventProcess: the judged event's script on a first run, from exec
// to exit; "sim_s_per_wall_s" is the game seconds it played per second of wall
// time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "bench/support/process.h"

namespace {

const std::string kGame = GAME_EXECUTABLE;

void BM_ProcessStart(benchmark::State& state) {
    for (auto _ : state)
        if (bench_support::RunProcess({kGame, "--help"}) != 0) {
            state.SkipWithError("game --help failed");
            break;
        }
}
BENCHMARK(BM_ProcessStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game seconds a run's closing line reports ("script done after N frames, S s").
double PlayedSeconds(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    const std::string s = text.str();
    static const std::regex done("script done after [0-9]+ frames, ([0-9.]+) s");
    return std::regex_search(s, m, done) ? std::stod(m[1]) : 0;
}

void BM_BurnoutEventProcess(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("bench_event_" + std::to_string(::getpid()));
    const std::string log = (folder / "run.log").string();
    double simulated = 0, wall = 0;
    int run = 0;
    for (auto _ : state) {
        // A new data folder each time: the first run's files are part of the cost.
        const std::string data = (folder / ("data-" + std::to_string(run++))).string();
        std::filesystem::create_directories(folder);
        const auto start = std::chrono::steady_clock::now();
        const int code = bench_support::RunProcess({kGame, "--headless", "--data", data, "--new-profile", "--seed", "1",
                                                    "--scene", "21 Event - Burnout Pad", "--script",
                                                    GAME_CONTENT_DIR "/scripts/burnout_event.json"},
                                                   log);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double played = PlayedSeconds(log);
        state.PauseTiming();
        std::filesystem::remove_all(data);
        state.ResumeTiming();
        if (code != 0 || played <= 0) {
            state.SkipWithError("the event's script did not finish");
            break;
        }
        simulated += played;
    }
    std::filesystem::remove_all(folder);
    if (wall > 0) state.counters["sim_s_per_wall_s"] = simulated / wall;
}
BENCHMARK(BM_BurnoutEventProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
