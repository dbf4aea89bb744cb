#pragma once
// Resources: authored templates under content/resources/, by path without the
// extension ("Cars/KRZephyr", "Engines/Engine_" + type). A loaded template is an
// inactive hierarchy outside every scene, kept for the Engine's run; copy it with
// Instantiate. Its components receive no callbacks.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Resources {
public:
    // Null (and a logged error naming the path) when missing or bad.
    static GameObject* Load(std::string_view path);
    // Null, quietly, when there is no such template.
    static GameObject* FindTemplate(std::string_view path);
    // Every template directly in a folder ("Cars"), sorted by path.
    static std::vector<GameObject*> LoadAll(std::string_view folder);
    // Any file under content/resources with this path and some extension.
    static bool Exists(std::string_view path);
    // The text of content/resources/<path><extension>, for modules with formats of their own.
    static std::optional<std::string> LoadText(std::string_view path, std::string_view extension = ".json");
};

}  // namespace engine
