/*
 * Finds the window module's table once per process: Load looks up the entry symbol, calls it with
 * this build's version and keeps either the table or an error text.
 */
#include "engine/window/window_module.h"

#include "engine/platform/module.h"

namespace engine::window {
namespace {

LoadedWindowModule Load() {
    LoadedWindowModule loaded;
    const ModuleSymbol entry = LoadModuleSymbol(kWindowModuleFile, "game_window_module");
    if (entry.address) {
        using Entry = const WindowModule* (*)(int);
        loaded.module = reinterpret_cast<Entry>(entry.address)(kWindowModuleVersion);
        if (loaded.module) return loaded;
    }
    loaded.error = "the window module " + entry.file.string() + " could not be loaded: " +
                   (entry.address ? "it was built for another version of the game" : entry.error);
    return loaded;
}

}  // namespace

const LoadedWindowModule& LoadWindowModule() {
    // A failed load is kept as well, so nothing retries it.
    static const LoadedWindowModule loaded = Load();
    return loaded;
}

}  // namespace engine::window
