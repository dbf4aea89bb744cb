#pragma once
// The window and sound back-ends (SDL2, OpenGL, GLEW, Dear ImGui) as a module
// the game loads only when it opens a window or makes sound, so that a headless
// run never maps those libraries and their dozens of dependencies. The module is
// "game_window.so" in the executable's own folder (engine/platform/module.h).
//
// The module's code runs against the executable's engine (its singletons, its
// scenes), which exports the engine's symbols for it. The game reaches the
// back-ends only through the table below, by pointer: their classes' functions,
// vtables and type information live in the module alone (a sanitized build
// checks the type of every object a member is called on, so the game never
// calls one). A program that links engine_window directly has no need of this.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/data_folder.h"
#include "engine/sound/sdl_sound.h"
#include "engine/window/game_window.h"
#include "engine/window/screen_capture.h"

namespace engine {
class Engine;
}

namespace engine::window {

// Raised with any change to the table, so a module left from another build is refused.
inline constexpr int kWindowModuleVersion = 1;
inline constexpr const char* kWindowModuleFile = "game_window.so";

struct BackEndStatus {
    bool ok = false;         // the window is open; the sound device plays
    bool recording = false;  // sound: a recording is being written
    std::string error;       // why not
};

struct WindowModule {
    // Adds the subsystem to `engine` at its own order; the engine owns it. It
    // stays when it could not open, doing nothing (see its status).
    GameWindow* (*addWindow)(Engine& engine, const WindowDef& def);
    sound::SdlSound* (*addSound)(Engine& engine, const sound::SoundDef& def);
    BackEndStatus (*windowStatus)(const GameWindow* window);
    BackEndStatus (*soundStatus)(const sound::SdlSound* sound);
    // GameWindow::SaveScreenshot.
    SaveResult (*saveScreenshot)(GameWindow* window, std::string_view fileName, int width,
                                 const std::filesystem::path& folder);
    // The window captured `width` pixels wide, as PNG bytes.
    std::vector<std::uint8_t> (*capturePng)(GameWindow* window, int width);
    // engine::window::GalleryFolder.
    std::filesystem::path (*galleryFolder)(const std::optional<std::filesystem::path>& configured,
                                           const EnvLookup& env);
};

struct LoadedWindowModule {
    const WindowModule* module = nullptr;  // null when it could not be loaded
    std::string error;                     // why not
};

// Loads the module on first call and keeps it for the rest of the process: the
// subsystems it makes run its code until their engine goes. Later calls give
// the same answer.
const LoadedWindowModule& LoadWindowModule();

}  // namespace engine::window

// The module's one entry point: its table when built with `version`, else null.
extern "C" const engine::window::WindowModule* game_window_module(int version);
