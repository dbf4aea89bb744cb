#pragma once
// One run of the game: sets up the engine and its device services from the
// command line, loads the first scene and plays frames at the fixed frame
// time until the script ends, the time runs out or the game quits.

#include <filesystem>
#include <ostream>
#include <span>
#include <string_view>

#include "app/options.h"
#include "app/script_runner.h"
#include "engine/platform/data_folder.h"

#ifndef GAME_CONTENT_DIR
#define GAME_CONTENT_DIR "content"
#endif

namespace app {

constexpr const char* kGameName = "burnout";       // the data folder's name
constexpr const char* kFirstScene = "SplashScreen";

// Presses the widget at an object path of the running scenes, as a touch would.
std::string PressUiPath(const std::string& path);
// Plays a hold, release, slide, toggle, pick or type step on the widget at its path.
std::string ActOnUiPath(const UiStep& step);

struct RunSetup {
    std::filesystem::path contentDirectory = GAME_CONTENT_DIR;
    engine::EnvLookup env = engine::ProcessEnvironment();
    UiPress press = PressUiPath;  // how press steps reach the UI; empty: they fail
    UiAct act = ActOnUiPath;      // how the other UI steps reach it; empty: they fail
};

// Plays one run; returns the exit code (see options.h). The run's output
// (scene loads, dialogs, script steps, log lines) goes to `out`, problems that
// stop it to `err`.
int RunGame(const Options& options, std::ostream& out, std::ostream& err, const RunSetup& setup = {});

// The whole program: parses `args` (without the program name), prints the
// usage for --help or bad arguments, then runs.
int Main(std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
         const RunSetup& setup = {});

}  // namespace app
