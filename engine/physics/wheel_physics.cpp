/*
 * Connects the wheel-and-tyre component to the physics world. Awake seeds the grips, OnEnable
 * registers with PhysicsSystem, and Describe translates the current fields into a WheelDef.
 * Results come back through last_, which the getters read without computing anything new. The
 * grips are shared objects rather than copied numbers, so a coefficient changed in one reaches
 * each wheel and WheelDef that holds it.
 */
#include "engine/physics/wheel_physics.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(WheelPhysics) {
    type.Field<&WheelPhysics::mass>("mass")
        .Field<&WheelPhysics::tireRadius>("tireRadius")
        .Field<&WheelPhysics::rimRadius>("rimRadius")
        .Field<&WheelPhysics::suspensionDistance>("suspensionDistance")
        .Field<&WheelPhysics::suspensionRestLength>("suspensionRestLength")
        .Field<&WheelPhysics::suspensionSpring>("suspensionSpring")
        .Field<&WheelPhysics::suspensionDamper>("suspensionDamper")
        .Field<&WheelPhysics::motorTorque>("motorTorque")
        .Field<&WheelPhysics::motorRpmLimit>("motorRpmLimit")
        .Field<&WheelPhysics::brakeTorque>("brakeTorque")
        .Field<&WheelPhysics::steerAngle>("steerAngle")
        .Field<&WheelPhysics::camberTop>("camberTop")
        .Field<&WheelPhysics::camberBottom>("camberBottom")
        .Field<&WheelPhysics::rimOffset>("rimOffset")
        .Field<&WheelPhysics::forwardExtremumSlip>("forwardExtremumSlip")
        .Field<&WheelPhysics::forwardExtremumValue>("forwardExtremumValue")
        .Field<&WheelPhysics::forwardAsymptoteSlip>("forwardAsymptoteSlip")
        .Field<&WheelPhysics::forwardAsymptoteValue>("forwardAsymptoteValue")
        .Field<&WheelPhysics::sidewaysExtremumSlip>("sidewaysExtremumSlip")
        .Field<&WheelPhysics::sidewaysExtremumValue>("sidewaysExtremumValue")
        .Field<&WheelPhysics::sidewaysAsymptoteSlip>("sidewaysAsymptoteSlip")
        .Field<&WheelPhysics::sidewaysAsymptoteValue>("sidewaysAsymptoteValue")
        .Field<&WheelPhysics::forwardForceCoefficient>("forwardForceCoefficient")
        .Field<&WheelPhysics::forwardSlipCoefficient>("forwardSlipCoefficient")
        .Field<&WheelPhysics::sideForceCoefficient>("sideForceCoefficient")
        .Field<&WheelPhysics::sideSlipCoefficient>("sideSlipCoefficient")
        .Field<&WheelPhysics::visualWheel>("visualWheel");
}

// The authored coefficients are copied into the grips just once, here; later changes must go to
// the grips themselves. If wheels already share a grip, the last one to wake sets its values. A
// null grip is skipped.
void WheelPhysics::Awake() {
    if (forwardGrip) {
        forwardGrip->forceCoefficient = forwardForceCoefficient;
        forwardGrip->slipCoefficient = forwardSlipCoefficient;
    }
    if (sideGrip) {
        sideGrip->forceCoefficient = sideForceCoefficient;
        sideGrip->slipCoefficient = sideSlipCoefficient;
    }
    // Until a solve writes last_, the wheel counts as fully extended.
    last_.suspensionLength = suspensionDistance;
}

void WheelPhysics::OnEnable() { PhysicsSystem::Get().Add(*this); }

void WheelPhysics::OnDisable() {
    // Uses Find because the system may not exist at this point, in which case there is nothing to
    // remove from.
    if (PhysicsSystem* system = PhysicsSystem::Find()) system->Remove(*this);
}

// A wheel disabled earlier passes through Remove again here, so Remove has to accept one that is
// already out.
void WheelPhysics::OnDestroy() { OnDisable(); }

WheelFrictionCurve WheelPhysics::forwardFriction() const {
    // Stiffness is fixed at 1: scaling for this wheel comes from the grip coefficients, not from
    // the curve.
    return {forwardExtremumSlip, forwardExtremumValue, forwardAsymptoteSlip, forwardAsymptoteValue, 1};
}

WheelFrictionCurve WheelPhysics::sidewaysFriction() const {
    return {sidewaysExtremumSlip, sidewaysExtremumValue, sidewaysAsymptoteSlip, sidewaysAsymptoteValue, 1};
}

// `def` may still hold the values of an earlier call, which is why the grips are compared before
// being assigned while the plain numbers are simply overwritten.
void WheelPhysics::Describe(WheelDef& def) const {
    def.radius = tireRadius;
    def.mass = mass;
    def.suspensionTravel = suspensionDistance;
    def.suspensionRestLength = suspensionRestLength;
    def.spring = suspensionSpring;
    def.damper = suspensionDamper;
    def.steerAngle = steerAngle;
    def.motorTorque = motorTorque;
    def.brakeTorque = brakeTorque;
    // Converts rpm to rad/s: 6000 rpm becomes about 628. Zero or a negative limit gives 0, meaning
    // unlimited.
    def.motorSpeedLimit = motorRpmLimit > 0 ? motorRpmLimit * 2 * 3.14159265f / 60 : 0;
    def.frictionModel = WheelFrictionModel::Tyre;
    def.forwardFriction = forwardFriction();
    def.sidewaysFriction = sidewaysFriction();
    // Assigned only when another grip: a copy costs two atomic count changes each step.
    if (def.forwardGrip != forwardGrip) def.forwardGrip = forwardGrip;
    // Compares pointers, not coefficients. Editing a grip in place needs no assignment, since
    // `def` already points at the same object.
    if (def.sideGrip != sideGrip) def.sideGrip = sideGrip;
    def.camberTop = camberTop;
    def.camberBottom = camberBottom;
    def.rimOffset = rimOffset;
    def.enabled = true;
}

// Speed and compression are returned without testing id_, so a wheel taken out of the world goes
// on reporting its last values.
float WheelPhysics::rpm() const { return last_.rpm; }
float WheelPhysics::angularVelocity() const { return last_.angularVelocity; }
// The id test matters because last_ outlives the wheel's stay in the world: one removed while
// touching the ground would otherwise still claim contact.
bool WheelPhysics::isGrounded() const { return id_ && last_.isGrounded; }
float WheelPhysics::compression() const { return last_.compression; }

bool WheelPhysics::GetGroundHit(WheelPhysicsHit& hit) const {
    // Copied before the grounded test, so `hit` is overwritten in either case; only the return
    // value tells whether the contact is current.
    hit = last_.hit;
    return isGrounded();
}

void WheelPhysics::GetWorldPose(Vec3& position, Quat& rotation) const {
    if (id_) {
        position = last_.visualPosition;
        rotation = last_.visualRotation;
    } else {
        // Not simulated: hanging at full travel below the mount.
        position = transform().position() - transform().up() * suspensionDistance;
        // The mount's own rotation, without steer, camber or spin.
        rotation = transform().rotation();
    }
}

Rigidbody* WheelPhysics::attachedRigidbody() const { return body_.Get(); }

}  // namespace engine
