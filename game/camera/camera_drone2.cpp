/*
 * Hovers a camera around a car by easing an offset and an aim towards the selected path's values.
 * Awake copies the authored entries into plain records, UpdateView finds the car and settles the
 * selection, and Place can then snap the camera there. ManualUpdate does the easing and ends by
 * choosing the path for the next step. targetPos and targetRot carry the smoothing from one step
 * to the next, so Place writes both to give it a starting point.
 */
#include "game/camera/camera_drone2.h"

#include <algorithm>

#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "engine/random/random.h"
#include "engine/render/camera.h"
#include "game/camera/camera_follow.h"
#include "game/camera/camera_math.h"
#include "game/car/driving/vehicle_controller.h"

namespace {
// Share of the remaining gap to close in one step: rate 4 at 0.02 s gives 0.08. The clamp makes a
// long frame land on the goal rather than overshoot: 4 at 0.5 s would be 2, and becomes 1.
float Rate(float rate, float dt) { return engine::Mathf::Clamp01(rate * dt); }
}  // namespace

void CameraDrone2::Awake() {
    for (const engine::Ref<DronePathEntry>& entry : pathEntries)
        if (const DronePathEntry* e = entry.Get())
            paths.push_back({e->pathTitle, e->relativePosition, e->relativeRotation, e->followSpeed, e->rotateSpeed,
                             e->velocityMultiplier});
}

void CameraDrone2::UpdateView() {
    isSetup = true;
    // The car is the one the rig follows: the mode controllers hand the rig
    // their car, and the drone reads it from there.
    if (!carController) {
        if (CameraFollow* rig = home.Get()) carController = rig->vehicleController;
        if (!carController && cameraTarget) carController = cameraTarget->GetComponentInParent<VehicleController>();
    }
    if (VehicleController* car = carController.Get()) rb = car->carRigidbody;
    // The clamp below needs at least one path, as its upper bound would otherwise be -1, under the
    // lower one.
    if (paths.empty()) return;
    selectedPathId = std::clamp(selectedPathId, 0, static_cast<int>(paths.size()) - 1);
    selectedPath = paths[static_cast<std::size_t>(selectedPathId)];
}

void CameraDrone2::ChangePath(int index) {
    // With four paths, 0 to 3 are accepted. Index and copied record change together, so they can't
    // disagree.
    if (index < 0 || index >= static_cast<int>(paths.size())) return;
    selectedPathId = index;
    selectedPath = paths[static_cast<std::size_t>(index)];
}

void CameraDrone2::Place() {
    engine::Transform* target = cameraTarget.Get();
    engine::Transform* camera = mainCamera.Get();
    if (!target || !camera || paths.empty()) return;
    const VehicleController* car = carController.Get();
    const engine::Transform& axes = car ? car->transform() : *target;
    const engine::Vec3 p = selectedPath.relativePosition;
    // An offset from the target along world axes, not a place in the world. A relativePosition of
    // (0, 2, -5) puts the camera two units above the car and five behind it, whichever way it
    // faces.
    targetPos = axes.right() * p.x + axes.up() * p.y + axes.forward() * p.z;
    camera->SetPosition(target->position() + targetPos);
    const engine::Vec3 toTarget = target->position() - camera->position();
    // Camera and target practically coincide (under 0.0001 apart), which leaves no direction to
    // look along.
    if (toTarget.sqrMagnitude() < 1e-8f) return;
    targetRot = engine::Quat::LookRotation(toTarget) * engine::Quat::Euler(selectedPath.relativeRotation);
    camera->SetRotation(targetRot);
}

