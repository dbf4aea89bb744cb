#pragma once
// AITrafficCar: drives a car's own driving model along a way-point path, as
// traffic does: it steers towards a point a little ahead on the path, holds
// the speed limit (or the target speed of an AIBrakeZone it is inside), and
// obeys brake zones through its brake power and engine torque.
//
// It writes the driving model's inputs in LateUpdate, after the model's own
// control merge of the frame, so the next physics steps drive on them.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "game/car/driving/way_point.h"

class VehicleController;
class AIBrakeZone;

class AITrafficCar final : public engine::Behaviour {
public:
    static constexpr float kCruiseTorque = 2000;  // engine torque outside brake zones

    engine::Ref<WayPoint> firstWayPoint;      // the path starts here; the static start when empty
    float speedLimit = 14;                    // m/s
    float lookAhead = 6;                      // metres ahead on the path, at least
    float brakePower = 0;                     // written by brake zones
    float engineTorque = kCruiseTorque;       // written by brake zones

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // The speed the car aims for now, m/s: the limit, an AIBrakeZone's target speed,
    // and the gap to a car ahead in its lane.
    float WantedSpeed() const;
    // The most the car may drive for the car ahead: the speed that keeps its
    // following gap; unlimited with nothing ahead.
    float FollowingSpeed() const;
    // The path segment being followed: from `from` to `to`.
    const WayPoint* segmentFrom() const { return from_.Get(); }
    const WayPoint* segmentTo() const { return to_.Get(); }

private:
    engine::Vec3 TargetPoint(engine::Vec3 position);

    engine::Ref<VehicleController> car_;
    engine::Ref<WayPoint> from_, to_;
    engine::Ref<AIBrakeZone> zone_;
};
