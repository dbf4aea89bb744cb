#include "game/car/driving/ai_traffic_car.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/car/driving/brake_zone.h"
#include "game/car/driving/driving_rules.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/driving/way_point.h"

ENGINE_REGISTER_COMPONENT(AITrafficCar) {
    type.Field<&AITrafficCar::firstWayPoint>("firstWayPoint")
        .Field<&AITrafficCar::speedLimit>("speedLimit")
        .Field<&AITrafficCar::lookAhead>("lookAhead");
}

namespace {

constexpr float kCornerAcceleration = 4;  // m/s², sideways, that traffic takes a bend at
constexpr float kStandingGap = 7;          // metres between centres when queued
constexpr float kGapPerSpeed = 0.8f;       // m/s allowed per metre of gap beyond that
constexpr float kLookForCars = 28;         // metres ahead that traffic watches
constexpr float kLaneHalfWidth = 2.5f;     // sideways reach of "in my lane"

std::vector<AITrafficCar*>& Traffic() {
    static std::vector<AITrafficCar*> cars;
    return cars;
}

engine::Vec3 Flat(engine::Vec3 v) { return {v.x, 0, v.z}; }

// Position of `p` along a segment, 0 at `a`, 1 at `b`, unclamped; on the ground plane.
float Along(engine::Vec3 p, engine::Vec3 a, engine::Vec3 b) {
    const engine::Vec3 ab = Flat(b - a);
    const float len = ab.sqrMagnitude();
    return len > 0 ? engine::Vec3::Dot(Flat(p - a), ab) / len : 1.0f;
}

}  // namespace

void AITrafficCar::Awake() {
    // Marked at once: the car's own frame must never read the player's keys or
    // gear shifts, not even in a frame before this driver starts.
    car_ = GetComponent<VehicleController>();
    if (VehicleController* car = car_.Get()) car->aiDriven = true;
}

void AITrafficCar::OnEnable() { Traffic().push_back(this); }

void AITrafficCar::OnDisable() { std::erase(Traffic(), this); }

float AITrafficCar::FollowingSpeed() const {
    const engine::Transform& t = transform();
    const engine::Vec3 here = t.position(), forward = Flat(t.forward()).normalized(), right = Flat(t.right()).normalized();
    float nearest = kLookForCars;
    for (const AITrafficCar* other : Traffic()) {
        if (other == this) continue;
        const engine::Vec3 d = Flat(other->transform().position() - here);
        const float along = engine::Vec3::Dot(d, forward);
        if (along > 0 && along < nearest && std::fabs(engine::Vec3::Dot(d, right)) < kLaneHalfWidth) nearest = along;
    }
    // Any other moving body dead ahead (the player's car): static scenery has no body and is not waited for.
    const engine::Vec3 bumper = here + engine::Vec3::up * 0.6f + forward * 2.6f;
    if (const std::optional<engine::RayHit> hit = engine::Physics::Raycast(bumper, forward, kLookForCars))
        if (const engine::Rigidbody* body = hit->rigidbody(); body && !body->transform().IsChildOf(t) &&
                                                              &body->transform() != &t)
            nearest = std::min(nearest, hit->distance + 2.6f);
    if (nearest >= kLookForCars) return std::numeric_limits<float>::infinity();
    return std::max(0.0f, (nearest - kStandingGap) * kGapPerSpeed);
}

void AITrafficCar::Start() {
    car_ = GetComponent<VehicleController>();
    if (VehicleController* car = car_.Get()) {
        car->automaticTrans = true;
        car->CarEnabled = true;
        car->aiDriven = true;
    }
    from_ = firstWayPoint.Get() ? firstWayPoint.Get() : WayPoint::start();
    to_ = from_.Get() ? from_->next : engine::Ref<WayPoint>{};
}

float AITrafficCar::WantedSpeed() const {
    float wanted = speedLimit;
    if (const AIBrakeZone* zone = zone_.Get()) wanted = std::min(wanted, zone->targetSpeed);
    return std::min(wanted, FollowingSpeed());
}

