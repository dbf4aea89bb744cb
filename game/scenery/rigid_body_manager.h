#pragma once
// RigidBodyManager: a loose prop that removes itself a while after it is
// first knocked; one that is never disturbed stays.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Rigidbody;
}

class RigidBodyManager final : public engine::Behaviour {
public:
    static constexpr float kKnockSpeed = 1;  // metres per second

    bool ImpactHappened = false;
    float SecondsToDelete = 2;               // seconds of game time after the knock
    engine::Ref<engine::Rigidbody> rb;

    void Awake() override;
    void FixedUpdate() override;
};
