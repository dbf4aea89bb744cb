#pragma once
// OceanMovement: rolls the water's main texture on game time, a slow drift
// with a sway across it.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {
class MeshRenderer;
class Transform;
}  // namespace engine

class OceanMovement final : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> thisTrans;
    engine::Ref<engine::MeshRenderer> thisRend;

    void Awake() override;
    void Update() override;

    // The texture offset at game time t.
    static engine::Vec2 OffsetAt(float t);
};
