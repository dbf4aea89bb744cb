#pragma once
// AISimpleVelocityLimiter: on an AI car's body, raises the drag from its
// authored value towards maxDrag between two speeds and clips the speed at
// maxVelocity. Speeds in m/s; the comparisons run on squared speeds.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Rigidbody;
}

class AISimpleVelocityLimiter final : public engine::Behaviour {
public:
    float dragStartVelocity = 0;
    float dragMaxVelocity = 0;
    float maxVelocity = 0;
    float currentVelocity = 0;         // squared speed last measured
    float maxDrag = 1;
    float originalDrag = 0;
    engine::Ref<engine::Rigidbody> rb;
    float sqrDragStartVelocity = 0;
    float sqrDragVelocityRange = 0;
    float sqrMaxVelocity = 0;

    void Awake() override;
    void FixedUpdate() override;

    void Initialize(float dragStartVelocity, float dragMaxVelocity, float maxVelocity, float maxDrag);
};
