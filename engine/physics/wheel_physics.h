#pragma once
// WheelPhysics: the wheel-and-tyre component on each wheel object of a car.
// The wheel object's pose (relative to the car's Rigidbody in its parents) is
// the mount: the wheel centre with the suspension fully compressed, hanging up
// to `suspensionDistance` below it. Each physics step, after the game's
// FixedUpdate and before the bodies integrate, the wheel casts its suspension
// ray, spins by motor torque, brake torque and the road's reaction, and pushes
// the car by its spring, damper and tyre forces. A FixedUpdate therefore reads
// the previous step's solve.
//
// Slips are angles in radians (wheel_grip.h, TYRES.md): about the curve's
// extremum slip at the grip peak, up to pi/2 spinning on the spot. The two grips are
// shared objects: assign one grip to several wheels to share it (the dyno's
// rollers give both driven wheels one forward grip with slip coefficient 0).

#include <cstdint>
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/wheel_grip.h"
#include "engine/physics/wheel_physics_hit.h"

namespace engine {

class Rigidbody;
class Transform;

class WheelPhysics final : public Behaviour {
public:
    float mass = 20;                        // kg; spin inertia mass * radius² / 2
    float tireRadius = 0.34f;               // m, the rolling radius
    float rimRadius = 0.28f;                // m, shown only
    float suspensionDistance = 0.3f;        // travel, m
    float suspensionRestLength = 0.3f;      // extension at which the spring is relaxed, m
    float suspensionSpring = 35000;         // N/m
    float suspensionDamper = 4500;          // N·s/m
    float motorTorque = 0;                  // N·m, positive drives forward
    // The motor drives the wheel no faster than this, either way (the engine's
    // rev limit through the engaged gear); 0 for no limit.
    float motorRpmLimit = 0;
    float brakeTorque = 0;                  // N·m, >= 0; stops the spin, never reverses it
    float steerAngle = 0;                   // degrees, positive turns right
    float camberTop = 0;                    // degrees at full compression, + tilts the top outward
    float camberBottom = 0;                 // degrees at full extension
    float rimOffset = 0;                    // m, outward along the axle
    // Friction curves over slip in radians: a road tyre peaks near 0.1.
    float forwardExtremumSlip = 0.12f, forwardExtremumValue = 1.0f;
    float forwardAsymptoteSlip = 0.8f, forwardAsymptoteValue = 0.75f;
    float sidewaysExtremumSlip = 0.14f, sidewaysExtremumValue = 1.0f;
    float sidewaysAsymptoteSlip = 0.9f, sidewaysAsymptoteValue = 0.8f;
    // Starting coefficients of the two grips (authored); the live values are in the grips.
    float forwardForceCoefficient = 1, forwardSlipCoefficient = 1;
    float sideForceCoefficient = 1, sideSlipCoefficient = 1;
    Ref<Transform> visualWheel;             // posed after each step: travel, steer, camber, spin

    // The grips; a null grip counts as coefficients of 1.
    std::shared_ptr<WheelGrip> forwardGrip = std::make_shared<WheelGrip>();
    std::shared_ptr<WheelGrip> sideGrip = std::make_shared<WheelGrip>();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    float rpm() const;                      // signed, positive rolling forward
    float angularVelocity() const;          // rad/s
    bool isGrounded() const;
    // The last solve's ground contact; false while airborne, when `hit` keeps
    // the last contact's values.
    bool GetGroundHit(WheelPhysicsHit& hit) const;
    // Pose of the wheel centre after the last step.
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    float compression() const;              // 0 fully extended .. 1 fully compressed
    Rigidbody* attachedRigidbody() const;

    WheelFrictionCurve forwardFriction() const;
    WheelFrictionCurve sidewaysFriction() const;
    WheelId wheelId() const { return id_; }

private:
    friend class PhysicsSystem;
    void Describe(WheelDef& def) const;
    WheelId id_;
    Ref<Rigidbody> body_;
    WheelState last_;                       // kept when the wheel leaves the world
    // The mount's pose relative to the body, and the change stamp it was derived at.
    std::uint64_t mountStamp_ = 0;
    Vec3 mountPosition_;
    Quat mountRotation_;
    // The visual wheel's parent relative to the body (inverted), and the stamp
    // it was derived at; a parent with a scale on its chain takes the world path.
    const Transform* visualParent_ = nullptr;
    std::uint64_t visualParentStamp_ = 0;
    bool visualParentUnscaled_ = false;
    Vec3 visualParentPosition_;
    Quat visualParentInverse_;
};

}  // namespace engine
