#pragma once
// The app's persistent data folder: where the save, the preferences and the
// device identifier live.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/atomic_file.h"

namespace engine {

// Looks an environment variable up; empty optional when unset.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;
EnvLookup ProcessEnvironment();

// `override` (the --data option) when given; else $XDG_DATA_HOME/<game> when
// that variable holds an absolute path (relative ones are ignored, as the XDG
// rules say); else $HOME/.local/share/<game>. Empty when none of them exist.
std::filesystem::path ResolveDataFolder(std::string_view game,
                                        const std::optional<std::filesystem::path>& override,
                                        const EnvLookup& env);

// Creates the folder (and its parents) when missing; fails when the path
// exists but is not a folder.
FileResult EnsureFolder(const std::filesystem::path& folder);

}  // namespace engine
