#pragma once
// MoveObject: drifts its object at a steady speed along its own axes, for
// decoration that passes by (clouds, a blimp).

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {
class Transform;
}

class MoveObject final : public engine::Behaviour {
public:
    engine::Vec3 MoveSpeed;                  // metres per second, along the object's own axes
    engine::Ref<engine::Transform> thisTrans;

    void Awake() override;
    void Update() override;
};
