#pragma once
// ChallengeManager: one course of a timed challenge scene, its gates and its
// cones. When the course is first active it collects both lists, inactive
// ones included, and leaves only the gate named "Start" standing; the gates
// then hand on to each other until the last one raises RaceEndFlag.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

class ChallengeManager final : public engine::Behaviour {
public:
    std::string ChallengeType;                                    // authored; not read
    std::string ChallengeName, ChallengeDetails;                  // the intro's card when the menu gave none
    int TargetTimeGold = 0, TargetTimeSilver = 0, TargetTimeBronze = 0;   // seconds
    float RewardMultiplier = 1;
    int RaceEndFlag = 0;                                          // 1 once the last gate is passed
    std::vector<engine::Ref<engine::Collider>> Checkpoints;       // under "CheckPoints"; a collider's parent is its gate
    std::vector<engine::Ref<engine::Rigidbody>> Cones;            // under "RigidBodies"

    void Awake() override;

    // The gate whose trigger `hit` is was driven through: it falls and the
    // next one in the list stands, or the run ends after the last one. A gate
    // already passed counts once, however many of the car's colliders enter it.
    void PassGate(const engine::Collider& hit);
    // The number of cones knocked so far.
    int ConesHit() const;
};

// True for a collider that belongs to a car: the "Vehicle" of the gates, cones and drag zones.
bool IsVehicleCollider(const engine::Collider& collider);
