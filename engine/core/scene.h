#pragma once
// Scene: a value handle to a loaded scene. It reads as invalid once the scene is
// unloaded.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    Scene() = default;

    bool IsValid() const;        // the scene is still loaded
    bool isLoaded() const { return IsValid(); }
    const std::string& name() const { return name_; }
    // Root objects in order. The list is a copy.
    std::vector<GameObject*> GetRootGameObjects() const;
    int rootCount() const;
    std::uint32_t id() const { return id_; }

    friend bool operator==(const Scene& a, const Scene& b) { return a.id_ == b.id_; }

private:
    friend class EngineAccess;
    Scene(std::uint32_t id, std::string name) : id_(id), name_(std::move(name)) {}
    std::uint32_t id_ = 0;
    std::string name_;
};

}  // namespace engine
