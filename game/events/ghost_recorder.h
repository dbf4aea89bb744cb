#pragma once
// GhostRecorder: on a drivable car, samples the car's pose, velocity, steering,
// gear, engine rpm and wheel visuals into a list of frames every `updateTime`
// of physics time, from the first physics step for as long as the car lives.

#include <array>
#include <chrono>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "game/events/ghost_frame_data.h"

class VehicleController;

class GhostRecorder final : public engine::Behaviour {
public:
    enum class UpdateType { Update = 0, Late = 1, Fixed = 2 };

    engine::Ref<VehicleController> carController;
    float updateTime = 0.05f;          // seconds counted down between samples
    std::chrono::system_clock::time_point startTime;
    float currentTime = 0;             // the countdown
    float timer = 0;                   // seconds since the last sample
    engine::Vec3 lastPosition;
    engine::Quat lastRotation;
    float lastSteering = 0;
    std::vector<GhostFrameData> ghostData;
    float lastRecordTime = 0;          // game time of the last sample
    std::array<WheelFrameData, 4> wheels{};

    void Awake() override;
    void FixedUpdate() override;

    void UpdateGhost(float dt);
    ObjectFrameData GetCarDetails(int decimals) const;
    std::array<WheelFrameData, 4> GetWheelDetails(int decimals);
    bool HasMoved();

    static float Trunc(float value, int decimals);
    static engine::Vec3 Trunc(engine::Vec3 value, int decimals);
    static engine::Quat Trunc(engine::Quat value, int decimals);
};
