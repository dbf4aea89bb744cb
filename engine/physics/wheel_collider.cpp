/*
 * Maps a wheel's public fields onto the WheelDef of the physics world and answers queries from the
 * stored WheelState. Enabling hands the component to PhysicsSystem and disabling withdraws it; as
 * a friend, that system can reach Describe, id_, body_ and last_. The getters read last_, so a
 * field changed just now does not show in them. Without a valid id_ the wheel reads as airborne
 * and its pose comes from the transform.
 */
#include "engine/physics/wheel_collider.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(WheelCollider) {
    type.Field<&WheelCollider::mass>("mass")
        .Field<&WheelCollider::radius>("radius")
        .Field<&WheelCollider::suspensionDistance>("suspensionDistance")
        .Field<&WheelCollider::spring>("spring")
        .Field<&WheelCollider::damper>("damper")
        .Field<&WheelCollider::targetPosition>("targetPosition")
        .Field<&WheelCollider::motorTorque>("motorTorque")
        .Field<&WheelCollider::brakeTorque>("brakeTorque")
        .Field<&WheelCollider::steerAngle>("steerAngle")
        .Field<&WheelCollider::forwardStiffness>("forwardStiffness")
        .Field<&WheelCollider::sidewaysStiffness>("sidewaysStiffness");
}

void WheelCollider::OnEnable() { PhysicsSystem::Get().Add(*this); }

void WheelCollider::OnDisable() {
    // Find may return null where Get would be dereferenced at once; with no system there is
    // nothing to leave.
    if (PhysicsSystem* system = PhysicsSystem::Find()) system->Remove(*this);
}

void WheelCollider::OnDestroy() { OnDisable(); }

// The grips, motor speed limit, camber and rim offset are not written here and stay as `def`
// brought them.
void WheelCollider::Describe(WheelDef& def) const {
    def.radius = radius;
    def.mass = mass;
    def.suspensionTravel = suspensionDistance;
    // Clamping keeps the rest length between 0 and the full travel: with 0.3 m of travel, a target
    // of 0.5 gives 0.15 m, and 1 or more gives 0.
    def.suspensionRestLength = suspensionDistance * (1 - std::clamp(targetPosition, 0.0f, 1.0f));
    def.spring = spring;
    def.damper = damper;
    def.steerAngle = steerAngle;
    def.motorTorque = motorTorque;
    def.brakeTorque = brakeTorque;
    def.frictionModel = WheelFrictionModel::Simple;
    // Peak slip and value, then asymptote slip and value, then stiffness. A negative stiffness
    // becomes 0, which flattens the curve to no grip.
    def.forwardFriction = {0.12f, 1.0f, 0.8f, 0.5f, std::max(0.0f, forwardStiffness)};
    def.sidewaysFriction = {0.14f, 1.0f, 0.9f, 0.75f, std::max(0.0f, sidewaysStiffness)};
    def.enabled = true;
}

float WheelCollider::rpm() const { return last_.rpm; }
bool WheelCollider::isGrounded() const { return id_ && last_.isGrounded; }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    // Filled in even when the result is false, so callers must test the result before using the
    // contact.
    hit = last_.hit;
    return isGrounded();
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    if (id_) {
        position = last_.visualPosition;
        rotation = last_.visualRotation;
    } else {
        position = transform().position() - transform().up() * suspensionDistance;
        rotation = transform().rotation();
    }
}

Rigidbody* WheelCollider::attachedRigidbody() const { return body_.Get(); }

}  // namespace engine
