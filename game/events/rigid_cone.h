#pragma once
// RigidCone: a cone of a challenge course. The first car to touch it marks it
// hit, for a time penalty at the end of the run, and puffs its effect.

#include <string>

#include "engine/core/behaviour.h"

class RigidCone final : public engine::Behaviour {
public:
    int HitFlag = 0;
    std::string Effect;   // particle template path; empty for none

    void OnCollisionEnter(const engine::Collision& collision) override;
};
