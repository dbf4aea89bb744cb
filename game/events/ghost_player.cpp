/*
 * Replays a recorded run by placing the car on its recorded poses instead of simulating it. Start,
 * or a later Play, supplies the frames, switches the car's own driving off and picks a start pose.
 * One update callback then runs UpdateFrame, which passes a series of gates (lock step, blocked
 * path, drive-in, waiting for the ghost behind) before the replay clock moves. The shared state is
 * index, the recorded frame reached, and currentTime, the time gone since it.
 */
#include "game/events/ghost_player.h"

#include <algorithm>
#include <string>

#include "engine/audio/engine_sound_player.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_physics.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/events/ghost_controller.h"
#include "game/events/ghost_recorder.h"

ENGINE_REGISTER_COMPONENT(GhostPlayer) {
    type.Field<&GhostPlayer::isActive>("isActive")
        .Field<&GhostPlayer::isReplay>("isReplay")
        .Field<&GhostPlayer::steeringWheel>("steeringWheel")
        .Field<&GhostPlayer::steeringWheelAngle>("steeringWheelAngle");
}

namespace {

constexpr float kSnapAfter = 0.5f;           // seconds off the path before the ghost is put back
constexpr float kStraySqr = 100;             // 10 m from the frame it should be at
constexpr float kLeadWaitSqr = 1500;         // the ghost behind is this far back: wait
constexpr float kStartNear = 2;              // closer than this to the start: no drive-in

bool IsVehicle(const engine::RayHit& hit) {
    if (const engine::GameObject* go = hit.gameObject(); go && go->CompareTag("Vehicle")) return true;
    const engine::Rigidbody* body = hit.rigidbody();
    return body && body->gameObject().CompareTag("Vehicle");
}

// LerpPositions pairs entry w here with entry w of GhostFrameData::wheels, so swapping two of
// these would swap their recorded poses.
std::array<engine::Transform*, 4> WheelVisuals(VehicleController& car) {
    return {car.wheelTrans_FL.Get(), car.wheelTrans_FR.Get(), car.wheelTrans_RL.Get(), car.wheelTrans_RR.Get()};
}

}  // namespace

void GhostPlayer::Start() {
    if (!isActive) return;
    if (const GhostRecorder* recorder = GetComponent<GhostRecorder>(); recorder && !recorder->ghostData.empty())
        ghostData = recorder->ghostData;
    car = GetComponent<VehicleController>();
    if (GhostController* registry = GhostController::instance()) {
        ghostController = registry;
        allowGhostControl = registry->allowGhostControl;
        ghostId = registry->GetID();
        if (allowGhostControl && (ghostId < 0 || ghostId >= GhostController::kLockStepSlots)) {
            // Lock step has seven slots; a later ghost would never be released.
            engine::Log::Warning("GhostPlayer: ghost " + std::to_string(ghostId) +
                                 " is past the lock-step table and runs freely");
            allowGhostControl = false;
        }
    }
    wheelRotation = {0, 0, 0, 0};
    resetWheelColliders = true;
    setUpdate = UpdateType::Fixed;
    if (!ghostData.empty()) {
        BeginReplay();
        CalculateStartPosition(engine::Vec3::zero);
    }
}

// Refuses an empty list before touching anything, so a replay already running goes on. The car is
// looked up here too because Play may come before Start.
bool GhostPlayer::Play(std::vector<GhostFrameData> frames, engine::Vec3 start) {
    if (frames.empty()) {
        engine::Log::Warning("GhostPlayer: no frames to replay");
        return false;
    }
    ghostData = std::move(frames);
    if (!car.Get()) car = GetComponent<VehicleController>();
    BeginReplay();
    CalculateStartPosition(start);
    return true;
}

// Resets the replay state and stops the car from driving itself: forces do not move a kinematic
// body, and a disabled controller and wheels do not compete with PlacePose. UpdateFrame still
// waits for the controller's CarEnabled flag, which this method does not write.
void GhostPlayer::BeginReplay() {
    timeScale = 1;
    index = 0;
    currentTime = 0;
    errorTimeOut = 0;
    driveToTarget = false;
    playFrame = false;
    started_ = true;
    VehicleController* vehicle = car.Get();
    if (!vehicle) return;
    if (engine::Rigidbody* body = vehicle->carRigidbody.Get()) body->isKinematic = true;
    vehicle->SetEnabled(false);
    for (const engine::Ref<engine::WheelPhysics>& wheel : vehicle->wheels)
        if (engine::WheelPhysics* w = wheel.Get()) w->SetEnabled(false);
}

