#pragma once
// ObjectRotateSimple: swings its object's yaw back and forth between 0 and 90
// degrees at 5 degrees per second (a gate that opens and closes).

#include "engine/core/behaviour.h"

class ObjectRotateSimple final : public engine::Behaviour {
public:
    static constexpr float kSpeed = 5;       // degrees per second

    bool test = true;                        // opening (yaw rising) while set

    void Update() override;
};
