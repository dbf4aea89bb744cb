#include "engine/window/window_module.h"

#include <dlfcn.h>

#include <system_error>

namespace engine::window {
namespace {

// The running executable's folder, from the kernel rather than argv[0] or PATH.
std::filesystem::path ExecutableFolder(std::string& error) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        error = "the executable's own path is unknown (" + ec.message() + ")";
        return {};
    }
    return self.parent_path();
}

LoadedWindowModule Load() {
    LoadedWindowModule loaded;
    const std::filesystem::path folder = ExecutableFolder(loaded.error);
    if (folder.empty()) {
        loaded.error = std::string("the window module ") + kWindowModuleFile + " could not be loaded: " + loaded.error;
        return loaded;
    }
    const std::filesystem::path file = folder / kWindowModuleFile;
    auto fail = [&](const std::string& why) {
        loaded.error = "the window module " + file.string() + " could not be loaded: " + why;
        return loaded;
    };
    // An absolute path: dlopen searches nothing. Never closed (see the header).
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        return fail(why ? why : "unknown error");
    }
    using Entry = const WindowModule* (*)(int);
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "game_window_module"));
    if (!entry) return fail("it has no entry point game_window_module");
    loaded.module = entry(kWindowModuleVersion);
    if (!loaded.module) return fail("it was built for another version of the game");
    return loaded;
}

}  // namespace

const LoadedWindowModule& LoadWindowModule() {
    static const LoadedWindowModule loaded = Load();
    return loaded;
}

}  // namespace engine::window