// Within 2 m the ghost starts on frame 0. Further away it is put at start, facing the first frame
// where the car moves faster than 1 m/s, so a standing wait at the head of the recording is
// skipped. If no frame is that fast, index stays 0.
void GhostPlayer::CalculateStartPosition(engine::Vec3 start) {
    if (ghostData.empty()) return;
    const GhostFrameData& first = ghostData.front();
    if (engine::Vec3::Distance(first.car.position, start) < kStartNear) {
        PlacePose(first.car.position, first.car.rotation);
        return;
    }
    driveToTarget = true;
    index = 0;
    for (std::size_t i = 0; i < ghostData.size(); ++i)
        if (ghostData[i].car.velocity.magnitude() > 1) {
            index = static_cast<int>(i);
            break;
        }
    const engine::Vec3 toward = ghostData[static_cast<std::size_t>(index)].car.position - start;
    // A zero vector has no direction to look along, so the current rotation is kept.
    PlacePose(start, toward.sqrMagnitude() > 0 ? engine::Quat::LookRotation(toward) : transform().rotation());
}

// setUpdate matches one of the three callbacks, so only that loop advances the replay, with its
// own delta.
void GhostPlayer::FixedUpdate() {
    if (setUpdate == UpdateType::Fixed) UpdateFrame(engine::Time::fixedDeltaTime());
}
void GhostPlayer::Update() {
    if (setUpdate == UpdateType::Update) UpdateFrame(engine::Time::deltaTime());
}
void GhostPlayer::LateUpdate() {
    if (setUpdate == UpdateType::Late) UpdateFrame(engine::Time::deltaTime());
}

void GhostPlayer::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("ResetTrigger")) return;
    resetIndex = index;
    resetPosition = transform().position();
    resetRotation = transform().rotation();
}

void GhostPlayer::UpdateFrame(float delta) {
    VehicleController* vehicle = car.Get();
    if (!isActive || !started_ || !vehicle || !vehicle->CarEnabled) return;
    resetWheelColliders = false;

    // In lock step the tick that takes the release only sets playFrame and returns. Movement
    // begins on the next one and goes on until a recorded frame is passed, where playFrame is
    // cleared.
    if (allowGhostControl && !playFrame) {
        if (GhostController* registry = ghostController.Get(); registry && registry->TakeRelease(ghostId))
            playFrame = true;
        return;
    }

    const std::size_t count = ghostData.size();
    // The frame list is a public field: one cut short under a running replay parks the ghost.
    if (index < 0 || static_cast<std::size_t>(index) >= count) return;
    const std::size_t i = static_cast<std::size_t>(index);
    if (i + 1 < count) {
        if (engine::EngineSoundPlayer* sound = vehicle->SoundController.Get()) {
            if (!sound->enabled()) sound->SetEnabled(true);
            const float a = ghostData[i].rpm, b = ghostData[i + 1].rpm;
            sound->engineCurrentRPM = a + (b - a) * std::clamp(delta, 0.0f, 1.0f);
        }
    }

    const PathCheck path = CheckPathObstruction();
    foundIssue = path.hit;
    if ((transform().position() - ghostData[i].car.position).sqrMagnitude() > kStraySqr) foundIssue = true;
    if (foundIssue) {
        // Behind another vehicle neither errorTimeOut nor currentTime advances, so waiting does
        // not lead to a snap and the replay resumes where it stopped.
        if (path.vehicle) {
            ScaleVelocity(0.95f);
            return;
        }
        // For other trouble the blocked time adds up; past 0.5 s, about 25 ticks of 0.02 s, the
        // ghost is put on frame index and the count starts over.
        errorTimeOut += delta;
        if (errorTimeOut > kSnapAfter) {
            PlacePose(ghostData[i].car.position, ghostData[i].car.rotation);
            errorTimeOut = 0;
        }
        return;
    }
    if (driveToTarget) {
        DriveToTarget(delta);
        return;
    }
    errorTimeOut = 0;
    // leadTarget is the next car in the chain built by GhostController::SetDriftTrain. Once it is
    // more than about 38.7 m away (the root of 1500), this ghost holds its replay clock until the
    // other catches up.
    if (const engine::Transform* lead = leadTarget.Get();
        lead && (lead->position() - transform().position()).sqrMagnitude() > kLeadWaitSqr) {
        ScaleVelocity(0.25f);
        return;
    }

    currentTime += timeScale * delta;
    if (i + 1 >= count) return;
    // Subtracting the interval keeps the remainder: with 0.05 s between frames, a clock at 0.06
    // moves index on by one and leaves 0.01, so LerpPositions gets f = 0.2 if the next interval is
    // also 0.05. At most one frame is passed per tick.
    if (currentTime >= ghostData[i + 1].timeSinceDelta) {
        if (allowGhostControl) playFrame = false;
        currentTime -= ghostData[i + 1].timeSinceDelta;
        ++index;
    }
    LerpPositions(delta);
}