engine::Vec3 AITrafficCar::TargetPoint(engine::Vec3 position) {
    // Move on to the next segment once the car is past the end of this one;
    // a bounded walk, so a degenerate path (markers on one spot) cannot loop.
    for (int guard = 0; guard < 64 && from_.Get() && to_.Get() && to_->next.Get(); ++guard) {
        if (Along(position, from_->transform().position(), to_->transform().position()) < 1) break;
        from_ = to_;
        to_ = to_->next;
    }
    const WayPoint* a = from_.Get();
    const WayPoint* b = to_.Get();
    if (!a) return position;
    if (!b) return a->transform().position();
    const float speed = car_.Get() ? car_->CurrentSpeed() : 0.0f;
    float remaining = std::max(lookAhead, speed * 0.6f);
    const engine::Vec3 pa = a->transform().position(), pb = b->transform().position();
    const float t = std::clamp(Along(position, pa, pb), 0.0f, 1.0f);
    engine::Vec3 point = pa + (pb - pa) * t;
    const WayPoint* next = b;
    for (int guard = 0; guard < 64 && next; ++guard) {
        const engine::Vec3 end = next->transform().position();
        const float d = engine::Vec3::Distance(Flat(point), Flat(end));
        if (d > 0 && d >= remaining) return point + (end - point) * (remaining / d);
        remaining -= d;
        point = end;
        next = next->next.Get();
    }
    return point;
}

void AITrafficCar::LateUpdate() {
    VehicleController* car = car_.Get();
    if (!car || !car->CarEnabled) return;
    const engine::Transform& t = transform();
    const engine::Vec3 target = TargetPoint(t.position());

    const float speed = car->CurrentSpeed();
    const float lock = driving::SteeringLock(car->maxSteeringAngle, speed);
    const float angle = engine::Vec3::SignedAngle(Flat(t.forward()), Flat(target - t.position()), engine::Vec3::up);
    const float steer = lock > 0 ? std::clamp(angle / lock, -1.0f, 1.0f) : 0.0f;
    car->doSteer = true;  // the model's own steering rate moves the wheel towards it
    car->sliderValue = steer;

    // Slow for the bend ahead: the pursuit arc to the target has radius L / (2 sin a).
    float wanted = WantedSpeed();
    const float distance = engine::Vec3::Distance(Flat(target), Flat(t.position()));
    const float sinA = std::fabs(std::sin(angle * engine::Mathf::Deg2Rad));
    if (sinA > 0.01f) wanted = std::min(wanted, std::sqrt(kCornerAcceleration * distance / (2 * sinA)));
    if (brakePower > 0 && speed > wanted * 0.5f) wanted = std::min(wanted, speed - 0.5f);
    // The engine torque of a brake zone caps the throttle as a share of cruising torque.
    const float throttleCap = std::clamp(engineTorque / kCruiseTorque, 0.0f, 1.0f);
    car->inputThrottle = std::clamp((wanted - speed) * 0.5f + 0.2f, 0.0f, throttleCap);
    if (speed > wanted + 0.5f) car->inputThrottle = 0;
    // A brake zone's braking power (of 1000) adds a steady pedal while the car slows to half its speed.
    const float zonePedal = brakePower / 1000;
    car->inputBrake = speed > wanted ? std::clamp((speed - wanted) * 0.15f + zonePedal, 0.0f, 1.0f) : 0.0f;
    car->inputHandbrake = 0;
}

void AITrafficCar::OnTriggerEnter(engine::Collider& other) {
    if (AIBrakeZone* zone = other.gameObject().GetComponent<AIBrakeZone>()) zone_ = zone;
}

void AITrafficCar::OnTriggerExit(engine::Collider& other) {
    if (const AIBrakeZone* zone = other.gameObject().GetComponent<AIBrakeZone>(); zone && zone_.Get() == zone)
        zone_ = {};
}
