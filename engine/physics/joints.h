#pragma once
// Joints between the Rigidbody on their own object and `connectedBody` (or
// the world when empty). With automatic anchors the connected anchor is taken
// from the poses at the moment the joint is (re)built: when it is enabled and
// whenever `connectedBody`, an anchor or a setting changes. Changes made in a
// frame take effect at the next physics step, after the bodies have taken the
// poses game code gave their transforms, so "connect, move, connect" hitches
// the trailer where it was put.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/physics/physics_types.h"

namespace engine {

class Rigidbody;

class Joint : public Behaviour {
public:
    Ref<Rigidbody> connectedBody;
    Vec3 anchor;                            // in this object's frame
    Vec3 axis{1, 0, 0};                     // in this object's frame (hinge axis)
    bool autoConfigureConnectedAnchor = true;
    Vec3 connectedAnchor;                   // in the connected body's frame (world when none)

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The connected anchor as the world uses it (computed when automatic).
    Vec3 currentConnectedAnchor() const;
    JointId jointId() const { return id_; }

protected:
    Joint() = default;
    virtual void Describe(JointDef& def) const = 0;

private:
    friend class PhysicsSystem;
    JointId id_;
    JointDef sent_;
    Ref<Rigidbody> sentConnected_;
    bool sentHadConnected_ = false;
};

class FixedJoint final : public Joint {
protected:
    void Describe(JointDef& def) const override;
};

class HingeJoint final : public Joint {
public:
    bool useLimits = false;
    float minAngle = 0, maxAngle = 0;       // degrees about `axis`
protected:
    void Describe(JointDef& def) const override;
};

// Pulls the anchors together when they are further apart than `maxDistance`
// (or nearer than `minDistance`).
class SpringJoint final : public Joint {
public:
    float spring = 10;                      // N/m
    float damper = 0.2f;                    // N·s/m
    float minDistance = 0, maxDistance = 0; // m
protected:
    void Describe(JointDef& def) const override;
};

}  // namespace engine
