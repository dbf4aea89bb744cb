#pragma once
// BrakeZone: a trigger that makes AI cars entering it brake and ease off the
// engine; leaving it gives them back the cruising torque of 2000.
// AIBrakeZone: a marker whose target speed an AI car adopts inside it.

#include "engine/core/behaviour.h"

class BrakeZone final : public engine::Behaviour {
public:
    float brakingPower = 200;
    float enginePower = 120;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

class AIBrakeZone final : public engine::Behaviour {
public:
    float targetSpeed = 50;            // m/s
};
