#pragma once
// GhostPlayer: on a ghost car, turns the car into a kinematic puppet that
// follows a recorded frame list with interpolation, slows behind other cars,
// snaps back onto its path when it strays and keeps its place in a chain.
//
// Frames come from a GhostRecorder on the same object (when it already holds a
// run at creation) or from Play(). A player without frames stays put and
// reads nothing until it is given a run.

#include <array>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "game/events/ghost_frame_data.h"

namespace engine {
class Transform;
}

class GhostController;
class VehicleController;

class GhostPlayer final : public engine::Behaviour {
public:
    enum class UpdateType { Update = 0, Late = 1, Fixed = 2 };

    engine::Ref<VehicleController> car;
    float timeScale = 1;
    bool isActive = true;
    bool isReplay = false;
    bool foundIssue = false;
    UpdateType setUpdate = UpdateType::Fixed;
    engine::Ref<GhostController> ghostController;
    std::vector<GhostFrameData> ghostData;
    bool allowGhostControl = false;
    int ghostId = 0;
    int index = 0;
    int resetIndex = 0;
    engine::Vec3 resetPosition;
    engine::Quat resetRotation;
    engine::Ref<engine::Transform> steeringWheel;
    engine::Vec3 steeringWheelAngle;           // degrees
    engine::Vec3 overridePos;
    bool overrideTarget = false;
    std::array<float, 4> wheelRotation{};
    bool playFrame = false;
    bool driveToTarget = false;
    bool resetWheelColliders = false;
    float currentTime = 0;
    float errorTimeOut = 0;
    int chaseIndex = 0;
    engine::Ref<engine::Transform> chaseTarget;
    engine::Ref<engine::Transform> leadTarget;

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // Starts replay of `frames` with `start` as the spot the ghost begins from.
    // An empty list is refused (false): there is no pose to take.
    bool Play(std::vector<GhostFrameData> frames, engine::Vec3 start = {});
    void CalculateStartPosition(engine::Vec3 start);
    void UpdateFrame(float delta);

    bool started() const { return started_; }

private:
    struct PathCheck {
        bool hit = false;
        bool vehicle = false;
    };
    PathCheck CheckPathObstruction();
    void LerpPositions(float frameTime);
    void DriveToTarget(float delta);
    void PlacePose(engine::Vec3 position, engine::Quat rotation);
    void ScaleVelocity(float factor);
    void BeginReplay();

    bool started_ = false;
};