void GhostPlayer::LerpPositions(float frameTime) {
    VehicleController* vehicle = car.Get();
    const int count = static_cast<int>(ghostData.size());
    if (index <= 0 || !vehicle) return;
    // Blending stops before the last pair: of 100 frames, the last blend is 97 into 98, and from
    // index 98 on the car stays where it is.
    if (index >= count - 2) {
        if (engine::Rigidbody* body = vehicle->carRigidbody.Get()) body->isKinematic = true;
        return;
    }
    const GhostFrameData& a = ghostData[static_cast<std::size_t>(index)];
    const GhostFrameData& b = ghostData[static_cast<std::size_t>(index) + 1];
    // A loaded run may hold a zero interval; treat it as already reached.
    const float f = b.timeSinceDelta > 0 ? currentTime / b.timeSinceDelta : 1.0f;
    PlacePose(engine::Vec3::Slerp(a.car.position, b.car.position, f),
              engine::Quat::Slerp(a.car.rotation, b.car.rotation, f));
    // Clamped because f can pass 1 when the remaining clock time exceeds a short interval.
    const float steering = a.car.steering + (b.car.steering - a.car.steering) * std::clamp(f, 0.0f, 1.0f);
    vehicle->inputSteering = steering;
    const std::array<engine::Transform*, 4> visuals = WheelVisuals(*vehicle);
    for (std::size_t w = 0; w < visuals.size(); ++w) {
        if (!visuals[w]) continue;
        visuals[w]->SetLocalPosition({a.wheels[w].x, a.wheels[w].y, a.wheels[w].z});
        visuals[w]->SetLocalRotation(a.wheels[w].rotation);
    }
    if (engine::Transform* wheel = steeringWheel.Get()) {
        const float wanted = (wheelRotation[2] < 0 ? 115.0f : -115.0f) * steering;
        const float z = wheel->localEulerAngles().z;
        // DeltaAngle gives the shorter way round: from 350 to -5 it is 5, not -355. A tick of 0.02
        // s covers 10 * 0.02, a fifth of it.
        const float turned =
            z + engine::Mathf::DeltaAngle(z, wanted) * std::clamp(10 * frameTime, 0.0f, 1.0f) + steeringWheelAngle.z;
        wheel->SetLocalEulerAngles({steeringWheelAngle.x, steeringWheelAngle.y, turned});
    }
}

// Moves straight ahead, without steering, at twice the recorded speed: 10 m/s over 0.02 s gives
// 0.4 m. The recorded poses take over once the ghost is within 1 m of the next frame's position.
void GhostPlayer::DriveToTarget(float delta) {
    const std::size_t i = static_cast<std::size_t>(index);
    if (i + 1 >= ghostData.size()) {
        driveToTarget = false;
        return;
    }
    const engine::Vec3 v = ghostData[i + 2 < ghostData.size() ? i + 2 : i + 1].car.velocity;
    const engine::Vec3 moved = transform().position() + transform().forward() * (2 * delta * v.magnitude());
    PlacePose(moved, transform().rotation());
    if (engine::Vec3::Distance(moved, ghostData[i + 1].car.position) < 1) driveToTarget = false;
    // Uses up the release, so in lock step the drive-in advances one tick per release.
    playFrame = false;
}

// Casts three rays of 1 m from a point 2.75 m ahead of the car's origin and 0.5 m up: two angled
// to the sides, then one straight on. A later hit overwrites the vehicle flag, so the straight ray
// decides when it hits something.
GhostPlayer::PathCheck GhostPlayer::CheckPathObstruction() {
    const engine::Transform& t = transform();
    const engine::Vec3 forward = t.forward(), right = t.right(), up = t.up();
    const engine::Vec3 origin = t.position() + forward * 2.75f + up * 0.5f;
    const std::array<engine::Vec3, 3> directions{forward + right * 0.5f, forward - right * 0.5f, forward.normalized()};
    PathCheck result;
    for (std::size_t r = 0; r < directions.size(); ++r) {
        const std::optional<engine::RayHit> hit = engine::Physics::Raycast(origin, directions[r].normalized(), 1);
        // The car's own shape never blocks its path.
        if (!hit || (hit->transform() && hit->transform()->IsChildOf(t))) continue;
        result.hit = true;
        result.vehicle = IsVehicle(*hit);
        if (r == 2) {
            overrideTarget = true;
            overridePos = hit->point - up * 0.5f;
        }
    }
    return result;
}

// Goes through the rigidbody when there is one, so the pose is set on the physics body; the
// transform is the fallback for a car without one.
void GhostPlayer::PlacePose(engine::Vec3 position, engine::Quat rotation) {
    VehicleController* vehicle = car.Get();
    if (engine::Rigidbody* body = vehicle ? vehicle->carRigidbody.Get() : nullptr)
        body->SetPositionAndRotation(position, rotation);
    else
        transform().SetPositionAndRotation(position, rotation);
}

void GhostPlayer::ScaleVelocity(float factor) {
    VehicleController* vehicle = car.Get();
    if (engine::Rigidbody* body = vehicle ? vehicle->carRigidbody.Get() : nullptr)
        body->SetVelocity(body->velocity() * factor);
}
