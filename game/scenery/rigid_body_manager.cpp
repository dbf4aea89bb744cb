/*
 * FixedUpdate watches the body's speed until it first exceeds kKnockSpeed, then sets a flag and
 * schedules the object's destruction.
 */
#include "game/scenery/rigid_body_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/physics/rigidbody.h"

ENGINE_REGISTER_COMPONENT(RigidBodyManager) {
    type.Field<&RigidBodyManager::ImpactHappened>("ImpactHappened")
        .Field<&RigidBodyManager::SecondsToDelete>("SecondsToDelete");
}

void RigidBodyManager::Awake() { rb = GetComponent<engine::Rigidbody>(); }

void RigidBodyManager::FixedUpdate() {
    if (ImpactHappened) return;
    const engine::Rigidbody* body = rb.Get();
    // Comparing squares avoids a square root; a speed of exactly kKnockSpeed does not count.
    if (!body || body->velocity().sqrMagnitude() <= kKnockSpeed * kKnockSpeed) return;
    ImpactHappened = true;
    engine::Object::Destroy(&gameObject(), SecondsToDelete);
}
