/*
 * Moves the camera after the frame's updates, orbiting or panning as MoveMode says. Rotate turns
 * input into yaw, pitch and distance, derives the wanted place from them and eases towards it,
 * unless ManualMoveFlag asks for a glide. Pan shifts camera and target by the same vector. Both
 * test the way with CarInTheWay and give up the frame's move if it is blocked. LateUpdate records
 * the mouse position last, since both modes need the previous frame's value for their deltas.
 */
#include "game/camera/camera_move.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/math/quat.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui_system.h"
#include "game/camera/camera_effects.h"
#include "game/camera/camera_math.h"
#include "game/car/driving/vehicle_controller.h"

namespace {

constexpr float kWheelPerNotch = 0.1f;

// With several fingers down, the last touch is the one tested against the UI.
engine::Vec2 PointerPosition(const engine::Input& input) {
    return input.touchCount() > 0 ? input.touches().back().position : input.mousePosition();
}

// Null when that finger is absent or did not move this frame. The pointer refers into the input's
// own list, so it is for use within the frame.
const engine::Touch* MovedTouch(const engine::Input& input, int index) {
    if (input.touchCount() <= index) return nullptr;
    const engine::Touch& t = input.touches()[static_cast<std::size_t>(index)];
    return t.phase == engine::TouchPhase::Moved ? &t : nullptr;
}

}  // namespace

void CameraMove::Start() {
    const engine::Vec3 angles = transform().eulerAngles();
    // The orbit starts from the rotation the camera already has. The names cross over: x holds the
    // yaw, which is the turn about the y axis.
    x = angles.y;
    y = angles.x;
    camera::ApplyEventImageEffects(gameObject(), engine::SceneManager::GetActiveScene().name());
}

float CameraMove::ClampAngle(float angle, float min, float max) { return camera::ClampAngle(angle, min, max); }

bool CameraMove::IsPointerOverUIObject() const {
    const engine::UiSystem* ui = engine::UiSystem::Find();
    return ui && ui->IsPointerOverUI(PointerPosition(engine::Input::Current()));
}

bool CameraMove::CarInTheWay(engine::Vec3 from, engine::Vec3 to, float length) const {
    engine::Transform* aim = target.Get();
    if (!aim) return false;
    // The car is the driving model's object; a target outside any car counts
    // its own hierarchy as the thing to keep out of.
    const VehicleController* car = aim->GetComponentInParent<VehicleController>();
    const engine::Transform& root = car ? car->transform() : aim->root();
    const engine::Vec3 direction = to - from;
    // Too short a move has no usable direction to normalize, and counts as free.
    if (direction.sqrMagnitude() < 1e-10f) return false;
    // All hits are examined, because something else may lie in front of the car.
    for (const engine::RayHit& hit : engine::Physics::RaycastAll(engine::Ray(from, direction.normalized()), length))
        if (const engine::Transform* t = hit.transform(); t && t->IsChildOf(root)) return true;
    return false;
}

void CameraMove::LateUpdate() {
    const float dt = engine::Time::deltaTime();
    if (MoveMode == "Rotate") Rotate(dt);
    else if (MoveMode == "Pan") Pan();
    const engine::Input& input = engine::Input::Current();
    // Must follow the mode's work, or the mouse delta would be zero. It runs in every mode, so
    // changing MoveMode causes no jump; mouseSeen_ covers the first frame, which has no earlier
    // position.
    lastMouse_ = input.mousePosition();
    mouseSeen_ = true;
}

