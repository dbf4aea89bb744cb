#pragma once
// WheelCollider: the engine's own simple wheel, for trailers, AI cars and
// tools. Same suspension as WheelPhysics, with independent forward and
// sideways friction curves scaled by their stiffness and no shared grips.

#include <cstdint>
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/wheel_grip.h"
#include "engine/physics/wheel_physics_hit.h"

namespace engine {

class Rigidbody;

// Ground contact of a WheelCollider.
using WheelHit = WheelPhysicsHit;

class WheelCollider final : public Behaviour {
public:
    float mass = 20;                        // kg
    float radius = 0.5f;                    // m
    float suspensionDistance = 0.3f;        // travel, m
    float spring = 35000;                   // N/m
    float damper = 4500;                    // N·s/m
    float targetPosition = 0.5f;            // spring rest point: 0 fully extended .. 1 fully compressed
    float motorTorque = 0;                  // N·m
    float brakeTorque = 0;                  // N·m
    float steerAngle = 0;                   // degrees, positive turns right
    float forwardStiffness = 1;             // scales the forward friction curve
    float sidewaysStiffness = 1;            // scales the sideways friction curve

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    float rpm() const;
    bool isGrounded() const;
    bool GetGroundHit(WheelHit& hit) const;
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    Rigidbody* attachedRigidbody() const;
    WheelId wheelId() const { return id_; }

private:
    friend class PhysicsSystem;
    void Describe(WheelDef& def) const;
    WheelId id_;
    Ref<Rigidbody> body_;
    WheelState last_;
    // The mount's pose relative to the body, and the change stamp it was derived at.
    std::uint64_t mountStamp_ = 0;
    Vec3 mountPosition_;
    Quat mountRotation_;
};

}  // namespace engine
