#pragma once
// Rigidbody: makes its object a moving body of the physics world. Colliders on
// the object and its children (down to the next Rigidbody) are its shape; the
// physics step writes the body's pose back into the transform. A transform
// moved by game code between steps teleports the body (velocities kept).

#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/math/vec.h"
#include "engine/physics/physics_types.h"

namespace engine {

class PhysicsSystem;
class PhysicsWorld;

class Rigidbody final : public Behaviour {
public:
    float mass = 1;                         // kg
    float drag = 0;                         // v /= 1 + drag * dt each step
    float angularDrag = 0.05f;              // w /= 1 + angularDrag * dt each step
    bool useGravity = true;
    bool isKinematic = false;
    bool canSleep = true;                   // vehicles turn it off
    int constraints = FreezeNone;           // RigidbodyConstraints flags
    // Between steps the transform shows the body part way from its previous
    // step's pose to its last (one step late, but moving every frame) from the
    // end of the Update phase to the start of the next frame; game code in
    // FixedUpdate and Update always sees the last step's pose.
    bool interpolate = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Velocities, world frame: m/s and rad/s (left-handed rule).
    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(Vec3 w);
    Vec3 GetPointVelocity(Vec3 worldPoint) const;
    Vec3 GetRelativePointVelocity(Vec3 localPoint) const;

    // Centre of mass in the object's frame; setting it stops the automatic centre.
    Vec3 centerOfMass() const;
    void SetCenterOfMass(Vec3 local);
    void ResetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    // Pose of the body (its object's world pose after the last step).
    Vec3 position() const;
    Quat rotation() const;
    // Teleports body and transform now.
    void SetPositionAndRotation(Vec3 position, Quat rotation);

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();

    // The world body; empty while the component is disabled or inactive.
    BodyId bodyId() const { return body_; }

private:
    friend class PhysicsSystem;
    // The world with this body in it, or null while it has none.
    PhysicsWorld* World() const;
    BodyId body_;
    // The system this component is registered with while enabled; null otherwise.
    PhysicsSystem* system_ = nullptr;
    // Values last given to the world, to push only changes.
    float sentMass_ = -1, sentDrag_ = -1, sentAngularDrag_ = -1;
    bool sentGravity_ = true, sentKinematic_ = false, sentCanSleep_ = true;
    int sentConstraints_ = FreezeNone;
    Vec3 lastPosition_;
    Quat lastRotation_;
    // Interpolation: the pose before the last step, and the pose shown.
    bool hasPrevious_ = false, shown_ = false;
    Vec3 previousPosition_, shownPosition_;
    Quat previousRotation_, shownRotation_;
    std::uint64_t syncedStamp_ = 0;   // transform change stamp lastPosition_ was read at
    // Centre of mass set before the body existed.
    bool customCom_ = false;
    Vec3 com_;
};

}  // namespace engine
