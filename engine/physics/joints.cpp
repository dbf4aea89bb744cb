/*
 * Each joint registers with PhysicsSystem while enabled and describes its type-specific settings
 * on demand. SyncJoints calls Describe on a fresh JointDef before a step, adds the bodies, anchors
 * and axis itself, and compares the result with the last one sent. Public fields can therefore be
 * edited directly, without setters.
 */
#include "engine/physics/joints.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Joint) {
    type.Field<&Joint::connectedBody>("connectedBody")
        .Field<&Joint::anchor>("anchor")
        .Field<&Joint::axis>("axis")
        .Field<&Joint::autoConfigureConnectedAnchor>("autoConfigureConnectedAnchor")
        .Field<&Joint::connectedAnchor>("connectedAnchor");
}

ENGINE_REGISTER_COMPONENT(FixedJoint) { type.Base<Joint>(); }

ENGINE_REGISTER_COMPONENT(HingeJoint) {
    type.Base<Joint>()
        .Field<&HingeJoint::useLimits>("useLimits")
        .Field<&HingeJoint::minAngle>("minAngle")
        .Field<&HingeJoint::maxAngle>("maxAngle");
}

ENGINE_REGISTER_COMPONENT(SpringJoint) {
    type.Base<Joint>()
        .Field<&SpringJoint::spring>("spring")
        .Field<&SpringJoint::damper>("damper")
        .Field<&SpringJoint::minDistance>("minDistance")
        .Field<&SpringJoint::maxDistance>("maxDistance");
}

void Joint::OnEnable() { PhysicsSystem::Get().Add(*this); }

void Joint::OnDisable() {
    // Find instead of Get, since Get would create a physics system during teardown merely to
    // remove a joint from it.
    if (PhysicsSystem* system = PhysicsSystem::Find()) system->Remove(*this);
}

void Joint::OnDestroy() { OnDisable(); }

Vec3 Joint::currentConnectedAnchor() const {
    PhysicsSystem* system = PhysicsSystem::Find();
    // Until the first sync builds the joint, or while its own body is missing, the authored value
    // is returned, even in automatic mode.
    if (!system || !system->world().IsValid(id_)) return connectedAnchor;
    return system->world().GetJointDef(id_).connectedAnchor;
}

void FixedJoint::Describe(JointDef& def) const { def.type = JointType::Fixed; }

void HingeJoint::Describe(JointDef& def) const {
    // Fields of other joint types keep their JointDef defaults, so they compare equal from step to
    // step and cause no rebuild.
    def.type = JointType::Hinge;
    def.useLimits = useLimits;
    def.minAngle = minAngle;
    def.maxAngle = maxAngle;
}

void SpringJoint::Describe(JointDef& def) const {
    def.type = JointType::Spring;
    def.spring = spring;
    def.damper = damper;
    def.minDistance = minDistance;
    def.maxDistance = maxDistance;
}

}  // namespace engine
