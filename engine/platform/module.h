#pragma once
// Shared modules that a program loads only when it needs what they hold (the
// window back-ends, a database client), so that a run without that need never
// maps their libraries. A module is found in the running executable's own
// folder only: no search path is consulted, so nothing in the environment can
// put other code in its place.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct ModuleSymbol {
    void* address = nullptr;       // null when the module or the symbol could not be had
    std::filesystem::path file;    // where the module was looked for
    std::string error;             // why not (the loader's own words)
};

// Loads `fileName` from the executable's folder, binding all of its symbols now,
// and finds `symbol` in it. The module is never unloaded: objects it makes run
// its code for as long as they live. Loading again gives the same module.
ModuleSymbol LoadModuleSymbol(std::string_view fileName, const char* symbol);

}  // namespace engine
