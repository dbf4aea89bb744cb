#include "engine/platform/module.h"

#include <dlfcn.h>

#include <system_error>

namespace engine {

ModuleSymbol LoadModuleSymbol(std::string_view fileName, const char* symbol) {
    ModuleSymbol found;
    // The kernel's record of the running file, not argv[0] or PATH.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        found.file = std::filesystem::path(fileName);
        found.error = "the executable's own folder is unknown (" + ec.message() + ")";
        return found;
    }
    found.file = self.parent_path() / fileName;
    // An absolute path: dlopen searches nothing.
    void* handle = dlopen(found.file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        found.error = why ? why : "unknown error";
        return found;
    }
    dlerror();
    found.address = dlsym(handle, symbol);
    if (!found.address) found.error = std::string("it has no ") + symbol;
    return found;
}

}  // namespace engine
