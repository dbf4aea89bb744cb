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

// The name a content file goes by in messages, made when a message needs it:
// naming a file relative to the content folder resolves real paths on disk.
class ContentFileName {
public:
    ContentFileName(std::string name) : name_(std::move(name)) {}  // a name given as it is
    static ContentFileName Of(const std::filesystem::path& file);
    const std::string& str() const;

private:
    ContentFileName() = default;
    std::filesystem::path file_;
    mutable std::optional<std::string> name_;
};

// A template, loading it on first use; throws ContentError when missing or bad.
GameObject* LoadTemplateOrThrow(const std::string& path, const ContentFileName& fileForErrors,
                                const std::string& jsonPathForErrors);

// The whole file in one read, or what could be read of it; nullopt when it cannot be opened.
std::optional<std::string> ReadContentText(const std::filesystem::path& file);

// "content/scenes/X.json" style name for messages.
std::string DisplayPath(const std::filesystem::path& file);

// Scene switches due at the end of this frame.
void RunSceneLoads(EngineState& state);

}  // namespace engine
