#pragma once
// WheelAlignScript: puts a wheel model where its wheel collider's wheel is,
// each frame: on the ground under the collider (or hanging at full travel),
// turned by the collider's steer angle and rolled by its spin. While the tyre
// slides sideways it drops a copy of SlipTemplate at the contact, one per
// frame; the copies remove themselves.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class WheelCollider;
}  // namespace engine

class WheelAlignScript final : public engine::Behaviour {
public:
    static constexpr float kSlipMarkAbove = 1.5f;   // normalised sideways slip

    engine::Ref<engine::WheelCollider> CorrespondingCollider;
    engine::Ref<engine::GameObject> SlipTemplate;
    float RotationValue = 0;                         // degrees of roll, kept in [0, 360)

    void Update() override;
};
