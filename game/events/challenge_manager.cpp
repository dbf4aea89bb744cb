/*
 * Runs one challenge course as a chain of gates of which one is meant to stand at a time, and
 * counts the knocked cones. Awake fills the two lists from the children and takes down every gate
 * but "Start"; PassGate then lowers the gate driven through and raises its successor, or sets
 * RaceEndFlag after the last. The order of Checkpoints is therefore the order of the course.
 */
#include "game/events/challenge_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/events/rigid_cone.h"

ENGINE_REGISTER_COMPONENT(ChallengeManager) {
    using C = ChallengeManager;
    type.Field<&C::ChallengeType>("ChallengeType")
        .Field<&C::ChallengeName>("ChallengeName")
        .Field<&C::ChallengeDetails>("ChallengeDetails")
        .Field<&C::TargetTimeGold>("TargetTimeGold")
        .Field<&C::TargetTimeSilver>("TargetTimeSilver")
        .Field<&C::TargetTimeBronze>("TargetTimeBronze")
        .Field<&C::RewardMultiplier>("RewardMultiplier")
        .Field<&C::RaceEndFlag>("RaceEndFlag")
        .Field<&C::Checkpoints>("Checkpoints")
        .Field<&C::Cones>("Cones");
}

// Looks up through the parents, inactive ones included, so a collider deep inside the car's
// hierarchy still counts as the car.
bool IsVehicleCollider(const engine::Collider& collider) {
    return collider.GetComponentInParent<VehicleController>(true) != nullptr;
}

namespace {

// The active state and the name that matter belong to the collider's parent object, not to the
// collider's own; a collider at the root has no gate.
engine::GameObject* GateOf(const engine::Collider& collider) {
    engine::Transform* parent = collider.transform().parent();
    return parent ? &parent->gameObject() : nullptr;
}

}  // namespace

void ChallengeManager::Awake() {
    // Both lists are registered fields, so whatever they held before is dropped and the hierarchy
    // alone decides.
    Checkpoints.clear();
    Cones.clear();
    if (engine::Transform* gates = transform().Find("CheckPoints"))
        for (engine::Collider* c : gates->gameObject().GetComponentsInChildren<engine::Collider>(true))
            if (&c->transform() != gates) Checkpoints.emplace_back(c);
    if (engine::Transform* cones = transform().Find("RigidBodies"))
        for (engine::Rigidbody* body : cones->gameObject().GetComponentsInChildren<engine::Rigidbody>(true))
            Cones.emplace_back(body);
    if (Checkpoints.empty()) engine::Log::Warning("Challenge course \"" + gameObject().name + "\" has no gates");
    for (const auto& gate : Checkpoints)
        if (engine::GameObject* go = gate ? GateOf(*gate) : nullptr) go->SetActive(go->name == "Start");
}

void ChallengeManager::PassGate(const engine::Collider& hit) {
    engine::GameObject* passed = GateOf(hit);
    // A gate already down was passed this step by another of the car's colliders.
    if (!passed || !passed->activeSelf() || RaceEndFlag == 1) return;
    // With three gates, passing index 0 lowers it and raises index 1; passing index 2 finds no
    // successor and ends the run. The match is by name, not by object.
    for (std::size_t i = 0; i < Checkpoints.size(); ++i) {
        engine::GameObject* gate = Checkpoints[i] ? GateOf(*Checkpoints[i]) : nullptr;
        if (!gate || gate->name != passed->name) continue;
        gate->SetActive(false);
        if (i + 1 < Checkpoints.size()) {
            if (engine::GameObject* next = Checkpoints[i + 1] ? GateOf(*Checkpoints[i + 1]) : nullptr) next->SetActive(true);
        } else {
            RaceEndFlag = 1;
        }
        // Gate names are unique; a second gate of the same name would open two gates at once.
        return;
    }
}

int ChallengeManager::ConesHit() const {
    int n = 0;
    // An empty reference or a body without a RigidCone adds nothing; otherwise the comparison adds
    // 1 or 0.
    for (const auto& body : Cones)
        if (const RigidCone* cone = body ? body->GetComponent<RigidCone>() : nullptr) n += cone->HitFlag == 1;
    return n;
}
