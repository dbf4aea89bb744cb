/*
 * Forwards a component's physics calls to the body that represents it in the physics world.
 * Enabling registers the component with the physics system and disabling removes it; in between,
 * World() is the gate through which the calls reach the body, with pending settings applied first.
 * Without a body, setters and forces have no world to act on, while getters fall back to zero, the
 * stored centre of mass or the transform.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/physics/physics_system.h"

namespace engine {

// The quoted names are separate from the members, so renaming a member in C++ leaves its
// registered name unchanged.
ENGINE_REGISTER_COMPONENT(Rigidbody) {
    type.Field<&Rigidbody::mass>("mass")
        .Field<&Rigidbody::drag>("drag")
        .Field<&Rigidbody::angularDrag>("angularDrag")
        .Field<&Rigidbody::useGravity>("useGravity")
        .Field<&Rigidbody::isKinematic>("isKinematic")
        .Field<&Rigidbody::canSleep>("canSleep")
        .Field<&Rigidbody::constraints>("constraints");
}

void Rigidbody::Awake() {}

void Rigidbody::OnEnable() { PhysicsSystem::Get().Add(*this); }

void Rigidbody::OnDisable() {
    // Find may give null, unlike the reference from Get in OnEnable, so disabling with no system
    // present does nothing.
    if (PhysicsSystem* system = PhysicsSystem::Find()) system->Remove(*this);
}

// If OnDisable has already run, this calls Remove a second time, so Remove must accept a component
// it no longer holds.
void Rigidbody::OnDestroy() { OnDisable(); }

PhysicsWorld* Rigidbody::World() const {
    // Settings written this frame (kinematic flag, mass, a moved transform) apply first.
    return system_ ? system_->WorldFor(const_cast<Rigidbody&>(*this)) : nullptr;
}

Vec3 Rigidbody::velocity() const {
    PhysicsWorld* w = World();
    return w ? w->GetVelocity(body_) : Vec3{};
}

void Rigidbody::SetVelocity(Vec3 v) {
    // Without a body the value is dropped, not kept for later.
    if (PhysicsWorld* w = World()) w->SetVelocity(body_, v);
}

Vec3 Rigidbody::angularVelocity() const {
    PhysicsWorld* w = World();
    return w ? w->GetAngularVelocity(body_) : Vec3{};
}

void Rigidbody::SetAngularVelocity(Vec3 v) {
    if (PhysicsWorld* w = World()) w->SetAngularVelocity(body_, v);
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
    PhysicsWorld* w = World();
    return w ? w->GetPointVelocity(body_, worldPoint) : Vec3{};
}

Vec3 Rigidbody::GetRelativePointVelocity(Vec3 localPoint) const {
    // Only the point is local; the returned velocity is still in the world frame.
    return GetPointVelocity(transform().TransformPoint(localPoint));
}

Vec3 Rigidbody::centerOfMass() const {
    PhysicsWorld* w = World();
    return w ? w->GetCenterOfMass(body_) : com_;
}

void Rigidbody::SetCenterOfMass(Vec3 local) {
    // Stored even without a body, so the choice outlives this call and centerOfMass() can return
    // it meanwhile.
    customCom_ = true;
    com_ = local;
    if (PhysicsWorld* w = World()) w->SetCenterOfMass(body_, local);
}

void Rigidbody::ResetCenterOfMass() {
    customCom_ = false;
    if (PhysicsWorld* w = World()) w->ResetCenterOfMass(body_);
}

Vec3 Rigidbody::worldCenterOfMass() const {
    PhysicsWorld* w = World();
    // The fallback maps the local centre through the transform: (0,-0.5,0) on an unrotated,
    // unscaled object at (10,2,0) gives (10,1.5,0).
    return w ? w->GetWorldCenterOfMass(body_) : transform().TransformPoint(com_);
}

Vec3 Rigidbody::position() const {
    PhysicsWorld* w = World();
    // Reads the body first, since an interpolated transform can be showing a pose between two
    // steps.
    return w ? w->GetPosition(body_) : transform().position();
}

Quat Rigidbody::rotation() const {
    PhysicsWorld* w = World();
    return w ? w->GetRotation(body_) : transform().rotation();
}

void Rigidbody::SetPositionAndRotation(Vec3 p, Quat q) {
    // Moves the transform first, so the call works without a body too.
    transform().SetPositionAndRotation(p, q);
    if (PhysicsWorld* w = World()) {
        w->SetPose(body_, transform().position(), transform().rotation());
        // Records the pose as read back from the transform, which may differ from p and q by
        // rounding, so this move is not taken for a later one by game code.
        lastPosition_ = transform().position();
        lastRotation_ = transform().rotation();
    }
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (PhysicsWorld* w = World()) w->AddForce(body_, force, mode);
}

void Rigidbody::AddRelativeForce(Vec3 force, ForceMode mode) {
    if (PhysicsWorld* w = World()) w->AddRelativeForce(body_, force, mode);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (PhysicsWorld* w = World()) w->AddTorque(body_, torque, mode);
}

void Rigidbody::AddRelativeTorque(Vec3 torque, ForceMode mode) {
    if (PhysicsWorld* w = World()) w->AddRelativeTorque(body_, torque, mode);
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (PhysicsWorld* w = World()) w->AddForceAtPosition(body_, force, worldPoint, mode);
}

bool Rigidbody::IsSleeping() const {
    PhysicsWorld* w = World();
    // No body reports as awake.
    return w && w->IsSleeping(body_);
}

void Rigidbody::WakeUp() {
    if (PhysicsWorld* w = World()) w->WakeUp(body_);
}

}  // namespace engine
