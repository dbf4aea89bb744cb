// Start-up to an interactive main menu, as a whole process: exec of the game,
// the start-up scene, its one-second hand-over (game time, headless) and the
// first frame of "MainMenuSimple" with the car built on the stand, then exit.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

int RunGame(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_StartupToMainMenu(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("bench_startup_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string data = (folder / "data").string(), script = (folder / "startup.json").string();
    std::ofstream(script) << R"([{"expectScene": "MainMenuSimple", "within": 1.5}, {"waitFrames": 1}])";
    const std::string game = GAME_EXECUTABLE;
    // The starter profile once, so every timed run starts on a save that owns a car.
    if (RunGame({game, "--headless", "--new-profile", "--data", data, "--max-seconds", "0.02"}) != 0) {
        state.SkipWithError("the game could not seed a profile");
        return;
    }
    for (auto _ : state)
        if (RunGame({game, "--headless", "--data", data, "--script", script}) != 0) {
            state.SkipWithError("the game did not reach the main menu");
            break;
        }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartupToMainMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
