#pragma once
// Turntable: turns its object steadily about its own z axis (a display deck
// laid with z up, a rotor facing along z).

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Transform;
}

class Turntable final : public engine::Behaviour {
public:
    float rotationSpeed = 0;                 // degrees per second
    engine::Ref<engine::Transform> thisTrans;

    void Awake() override;
    void Update() override;
};
