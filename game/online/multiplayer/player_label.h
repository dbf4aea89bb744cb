#pragma once
// PlayerLabel: the owner's name floating above a remote car, turned to face
// the camera after each frame's moves. It starts hidden; the room's names
// switch shows and hides every label.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
class TextMesh;
}  // namespace engine

class PlayerLabel final : public engine::Behaviour {
public:
    engine::Ref<engine::TextMesh> tmesh;
    engine::Ref<engine::Camera> camera;
    bool visible = false;
    std::string playerName;

    void Start() override;
    void Update() override;
    void LateUpdate() override;
};
