#pragma once
// Rail: a polyline through its object's children, read once when it starts.
// RailMove: the rail camera of the event rig. While the rig keeps it enabled it
// slides along its rail, at the rail point nearest the car, looks at the car
// and shakes its field of view for a moment after a hard contact of the car.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class Rail final : public engine::Behaviour {
public:
    std::vector<engine::Vec3> nodes;   // world positions of the children, in child order
    int nodeCount = 0;

    void Awake() override;
    engine::Vec3 ProjectPositionOnRail(engine::Vec3 position) const;
};

class RailMove final : public engine::Behaviour {
public:
    engine::Ref<Rail> rail;
    engine::Ref<engine::Transform> LookAt;
    bool enabled = false;              // the rig's switch, not the component's
    bool smoothMove = true;
    float moveSpeed = 5;               // not read
    engine::Ref<engine::Transform> ThisTransform;
    engine::Vec3 lastPosition;
    engine::Vec3 velocity;
    engine::Ref<engine::Camera> cam;
    float hortilt = 0, hortiltVel = 0;
    float shakeDuration = 0;           // seconds; set by the car on a hard contact
    bool tiltflag = false;
    float startfov = 60;

    void Awake() override;
    void LateUpdate() override { Step(); }

    // One frame of the rail camera; nothing without a car or while switched off.
    void Step();
    void MoveToCar(engine::Vec3 position);
};
