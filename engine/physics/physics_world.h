#pragma once
// The physics world: rigid bodies, colliders, joints and ray-cast wheels on
// Bullet, in the engine's conventions (see physics_types.h). Bullet's own
// right-handed frame never leaves this module.
//
// Step(dt) runs, in order: drag, spring joints, the wheels' solve (suspension,
// spin and tyre friction, applied as forces), Bullet's integration and contact
// solve, then contact and trigger pair tracking. Nothing here calls game code:
// the events of a step are read after it through CollisionEvents() and
// TriggerEvents().

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/physics/physics_types.h"
#include "engine/physics/wheel_grip.h"
#include "engine/physics/wheel_physics_hit.h"

namespace engine {

enum class WheelFrictionModel {
    Tyre,     // combined slip: a spinning or sliding tyre loses grip in both directions
    Simple,   // forward and sideways curves apply independently
};

// A ray-cast wheel on a body. The mount point is where the wheel centre sits
// with the suspension fully compressed; the wheel hangs up to
// `suspensionTravel` below it along the wheel's down direction.
struct WheelDef {
    BodyId body;
    Vec3 localPosition;                 // mount point, in the body's frame
    Quat localRotation;                 // the wheel's frame in the body's: z rolls forward, y up
    float radius = 0.34f;               // tyre radius, m
    float mass = 20;                    // kg; the spin inertia is mass * radius² / 2
    float suspensionTravel = 0.3f;      // m
    float suspensionRestLength = 0.3f;  // extension at which the spring is relaxed, m
    float spring = 35000;               // N/m
    float damper = 4500;                // N·s/m
    float steerAngle = 0;               // degrees, positive turns right
    float motorTorque = 0;              // N·m, positive drives forward
    float motorSpeedLimit = 0;          // rad/s; the motor drives the spin no faster than this, 0 = no limit
    float brakeTorque = 0;              // N·m, >= 0; slows the spin toward zero, never past it
    WheelFrictionModel frictionModel = WheelFrictionModel::Tyre;
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction{0.14f, 1.0f, 0.9f, 0.8f, 1.0f};
    std::shared_ptr<WheelGrip> forwardGrip;   // empty: coefficients of 1
    std::shared_ptr<WheelGrip> sideGrip;
    LayerMask groundMask = LayerMask::All();
    // Visual pose only.
    float camberTop = 0, camberBottom = 0;    // degrees at full compression / full extension; + tilts the top outward
    float rimOffset = 0;                      // m, outward along the axle
    bool enabled = true;
};

struct WheelState {
    float angularVelocity = 0;      // rad/s, positive rolling forward
    float rpm = 0;                  // signed
    bool isGrounded = false;
    WheelPhysicsHit hit;            // keeps the last contact's values while airborne
    float suspensionLength = 0;     // current extension below the mount, m
    float compression = 0;          // 0 fully extended .. 1 fully compressed
    float spinAngle = 0;            // degrees in [0, 360), advances while rolling forward
    Vec3 forwardForce, sideForce;   // tyre forces of the last solve, N (world)
    // Pose of the visual wheel after the last step: travel, steer, camber, spin, rim offset.
    Vec3 visualPosition;
    Quat visualRotation;
    // The same pose relative to the body's origin.
    Vec3 visualLocalPosition;
    Quat visualLocalRotation;
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(Vec3 gravity = {0, -9.81f, 0});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void Step(float dt);
    Vec3 gravity() const;
    void SetGravity(Vec3 g);

    // Events of the last Step, valid until the next Step.
    std::span<const CollisionEvent> CollisionEvents() const;
    std::span<const TriggerEvent> TriggerEvents() const;

    // --- bodies ---------------------------------------------------------------
    [[nodiscard]] BodyId CreateBody(const BodyDef& def);
    void DestroyBody(BodyId id);        // with its colliders, joints and wheels; ignores empty and stale ids
    bool IsValid(BodyId id) const;

    // Pose of the body's origin (its object's transform), not its centre of mass.
    Vec3 GetPosition(BodyId id) const;
    Quat GetRotation(BodyId id) const;
    void SetPose(BodyId id, Vec3 position, Quat rotation);     // teleport; velocities kept
    Vec3 GetVelocity(BodyId id) const;
    void SetVelocity(BodyId id, Vec3 v);
    Vec3 GetAngularVelocity(BodyId id) const;                  // rad/s
    void SetAngularVelocity(BodyId id, Vec3 w);
    Vec3 GetPointVelocity(BodyId id, Vec3 worldPoint) const;

