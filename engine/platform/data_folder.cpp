/*
 * Works out where the game's saved data goes, then makes sure that folder exists. The environment
 * comes in as a function, so ResolveDataFolder reads neither the process nor the disk itself. It
 * returns an empty path when no source gives a folder, and EnsureFolder turns that into an error.
 */
#include "engine/platform/data_folder.h"

#include <cstdlib>
#include <system_error>

namespace engine {

EnvLookup ProcessEnvironment() {
    return [](std::string_view name) -> std::optional<std::string> {
        // A string_view need not end in a null, which getenv needs, hence the copy.
        const char* v = std::getenv(std::string(name).c_str());
        if (!v) return std::nullopt;
        return std::string(v);
    };
}

std::filesystem::path ResolveDataFolder(std::string_view game,
                                        const std::optional<std::filesystem::path>& override,
                                        const EnvLookup& env) {
    if (override && !override->empty()) return *override;
    // With XDG_DATA_HOME "data" and HOME "/home/u", the relative value is passed over and the
    // result is /home/u/.local/share/<game>.
    if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/')
        return std::filesystem::path(*xdg) / game;
    if (auto home = env("HOME"); home && !home->empty())
        return std::filesystem::path(*home) / ".local" / "share" / game;
    return {};
}

FileResult EnsureFolder(const std::filesystem::path& folder) {
    if (folder.empty()) return {false, "no data folder: set --data DIR, XDG_DATA_HOME or HOME"};
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return {true, {}};
    if (std::filesystem::exists(folder, ec))
        return {false, "data folder " + folder.string() + " exists but is not a folder"};
    std::filesystem::create_directories(folder, ec);
    if (ec) return {false, "cannot create data folder " + folder.string() + ": " + ec.message()};
    return {true, {}};
}

}  // namespace engine
