#pragma once
// Content loading shared by SceneManager, Resources and the content check.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class EngineState;
struct SceneData;
class GameObject;

enum class ContentKind { Scene, Template };

// Builds the objects of one file into `into` (a scene that is not running: no
// callback runs). `afterBuild` runs between building and resolving references
// (Resources caches the template there, so it can refer to itself). Throws
// ContentError; then nothing of the file remains.
std::vector<GameObject*> LoadContentFile(const std::filesystem::path& file, ContentKind kind, SceneData& into,
                                         const std::function<void(const std::vector<GameObject*>&)>& afterBuild = {});

// A template, loading it on first use; throws ContentError when missing or bad.
GameObject* LoadTemplateOrThrow(const std::string& path, const std::string& fileForErrors,
                                const std::string& jsonPathForErrors);

// The whole file in one read, or what could be read of it; nullopt when it cannot be opened.
std::optional<std::string> ReadContentText(const std::filesystem::path& file);

// "content/scenes/X.json" style name for messages.
std::string DisplayPath(const std::filesystem::path& file);

// Scene switches due at the end of this frame.
void RunSceneLoads(EngineState& state);

}  // namespace engine
