/*
 * Keeps a camera on a polyline near a moving target and turned towards it. Rail stores its
 * children's world positions in Awake; on each frame RailMove::Step asks it for the point for the
 * target, eases or jumps the camera there, sets the field of view, then turns the camera.
 * lastPosition, velocity and shakeDuration carry over between frames, and Awake has to run first
 * to take the resting field of view.
 */
#include "game/camera/rail_move.h"

#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/camera.h"
#include "game/camera/camera_math.h"

namespace {
constexpr float kRailSmoothSeconds = 2;
}

void Rail::Awake() {
    // Cleared so that a repeated Awake does not double the nodes. Children that move later do not
    // change the rail.
    nodes.clear();
    for (engine::Transform* child : transform().children()) nodes.push_back(child->position());
    nodeCount = static_cast<int>(nodes.size());
}

engine::Vec3 Rail::ProjectPositionOnRail(engine::Vec3 position) const { return camera::ProjectOnRail(nodes, position); }

void RailMove::Awake() {
    ThisTransform = &transform();
    lastPosition = transform().position();
    cam = GetComponent<engine::Camera>();
    tiltflag = engine::Prefs::Current().GetString("SteeringType", "Buttons") == "Tilt";
    if (cam) startfov = cam->fieldOfView;
}

void RailMove::Step() {
    engine::Transform* target = LookAt.Get();
    if (!target || !enabled) return;
    const float dt = engine::Time::deltaTime();
    const engine::Vec3 aim = target->position();
    // Without a rail of its own the camera holds its spot and only turns.
    const engine::Vec3 onRail = rail ? rail->ProjectPositionOnRail(aim) : transform().position();
    if (smoothMove) {
        // Damping starts from lastPosition, not from the transform, so a move made elsewhere is
        // overwritten on the next frame.
        lastPosition = engine::Vec3::SmoothDamp(lastPosition, onRail, velocity, kRailSmoothSeconds,
                                                engine::Mathf::Infinity, dt);
        transform().SetPosition(lastPosition);
    } else {
        transform().SetPosition(onRail);
    }
    if (engine::Camera* c = cam.Get()) {
        if (shakeDuration > 0) {
            // Offset from startfov and not from the current value, so shaking frames cannot add
            // up: 60 with a draw of -3 shows 57 for that frame.
            c->fieldOfView = startfov + static_cast<float>(engine::Random::Current().Range(-5, 0));
            shakeDuration -= dt;
        } else {
            shakeDuration = 0;
            c->fieldOfView = startfov;
        }
    }
    // Aimed after the move, so the direction fits the new spot, and before the roll, which LookAt
    // would otherwise overwrite.
    transform().LookAt(aim);
    if (tiltflag) camera::TiltRoll(transform(), hortilt, hortiltVel, engine::Input::Current().acceleration().x, dt);
}

void RailMove::MoveToCar(engine::Vec3 position) {
    const engine::Vec3 at = LookAt ? LookAt->position() : position;
    transform().SetPosition(at);
    // Without this, smoothing would pull the camera back towards its old spot.
    lastPosition = at;
}

ENGINE_REGISTER_COMPONENT(Rail) {
    type.Field<&Rail::nodes>("nodes").Field<&Rail::nodeCount>("nodeCount");
}

ENGINE_REGISTER_COMPONENT(RailMove) {
    type.Field<&RailMove::rail>("rail")
        .Field<&RailMove::LookAt>("LookAt")
        .Field<&RailMove::enabled>("enabled")
        .Field<&RailMove::smoothMove>("smoothMove")
        .Field<&RailMove::moveSpeed>("moveSpeed")
        .Field<&RailMove::ThisTransform>("ThisTransform")
        .Field<&RailMove::lastPosition>("lastPosition")
        .Field<&RailMove::velocity>("velocity")
        .Field<&RailMove::cam>("cam")
        .Field<&RailMove::hortilt>("hortilt")
        .Field<&RailMove::hortiltVel>("hortiltVel")
        .Field<&RailMove::shakeDuration>("shakeDuration")
        .Field<&RailMove::tiltflag>("tiltflag")
        .Field<&RailMove::startfov>("startfov");
}
