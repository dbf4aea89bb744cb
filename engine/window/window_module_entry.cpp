// The window module's entry point: the one symbol the game looks up in it.

#include "engine/core/engine.h"
#include "engine/window/window_module.h"

namespace engine::window {
namespace {

// Lambdas without captures convert to the plain function pointers the table holds. The
// initializers must stay in the order WindowModule declares its fields, or this won't compile.
const WindowModule kModule{
    .addWindow = [](Engine& engine, const WindowDef& def) {
        return &engine.AddSubsystem<GameWindow>(GameWindow::kSubsystemOrder, def);
    },
    .addSound = [](Engine& engine, const sound::SoundDef& def) {
        return &engine.AddSubsystem<sound::SdlSound>(sound::SdlSound::kSubsystemOrder, def);
    },
    .windowStatus = [](const GameWindow* window) { return BackEndStatus{window->ok(), false, window->error()}; },
    .soundStatus =
        [](const sound::SdlSound* sound) { return BackEndStatus{sound->ok(), sound->recording(), sound->error()}; },
    .saveScreenshot = [](GameWindow* window, std::string_view fileName, int width,
                         const std::filesystem::path& folder) { return window->SaveScreenshot(fileName, width, folder); },
    .capturePng = [](GameWindow* window, int width) { return EncodePng(window->Capture(width)); },
    .galleryFolder = GalleryFolder,
};

}  // namespace
}  // namespace engine::window

// C linkage keeps the name unmangled, since Load looks it up as plain text, and default visibility
// exports it even when the module is built with hidden symbols. With the version at 1, a caller
// passing 2 gets null, which Load reports as a version mismatch.
extern "C" __attribute__((visibility("default"))) const engine::window::WindowModule* game_window_module(int version) {
    return version == engine::window::kWindowModuleVersion ? &engine::window::kModule : nullptr;
}