void CameraMove::Rotate(float dt) {
    engine::Transform* aim = target.Get();
    const engine::Input& input = engine::Input::Current();
    if (aim && ManualMoveFlag == 0 && !IsPointerOverUIObject()) {
        // A wheel notch changes the radius by a tenth of itself.
        const float wheel = input.mouseScrollDelta().y * kWheelPerNotch;
        // At distance 1, one notch up gives 1.1 before the limits apply. This clamp also catches
        // the pinch step of the frame before.
        distance = engine::Mathf::Clamp(distance + wheel * distance, minDistance, maxDistance);
        if (const engine::Touch* t = input.touchCount() == 1 ? MovedTouch(input, 0) : nullptr) {
            touch = *t;
            // At xSpeed 175 a delta of 10 turns the orbit by 35 degrees.
            x += t->deltaPosition.x * xSpeed * 0.02f;
            y -= t->deltaPosition.y * ySpeed * 0.02f;
        }
        if (input.touchCount() >= 2 && (MovedTouch(input, 0) || MovedTouch(input, 1))) {
            const engine::Touch& a = input.touches()[0];
            const engine::Touch& b = input.touches()[1];
            curDist = (a.position - b.position).magnitude();
            const float d = (a.deltaPosition - b.deltaPosition).magnitude() * pinchSpeed / 10;
            // The size of d says nothing of direction, so the finger gap is compared with the last
            // one: spreading brings the camera closer. At the default pinchSpeed of 0 pinching has
            // no effect.
            distance += curDist > lastDist ? -d : d;
            lastDist = curDist;
        }
        // Requiring no touches keeps one gesture from counting as both finger and mouse.
        if (input.touchCount() == 0 && input.GetMouseButton(0) && mouseSeen_) {
            const engine::Vec2 delta = input.mousePosition() - lastMouse_;
            x += delta.x * xSpeed * 0.02f;
            y -= delta.y * ySpeed * 0.02f;
        }
        y = ClampAngle(y, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
        const engine::Quat orbit = engine::Quat::Euler(y, x, 0);
        // At yaw 0, pitch 30 and distance 1 the place is 0.5 above and about 0.87 behind the
        // target.
        const engine::Vec3 wanted = aim->position() + orbit * engine::Vec3{0, 0, -distance};
        const engine::Vec3 at = transform().position();
        // The ray reaches past the coming step to keep a margin: a gap of 1 is tested over 1.8. On
        // a hit the camera stays, but yaw, pitch and distance keep their new values, so further
        // dragging can find a free way.
        if (CarInTheWay(at, wanted, 0.3f * (wanted - at).magnitude() + 1.5f)) return;
        // While the game is paused dt is no measure of movement, so cameraSpeed itself is the
        // share; at 1 or more the camera goes to its place at once.
        const float t = engine::Time::timeScale() == 0 ? engine::Mathf::Clamp01(static_cast<float>(cameraSpeed))
                                                       : engine::Mathf::Clamp01(cameraSpeed * dt);
        transform().SetPosition(at + (wanted - at) * t);
        transform().SetRotation(orbit);
        // The camera is usually still short of the wanted place, so the orbit rotation alone would
        // not point exactly at the target.
        transform().LookAt(aim->position());
    } else if (ManualMoveFlag == 1) {
        const engine::Vec3 at = transform().position();
        transform().SetPosition(at + (ManualPostion - at) * engine::Mathf::Clamp01(2.0f * cameraSpeed * dt));
        if (aim) transform().LookAt(aim->position());
        const bool pressed = input.touchCount() == 1 || input.GetMouseButton(0);
        // A press outside the UI ends the glide. Yaw and pitch were not touched by it, so orbiting
        // resumes from the angles held before.
        if (pressed && !IsPointerOverUIObject()) ManualMoveFlag = 0;
    }
}

void CameraMove::Pan() {
    engine::Transform* aim = target.Get();
    if (!aim) return;
    const engine::Input& input = engine::Input::Current();
    // Cleared each frame so that the slide stops when the pointer does.
    px = py = 0;
    if (const engine::Touch* t = input.touchCount() == 1 ? MovedTouch(input, 0) : nullptr) {
        touch = *t;
        px = t->deltaPosition.x * xSpeed * 0.01f;
        py = -t->deltaPosition.y * ySpeed * 0.01f;
    }
    if (input.touchCount() == 0 && input.GetMouseButton(0) && mouseSeen_) {
        const engine::Vec2 delta = input.mousePosition() - lastMouse_;
        px += delta.x * xSpeed * 0.02f;
        py -= delta.y * ySpeed * 0.02f;
    }
    // The picture follows the finger: a touch delta of 2 to the right at xSpeed 175 gives px =
    // 3.5, and at cameraSpeed 5 a shift of 17.5 to the left.
    const engine::Vec3 shift = -transform().right() * (static_cast<float>(cameraSpeed) * px) +
                               transform().up() * (static_cast<float>(cameraSpeed) * py);
    const engine::Vec3 cameraTo = transform().position() + shift;
    const engine::Vec3 targetTo = aim->position() + shift;
    bool blocked = CarInTheWay(transform().position(), cameraTo, shift.magnitude() + 2);
    if (const engine::Transform* parent = aim->parent()) {
        const engine::Vec3 home = parent->position();
        // The target may go at most 1 below its parent and 10 away from it; without a parent there
        // is no such limit.
        if (targetTo.y < home.y - 1 || (targetTo - home).magnitude() > 10) blocked = true;
    }
    if (blocked) return;
    // While time runs nothing is shifted, and the camera only keeps facing the target.
    if (engine::Time::timeScale() == 0) {
        transform().SetPosition(cameraTo);
        aim->SetPosition(targetTo);
    }
    transform().LookAt(aim->position());
}

ENGINE_REGISTER_COMPONENT(CameraMove) {
    // The touch and the remembered mouse position are left out; they are refilled from input.
    type.Field<&CameraMove::target>("target")
        .Field<&CameraMove::ManualMoveFlag>("ManualMoveFlag")
        .Field<&CameraMove::ManualPostion>("ManualPostion")
        .Field<&CameraMove::distance>("distance")
        .Field<&CameraMove::cameraSpeed>("cameraSpeed")
        .Field<&CameraMove::xSpeed>("xSpeed")
        .Field<&CameraMove::ySpeed>("ySpeed")
        .Field<&CameraMove::pinchSpeed>("pinchSpeed")
        .Field<&CameraMove::lastDist>("lastDist")
        .Field<&CameraMove::curDist>("curDist")
        .Field<&CameraMove::yMinLimit>("yMinLimit")
        .Field<&CameraMove::yMaxLimit>("yMaxLimit")
        .Field<&CameraMove::minDistance>("minDistance")
        .Field<&CameraMove::maxDistance>("maxDistance")
        .Field<&CameraMove::x>("x")
        .Field<&CameraMove::y>("y")
        .Field<&CameraMove::px>("px")
        .Field<&CameraMove::py>("py")
        .Field<&CameraMove::MoveMode>("MoveMode");
}
