/*
 * Drives three independent cameras, each from its own per-frame callback. The street camera copies
 * its target's position plus a fixed offset, the tilt camera eases towards angles read from the
 * accelerometer, and the last one turns at a constant rate. They share no state, and the two that
 * turn over time scale by the frame time.
 */
#include "game/camera/simple_cameras.h"

#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/quat.h"
#include "engine/render/camera.h"
#include "game/camera/camera_effects.h"

namespace {
constexpr float kTiltTurnRate = 5;        // per second
constexpr float kSpinDegreesPerSecond = 30;
}  // namespace

void CameraStreetCruise::Start() { camera::ApplyStreetCruiseImageEffects(gameObject()); }

// After the frame's updates, so that it shows where the car ended up.
void CameraStreetCruise::LateUpdate() {
    engine::Transform* target = cameraTarget.Get();
    if (!target) return;
    transform().SetPosition(target->position() + Adjustment);
    transform().LookAt(target->position());
}

void CameraTilt::Update() {
    const engine::Vec3 a = engine::Input::Current().acceleration();
    X = a.z * -180;
    Y = a.x * -180;
    Z = 0;
    // The clamp keeps a long frame from overshooting: at 60 frames per second t is about 0.083,
    // and from 0.2 seconds upwards it is 1.
    const float t = engine::Mathf::Clamp01(kTiltTurnRate * engine::Time::deltaTime());
    transform().SetRotation(engine::Quat::Lerp(transform().rotation(), engine::Quat::Euler(X, Y, Z), t));
}

void CameraRotation::Update() {
    // Scaled by frame time, 30 degrees per second makes a full turn in 12 seconds at any frame
    // rate.
    transform().SetEulerAngles(transform().eulerAngles() -
                               engine::Vec3::up * (kSpinDegreesPerSecond * engine::Time::deltaTime()));
}

ENGINE_REGISTER_COMPONENT(CameraStreetCruise) {
    type.Field<&CameraStreetCruise::cameraTarget>("cameraTarget")
        .Field<&CameraStreetCruise::Adjustment>("Adjustment")
        .Field<&CameraStreetCruise::flow_target>("flow_target");
}

ENGINE_REGISTER_COMPONENT(CameraTilt) {
    type.Field<&CameraTilt::Camera>("Camera")
        .Field<&CameraTilt::X>("X")
        .Field<&CameraTilt::Y>("Y")
        .Field<&CameraTilt::Z>("Z");
}

ENGINE_REGISTER_COMPONENT(CameraRotation) {}
