/*
 * Finds and loads templates stored as .json files under the content directory's resources folder,
 * and answers queries about the files there. A path given by the caller is checked as text before
 * the disk is touched. FindTemplate and LoadAll look at the file system themselves but leave the
 * loading to Load, the one place where a content error turns into a log line and null.
 */
#include "engine/core/resources.h"

#include <algorithm>

#include "engine/core/content.h"
#include "engine/core/internal/engine_state.h"
#include "engine/core/internal/scene_loading.h"

namespace engine {
namespace {

std::filesystem::path Root() { return EngineAccess::State().engine.contentDirectory() / "resources"; }

// Paths stay inside content/resources.
bool SafePath(std::string_view path) {
    // The dot test is a plain substring match, so a name like "v1..2" is refused as well as
    // "../x".
    return !path.empty() && path.find("..") == std::string_view::npos && path.front() != '/' &&
           path.find('\\') == std::string_view::npos;
}

}  // namespace

GameObject* Resources::Load(std::string_view path) {
    if (!SafePath(path)) {
        Log::Error("Resources::Load: bad path \"" + std::string(path) + "\"");
        return nullptr;
    }
    const std::string key(path);
    try {
        // Only ContentError becomes null here; other exceptions pass on to the caller.
        return LoadTemplateOrThrow(key, "Resources::Load(\"" + key + "\")", "");
    } catch (const ContentError& e) {
        Log::Error(e.what());
        return nullptr;
    }
}

GameObject* Resources::FindTemplate(std::string_view path) {
    if (!SafePath(path)) return nullptr;
    std::error_code ec;
    // Testing for the file first keeps a missing template quiet; one that exists but has bad
    // content is still logged by Load.
    if (!std::filesystem::is_regular_file(Root() / (std::string(path) + ".json"), ec)) return nullptr;
    return Load(path);
}

std::vector<GameObject*> Resources::LoadAll(std::string_view folder) {
    std::vector<GameObject*> out;
    std::string prefix(folder);
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    if (!prefix.empty() && !SafePath(prefix)) return out;
    const std::filesystem::path dir = prefix.empty() ? Root() : Root() / prefix;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return out;
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            paths.push_back((prefix.empty() ? "" : prefix + "/") + entry.path().stem().string());
    // Directory iteration order is unspecified, so sort to give callers a stable order.
    std::sort(paths.begin(), paths.end());
    for (const std::string& p : paths)
        if (GameObject* go = Load(p)) out.push_back(go);
    return out;
}

bool Resources::Exists(std::string_view path) {
    if (!SafePath(path)) return false;
    const std::filesystem::path full = Root() / std::string(path);
    const std::filesystem::path dir = full.parent_path();
    const std::string stem = full.filename().string();
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return false;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        // The character after the stem must be a dot: "Cars/Taxi" matches Taxi.png but not
        // Taxi2.png.
        if (name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 && name[stem.size()] == '.') return true;
    }
    return false;
}

std::optional<std::string> Resources::LoadText(std::string_view path, std::string_view extension) {
    if (!SafePath(path)) return std::nullopt;
    return ReadContentText(Root() / (std::string(path) + std::string(extension)));
}

}  // namespace engine
