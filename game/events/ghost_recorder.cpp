/*
 * Samples the car into a growing list of frames, driven by the physics step. FixedUpdate feeds the
 * step length to UpdateGhost, which counts down between samples and appends one frame when the
 * countdown has run out. Awake must run first, as it finds the car and sets the baseline pose that
 * HasMoved compares against. GetCarDetails and HasMoved read the live car and leave the list
 * alone.
 */
#include "game/events/ghost_recorder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/rounding.h"
#include "engine/physics/rigidbody.h"
#include "game/car/driving/vehicle_controller.h"

ENGINE_REGISTER_COMPONENT(GhostRecorder) {
    type.Field<&GhostRecorder::carController>("carController").Field<&GhostRecorder::updateTime>("updateTime");
}

void GhostRecorder::Awake() {
    startTime = std::chrono::system_clock::now();
    // A car assigned beforehand wins; the one on this object is only the fallback.
    if (!carController.Get()) carController = GetComponent<VehicleController>();
    lastPosition = transform().position();
    lastRotation = transform().rotation();
}

void GhostRecorder::FixedUpdate() { UpdateGhost(engine::Time::fixedDeltaTime()); }

void GhostRecorder::UpdateGhost(float dt) {
    timer += dt;
    // The countdown is tested before it is reduced, so the step that takes it to zero or below
    // still returns and the next one samples. With updateTime 0.05 and steps of 0.02 it runs 0.05,
    // 0.03, 0.01, -0.01, and the fourth step samples, with timer at 0.08. Each later frame
    // therefore stores the measured gap, not updateTime.
    if (currentTime > 0) {
        currentTime -= dt;
        return;
    }
    GhostFrameData sample;
    sample.timeSinceDelta = timer;
    sample.car.position = transform().position();
    sample.car.rotation = transform().rotation();
    if (VehicleController* car = carController.Get()) {
        if (engine::Rigidbody* body = car->carRigidbody.Get()) sample.car.velocity = body->velocity();
        sample.car.steering = car->inputSteering;
        sample.car.gear = car->currentGear;
        // This order fixes which index in a frame belongs to which wheel: front left, front right,
        // rear left, rear right. A missing visual keeps its default entry, so the others do not
        // shift.
        const std::array<engine::Ref<engine::Transform>, 4> visuals{car->wheelTrans_FL, car->wheelTrans_FR,
                                                                    car->wheelTrans_RL, car->wheelTrans_RR};
        for (std::size_t w = 0; w < visuals.size(); ++w) {
            const engine::Transform* visual = visuals[w].Get();
            if (!visual) continue;
            const engine::Vec3 p = visual->localPosition();
            sample.wheels[w].x = p.x, sample.wheels[w].y = p.y, sample.wheels[w].z = p.z;
            sample.wheels[w].rotation = visual->localRotation();
        }
        sample.rpm = car->engineRPM;
    }
    // The first frame has no predecessor, so the step already added to timer must not count as a
    // gap.
    if (ghostData.empty()) {
        timer = 0;
        sample.timeSinceDelta = 0;
    }
    ghostData.push_back(sample);
    currentTime = updateTime;
    timer = 0;
    lastRecordTime = engine::Time::time();
}

ObjectFrameData GhostRecorder::GetCarDetails(int /*decimals: kept at full precision*/) const {
    ObjectFrameData d;
    d.position = transform().position();
    d.rotation = transform().rotation();
    if (const VehicleController* car = carController.Get()) {
        if (const engine::Rigidbody* body = car->carRigidbody.Get()) {
            d.velocity = body->velocity();
            d.angularVelocity = body->angularVelocity();
        }
        d.steering = car->inputSteering;
        d.gear = car->currentGear;
        d.rpm = car->engineRPM;
        d.throttle = car->inputThrottle;
        d.brakes = car->inputBrake;
        d.handbrake = car->inputHandbrake;
    }
    return d;
}

std::array<WheelFrameData, 4> GhostRecorder::GetWheelDetails(int /*decimals*/) {
    wheels = {};
    return wheels;
}

bool GhostRecorder::HasMoved() {
    const engine::Vec3 position = transform().position();
    const engine::Quat rotation = transform().rotation();
    const float steering = carController.Get() ? carController->inputSteering : 0.0f;
    // A quaternion and its negation are the same rotation, hence the absolute value; the cap at 1
    // keeps rounding from pushing acos out of its domain.
    const float dot = std::min(std::fabs(engine::Quat::Dot(lastRotation, rotation)), 1.0f);
    const float turned = dot > 0.999999f ? 0.0f : 2.0f * std::acos(dot) * 57.29578f;
    const bool moved = engine::Vec3::Distance(position, lastPosition) > 1 || turned > 1 ||
                       std::fabs(steering - lastSteering) > 0.1f;
    // The baseline moves only when a change is reported, so slow drift adds up: at 0.4 m a call,
    // the third call sees 1.2 m and returns true.
    if (moved) {
        lastPosition = position;
        lastRotation = rotation;
        lastSteering = steering;
    }
    return moved;
}

// Rounds to the nearest value, with ties going to even, rather than cutting digits off.
float GhostRecorder::Trunc(float value, int decimals) {
    return static_cast<float>(engine::RoundHalfEven(value, decimals));
}

engine::Vec3 GhostRecorder::Trunc(engine::Vec3 v, int decimals) {
    return {Trunc(v.x, decimals), Trunc(v.y, decimals), Trunc(v.z, decimals)};
}

engine::Quat GhostRecorder::Trunc(engine::Quat q, int decimals) {
    return {Trunc(q.x, decimals), Trunc(q.y, decimals), Trunc(q.z, decimals), Trunc(q.w, decimals)};
}
