#pragma once
// Three small cameras: CameraStreetCruise keeps a fixed world offset from the
// car and looks down at it; CameraTilt turns with the device's tilt;
// CameraRotation spins its object slowly about the vertical axis.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class CameraStreetCruise final : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> cameraTarget;
    engine::Vec3 Adjustment{15, 25, 15};
    engine::Ref<engine::Transform> flow_target;   // not read

    void Start() override;
    void LateUpdate() override;
};

class CameraTilt final : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> Camera;           // not read
    float X = 0, Y = 0, Z = 0;                    // wanted Euler angles, degrees

    void Update() override;
};

class CameraRotation final : public engine::Behaviour {
public:
    void Update() override;
};