    float GetMass(BodyId id) const;
    void SetMass(BodyId id, float mass);
    Vec3 GetCenterOfMass(BodyId id) const;                     // in the body's frame
    void SetCenterOfMass(BodyId id, Vec3 local);               // stops the automatic centre
    void ResetCenterOfMass(BodyId id);                         // back to the colliders' centre
    Vec3 GetWorldCenterOfMass(BodyId id) const;

    void SetKinematic(BodyId id, bool kinematic);
    bool IsKinematic(BodyId id) const;
    void SetUseGravity(BodyId id, bool use);
    void SetDrag(BodyId id, float drag);
    void SetAngularDrag(BodyId id, float drag);
    float GetDrag(BodyId id) const;
    float GetAngularDrag(BodyId id) const;
    void SetConstraints(BodyId id, std::uint32_t constraints);
    void SetCanSleep(BodyId id, bool canSleep);
    bool IsSleeping(BodyId id) const;
    void WakeUp(BodyId id);
    void* GetBodyUserData(BodyId id) const;

    void AddForce(BodyId id, Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(BodyId id, Vec3 localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(BodyId id, Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(BodyId id, Vec3 localTorque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(BodyId id, Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);

    // --- colliders ------------------------------------------------------------
    // With a body the collider moves with it (its def's pose is in the body's
    // frame); without one it is static (world pose), moved only by SetColliderPose.
    [[nodiscard]] ColliderId CreateCollider(const ColliderDef& def, BodyId body = {});
    void DestroyCollider(ColliderId id);                       // ignores empty and stale ids
    bool IsValid(ColliderId id) const;
    void SetColliderEnabled(ColliderId id, bool enabled);
    bool IsColliderEnabled(ColliderId id) const;
    void SetColliderTrigger(ColliderId id, bool isTrigger);
    bool IsTrigger(ColliderId id) const;
    void SetColliderLayer(ColliderId id, int layer);
    int GetColliderLayer(ColliderId id) const;
    void SetColliderMaterial(ColliderId id, const PhysicMaterialDef& material);
    void SetColliderPose(ColliderId id, Vec3 center, Quat rotation);   // body frame, or world when static
    BodyId GetColliderBody(ColliderId id) const;
    void* GetColliderUserData(ColliderId id) const;
    // Nearest point of the collider to `point` (the point itself when inside).
    Vec3 ClosestPoint(ColliderId id, Vec3 point) const;

    // Layer pairs set to ignore each other never touch (in both orders).
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // --- queries --------------------------------------------------------------
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance, LayerMask mask = LayerMask::All(),
                                      QueryTriggers triggers = QueryTriggers::Ignore) const;
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, LayerMask mask = LayerMask::All(),
                                       QueryTriggers triggers = QueryTriggers::Ignore) const;
    // The same into `out` (cleared first), kept by the caller so that a cast
    // each frame allocates nothing; the colliders of `ignore` are left out.
    void RaycastAll(const Ray& ray, float maxDistance, std::vector<RaycastHit>& out, LayerMask mask = LayerMask::All(),
                    QueryTriggers triggers = QueryTriggers::Ignore, BodyId ignore = {}) const;

    // --- joints ---------------------------------------------------------------
    [[nodiscard]] JointId CreateJoint(const JointDef& def);
    void DestroyJoint(JointId id);
    bool IsValid(JointId id) const;
    // Rebuilds the joint for a new connected body (empty: the world); with
    // automatic anchors the connected anchor is taken from the current poses.
    void SetJointConnectedBody(JointId id, BodyId connected);
    void SetJointAutoConfigure(JointId id, bool automatic);   // true recomputes the anchors now
    JointDef GetJointDef(JointId id) const;

    // --- wheels ---------------------------------------------------------------
    [[nodiscard]] WheelId CreateWheel(const WheelDef& def);
    void DestroyWheel(WheelId id);
    bool IsValid(WheelId id) const;
    void SetWheel(WheelId id, const WheelDef& def);            // settings and inputs for the next steps
    void SetWheel(WheelId id, WheelDef&& def);
    const WheelDef* FindWheelDef(WheelId id) const;            // valid until the wheel is destroyed
    // The definition itself, to bring up to date field by field in place of a
    // whole new one each step; null when stale. Its body stays as it is.
    WheelDef* EditWheel(WheelId id);
    const WheelState* FindWheelState(WheelId id) const;        // idem; updated by each Step

    struct Impl;
private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