void CameraDrone2::ManualUpdate() {
    engine::Transform* target = cameraTarget.Get();
    engine::Transform* camera = mainCamera.Get();
    if (!target || !camera) return;
    const float dt = engine::Time::deltaTime();
    VehicleController* car = carController.Get();
    const engine::Transform& axes = car ? car->transform() : *target;
    const engine::Rigidbody* body = rb.Get();
    // Velocity in the car's own axes, so that sliding sideways reads the same on any heading.
    // Without a body it counts as standing still.
    localizedVelocity = body ? axes.InverseTransformDirection(body->velocity()) : engine::Vec3{};

    // A reference, not a copy: ChangePath overwrites what it refers to, which is why that call
    // comes last.
    const DronePath& p = selectedPath;
    if (!paths.empty()) {
        engine::Random& random = engine::Random::Current();
        // Drawn afresh each step along world x and z, leaving the height alone.
        const engine::Vec3 jitter{random.Range(-hoverShiftSize, hoverShiftSize), 0,
                                  random.Range(-hoverShiftSize, hoverShiftSize)};
        const engine::Vec3 wanted = axes.right() * p.relativePosition.x + axes.up() * p.relativePosition.y +
                                    axes.forward() * p.relativePosition.z + jitter;
        // First stage: only the offset is eased, which also softens the jitter. At transitionSpeed
        // 2 and 0.02 s, a shift of 2 units moves it by 0.08. The camera then eases towards target
        // plus offset at the path's own speed.
        targetPos += (wanted - targetPos) * Rate(transitionSpeed, dt);
        const engine::Vec3 at = camera->position();
        camera->SetPosition(at + (targetPos + target->position() - at) * Rate(p.followSpeed, dt));
    }
    // With no path the drone holds its spot and keeps the car in view.
    lookPoint = target->position();
    const engine::Vec3 toTarget = lookPoint - camera->position();
    if (toTarget.sqrMagnitude() > 1e-8f) {
        const engine::Quat aim = engine::Quat::LookRotation(toTarget) * engine::Quat::Euler(p.relativeRotation);
        // The aim is smoothed twice too: targetRot follows the wanted aim, and the camera follows
        // targetRot.
        targetRot = engine::Quat::Slerp(targetRot, aim, Rate(lookTransitionSpeed, dt));
        camera->SetRotation(engine::Quat::Slerp(camera->rotation(), targetRot, Rate(p.rotateSpeed, dt)));
    }
    ChangePath(camera::DronePathFor(localizedVelocity));
}

ENGINE_REGISTER_COMPONENT(DronePathEntry) {
    type.Field<&DronePathEntry::pathTitle>("pathTitle")
        .Field<&DronePathEntry::relativePosition>("relativePosition")
        .Field<&DronePathEntry::relativeRotation>("relativeRotation")
        .Field<&DronePathEntry::followSpeed>("followSpeed")
        .Field<&DronePathEntry::rotateSpeed>("rotateSpeed")
        .Field<&DronePathEntry::velocityMultiplier>("velocityMultiplier");
}

ENGINE_REGISTER_COMPONENT(CameraDrone2) {
    // The name "paths" belongs to the authored references; the records Awake builds from them are
    // not registered.
    type.Field<&CameraDrone2::home>("home")
        .Field<&CameraDrone2::mainCamera>("mainCamera")
        .Field<&CameraDrone2::cameraTarget>("cameraTarget")
        .Field<&CameraDrone2::cam>("cam")
        .Field<&CameraDrone2::isSetup>("isSetup")
        .Field<&CameraDrone2::carController>("carController")
        .Field<&CameraDrone2::rb>("rb")
        .Field<&CameraDrone2::pathEntries>("paths")
        .Field<&CameraDrone2::lerpSpeed>("lerpSpeed")
        .Field<&CameraDrone2::targetPos>("targetPos")
        .Field<&CameraDrone2::lookPoint>("lookPoint")
        .Field<&CameraDrone2::lookTransitionSpeed>("lookTransitionSpeed")
        .Field<&CameraDrone2::transitionSpeed>("transitionSpeed")
        .Field<&CameraDrone2::selectedPathId>("selectedPathId")
        .Field<&CameraDrone2::hoverShiftSize>("hoverShiftSize")
        .Field<&CameraDrone2::localizedVelocity>("localizedVelocity")
        .Field<&CameraDrone2::targetRot>("targetRot");
}
