/*
 * Moves one camera by whichever mode the current entry names. Awake copies the authored entries
 * and loads the first; each LateUpdate then calls RunMode, which places the camera itself or hands
 * the work to the rail, orbit or drone component. SwitchCamera steps to the next usable entry, and
 * photo mode is entered and left through it as well. The modes read the fields that Load copies
 * out of an entry, so changing currentCamera has no effect until SwitchCamera runs.
 */
#include "game/camera/camera_follow.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/quat.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "game/camera/camera_drone2.h"
#include "game/camera/camera_math.h"
#include "game/camera/camera_move.h"
#include "game/camera/rail_move.h"
#include "game/car/driving/vehicle_controller.h"

namespace {

constexpr float kFollowExtraDistance = 2;   // metres behind the car on top of the entry's distance
constexpr float kWallMargin = 0.3f;         // the near plane stays on the car's side of a wall
constexpr float kDriverTurnRate = 5;        // per second

bool FreeDriveScene() {
    const std::string name = engine::SceneManager::GetActiveScene().name();
    return name.find("Practice Arena") != std::string::npos || name.find("Freeroam") != std::string::npos;
}

}  // namespace

void CameraFollow::Awake() {
    // Empty references are dropped, so currentCamera counts the copied records and may differ from
    // a position in the authored list.
    for (const Ref<CameraEntry>& entry : cameraEntries)
        if (const CameraEntry* e = entry.Get()) cameraPositions.push_back(e->Record());
    currentCamera = 0;
    // The first entry is loaded without asking whether it is usable; RunMode moves on from an
    // unused one, or from a driver or drone view that lacks its marker or component.
    if (!cameraPositions.empty()) Load(cameraPositions[0]);
    if (engine::Transform* camera = cameraTrans.Get()) {
        PMCam = camera->GetComponent<CameraMove>();
        railObject = camera->GetComponent<RailMove>();
        cam = camera->GetComponent<engine::Camera>();
    }
    drone2 = GetComponent<CameraDrone2>();
    // Read once here, so a changed steering setting counts from the next Awake.
    tiltflag = engine::Prefs::Current().GetString("SteeringType", "Buttons") == "Tilt";
}

void CameraFollow::Update() {
    // In photo mode the photo panel owns the view; C would leave the orbit
    // with the panel still open.
    if (engine::Input::Current().GetKeyDown(engine::Key::C) && !PhotoModeFlag) SwitchCamera();
    // Repeated each frame until a controller turns up, for a target that was set before it had
    // one.
    if (cameraTarget && !vehicleController) {
        vehicleController = cameraTarget->GetComponentInParent<VehicleController>();
        SmoothCar();
    }
}

// Physics steps (50 a second) and frames don't line up: drawn at its stepped
// pose the car, and the camera glued to it, would stand still in one frame
// and jump in the next. The followed car is drawn between its steps instead.
void CameraFollow::SmoothCar() {
    const VehicleController* car = vehicleController.Get();
    if (engine::Rigidbody* body = car ? car->carRigidbody.Get() : nullptr) body->interpolate = true;
}

void CameraFollow::LateUpdate() { RunMode(engine::Time::deltaTime()); }

void CameraFollow::SetCar(engine::Transform* target, engine::Transform* driverMarker) {
    // Either pointer may be null: without a target RunMode does nothing, and without a marker the
    // driver entries stop being usable.
    cameraTarget = target;
    cameraDriver = driverMarker;
    vehicleController = target ? target->GetComponentInParent<VehicleController>() : nullptr;
    SmoothCar();
}

void CameraFollow::Load(const CameraPositions& entry) {
    cameraPosition = entry.cameraPosition;
    cameraOffset = entry.cameraOffset;
    targetOffset = entry.targetOffset;
    cameraFOV = entry.cameraFOV;
    cameraType = entry.cameraType;
}

// Whether switching may stop on this entry. Modes without a case of their own need only be active.
bool CameraFollow::Usable(const CameraPositions& entry) const {
    if (!entry.Active) return false;
    switch (entry.cameraType) {
        case CameraTypes::notused: return false;
        // Outside photo mode the orbit has no target and the view would freeze
        // while the car drives off, so cycling passes it by.
        case CameraTypes::photomode: return PhotoModeFlag;
        case CameraTypes::driver: return static_cast<bool>(cameraDriver);
        case CameraTypes::drone2: return static_cast<bool>(drone2);
        default: return true;
    }
}

// Lets RunMode leave a dead entry only when there is somewhere to go; otherwise it would run
// through the whole list again every frame.
bool CameraFollow::AnyUsable() const {
    for (const CameraPositions& entry : cameraPositions)
        if (Usable(entry)) return true;
    return false;
}

// The top of the hierarchy that counts as the car when Follow sorts its ray hits. Null when there
// is neither a car nor a target.
engine::Transform* CameraFollow::CarRoot() const {
    if (VehicleController* car = vehicleController.Get()) return &car->transform();
    return cameraTarget ? &cameraTarget->root() : nullptr;
}

void CameraFollow::SwitchCamera() {
    const int count = static_cast<int>(cameraPositions.size());
    // Every entry is tried at most once: a list with nothing usable in it stops
    // on the last one tried instead of switching without end.
    for (int tried = 0; tried < std::max(count, 1); ++tried) {
        // Orbit and rail are let go before each step, even when the list is empty; RunMode takes
        // them up again if the new entry is theirs.
        if (CameraMove* orbit = PMCam.Get()) orbit->target = nullptr;
        // The result indexes the list unchecked below, so it has to lie between 0 and count - 1.
        currentCamera = camera::NextIndex(currentCamera, count);
        if (RailMove* rail = railObject.Get()) rail->enabled = false;
        if (count == 0) return;
        const CameraPositions& entry = cameraPositions[static_cast<std::size_t>(currentCamera)];
        if (entry.cameraType == CameraTypes::rail && FreeDriveScene() && railObject && cameraTarget)
            railObject->MoveToCar(cameraTarget->position());
        // The drone gets its references at each switch, whatever the entry. Place has to follow
        // UpdateView, which selects the path it uses, and runs only for a drone entry because it
        // moves the camera.
        if (CameraDrone2* drone = drone2.Get()) {
            drone->home = this;
            drone->mainCamera = cameraTrans;
            drone->cameraTarget = cameraTarget;
            drone->cam = cam;
            drone->UpdateView();
            if (entry.cameraType == CameraTypes::drone2) drone->Place();
        }
        // Loaded before the usability test, which is how the last entry tried stays in force when
        // none passes.
        Load(entry);
        if (engine::Camera* c = cam.Get()) c->fieldOfView = cameraFOV;
        if (Usable(entry)) return;
    }
}

void CameraFollow::StartPhotoMode() {
    // Kept in world space, so that StopPhotoMode can undo any shift of the target made in between.
    if (cameraTarget) cameraTargetOriginal = cameraTarget->position();
}

void CameraFollow::StopPhotoMode() {
    if (cameraTarget) cameraTarget->SetPosition(cameraTargetOriginal);
}

int CameraFollow::EnterPhotoMode() {
    const int remembered = currentCamera;
    // Has to be set before the switch, since Usable turns photo entries down without it.
    PhotoModeFlag = true;
    // SwitchCamera always steps first, so the index is put one short: for a last photo entry at 5
    // it becomes 4, and the step lands on 5. With no photo entry the switch simply goes on from
    // the current one.
    if (std::optional<int> before = camera::IndexBeforeLastPhotoEntry(cameraPositions)) currentCamera = *before;
    SwitchCamera();
    StartPhotoMode();
    return remembered;
}

void CameraFollow::LeavePhotoMode(int remembered) {
    // One short for the same reason: a remembered 2 becomes 1, and the switch steps back to 2.
    currentCamera = remembered - 1;
    // The target returns to its place before the switch, because placing the drone or the rail
    // reads its position.
    StopPhotoMode();
    SwitchCamera();
    PhotoModeFlag = false;
    SetPhotoMoveMode("Rotate");
}

void CameraFollow::SetPhotoMoveMode(const std::string& mode) {
    if (CameraMove* orbit = PMCam.Get()) orbit->MoveMode = mode;
}

void CameraFollow::RunMode(float dt) {
    engine::Transform* target = cameraTarget.Get();
    engine::Transform* camera = cameraTrans.Get();
    // Follow and Driver dereference these without a check of their own, so they rely on this one.
    if (!target || !camera) return;
    VehicleController* car = vehicleController.Get();
    auto showDriver = [car](bool on) {
        if (car) car->ToggleDriver(on);
    };
    switch (cameraType) {
        case CameraTypes::follow:
            showDriver(true);
            // Undoes the shorter near plane that Driver sets.
            if (engine::Camera* c = cam.Get()) c->nearClipPlane = 0.3f;
            Follow(dt);
            // After Follow, whose LookAt sets the whole rotation and would wipe out the roll.
            Tilt(dt);
            break;
        case CameraTypes::positioned: {
            showDriver(true);
            // targetOffset is the camera's spot in the car's axes, and cameraOffset the direction
            // it looks from there: (0, 0, 1) is straight ahead.
            const engine::Vec3 at = target->position() + target->right() * targetOffset.x +
                                    target->up() * targetOffset.y + target->forward() * targetOffset.z;
            camera->SetPosition(at);
            camera->LookAt(at + target->right() * cameraOffset.x + target->up() * cameraOffset.y +
                           target->forward() * cameraOffset.z);
            break;
        }
        case CameraTypes::look:
            camera->SetPosition(cameraPosition);
            camera->LookAt(target->position());
            break;
        case CameraTypes::locked:
            camera->SetPosition(cameraPosition);
            // Here cameraOffset is a fixed point in the world to aim at, not an offset.
            camera->LookAt(cameraOffset);
            break;
        case CameraTypes::rail:
            showDriver(true);
            if (RailMove* rail = railObject.Get()) {
                rail->LookAt = target;
                rail->enabled = true;
            }
            break;
        case CameraTypes::notused:
            // The new entry's mode first runs on the next frame, as this call has already chosen
            // its case.
            if (AnyUsable()) SwitchCamera();
            break;
        case CameraTypes::photomode:
            if (PhotoModeFlag) {
                showDriver(true);
                if (CameraMove* orbit = PMCam.Get()) orbit->target = target;
            }
            break;
        case CameraTypes::carspecific:
            showDriver(true);
            // The camera sits on the target point itself, and cameraOffset gives only the line of
            // sight.
            camera->SetPosition(target->position());
            camera->LookAt(target->position() + target->right() * cameraOffset.x + target->up() * cameraOffset.y +
                           target->forward() * cameraOffset.z);
            Tilt(dt);
            break;
        case CameraTypes::driver:
            // Happens when SetCar brings a car without a marker while the driver's view is
            // current.
            if (!cameraDriver) {
                if (AnyUsable()) SwitchCamera();
                break;
            }
            Driver(dt);
            break;
        case CameraTypes::drone2:
            if (!drone2) {
                if (AnyUsable()) SwitchCamera();
                break;
            }
            showDriver(true);
            drone2->ManualUpdate();
            break;
    }
}

void CameraFollow::Follow(float dt) {
    engine::Transform& camera = *cameraTrans;
    const engine::Transform& target = *cameraTarget;
    const float t = camera::FollowBlend(dt);
    const engine::Vec3 at = camera.position();
    const engine::Vec3 aim = target.position();
    const float yaw = camera::TurnTowards(camera.rotation().eulerY(), target.rotation().eulerY(), t);
    // Closes the share t of the height gap. From 10, with the car at 0, an offset of 2 and t at
    // 0.25, the camera drops to 8.
    const float height = at.y + (aim.y + cameraOffset.y - at.y) * t;
    const engine::Vec3 back = engine::Quat::Euler(0, yaw, 0) * engine::Vec3::forward;
    // Only the heading is eased; the level distance is exact. A cameraOffset.z of 4 keeps the
    // camera 6 behind the car. Despite its name, back points forward along the eased heading,
    // hence the minus.
    const engine::Vec3 level = aim - back * (cameraOffset.z + kFollowExtraDistance);
    engine::Vec3 wanted{level.x, height, level.z};

    // Scenery between the car and the wanted spot pulls the camera in to the
    // nearest solid hit; the car's own colliders and triggers don't count.
    const engine::Vec3 ray = wanted - aim;
    const float length = ray.magnitude();
    // Too short a ray has no direction, and dividing by its length would fail.
    if (length > 1e-5f) {
        const engine::Vec3 direction = ray / length;
        const engine::Transform* root = CarRoot();
        // The car's body is left out of the cast itself: its hits would be passed over below anyway.
        const VehicleController* car = vehicleController.Get();
        const engine::Rigidbody* body = car && root ? car->carRigidbody.Get() : nullptr;
        // A body outside the car's root is not left out of the cast, because the loop below would
        // count its hits as scenery.
        if (body && !body->transform().IsChildOf(*root)) body = nullptr;
        engine::Physics::RaycastAll(engine::Ray(aim, direction), length, rayHits_, body);
        // Stops at the first hit that isn't the car, so the hits must come nearest first.
        for (const engine::RayHit& hit : rayHits_) {
            const engine::Transform* struck = hit.transform();
            if (!struck || (root && struck->IsChildOf(*root))) continue;
            // Steps back from the wall, but never past the ray's start: a hit at 0.2 is pulled
            // back 0.2, not 0.3. The height is left as eased above.
            const engine::Vec3 inside = hit.point - direction * std::min(kWallMargin, hit.distance);
            wanted.x = inside.x;
            wanted.z = inside.z;
            break;
        }
    }
    camera.SetPosition(wanted);
    // Added along world axes, unlike in the positioned mode, so it doesn't turn with the car.
    camera.LookAt(aim + targetOffset);
}

void CameraFollow::Driver(float dt) {
    engine::Transform& camera = *cameraTrans;
    const engine::Transform& marker = *cameraDriver;
    VehicleController* car = vehicleController.Get();
    if (car) car->ToggleDriver(false);
    // Cabin parts closer than the near plane would be cut away, so it moves in for this view.
    if (engine::Camera* c = cam.Get()) c->nearClipPlane = 0.1f;
    camera.SetPosition(marker.position());
    // Without a car the camera still sits at the marker but keeps its rotation.
    if (!car) return;
    const engine::Rigidbody* body = car->carRigidbody.Get();
    const engine::Vec3 velocity = body ? body->velocity() : engine::Vec3{};
    // The camera is already at the marker, so this comes to the marker's forward plus a hundredth
    // of the velocity. Sliding sideways at 30 adds 0.3, turning the view about 17 degrees into the
    // slide.
    const engine::Vec3 look = marker.position() + marker.forward() + velocity / 100 - camera.position();
    // Reversing at 100 would cancel the forward part and leave no direction.
    if (look.sqrMagnitude() < 1e-10f) return;
    const engine::Quat wanted = engine::Quat::LookRotation(look, marker.up());
    // At 0.02 s a frame this covers a tenth of the remaining turn, so the view lags behind the
    // car.
    camera.SetRotation(engine::Quat::Slerp(camera.rotation(), wanted, kDriverTurnRate * dt));
}

void CameraFollow::Tilt(float dt) {
    if (!tiltflag) return;
    camera::TiltRoll(*cameraTrans, hortilt, hortiltVel, engine::Input::Current().acceleration().x, dt);
}

ENGINE_REGISTER_COMPONENT(CameraFollow) {
    using F = CameraFollow;
    // The authored references go by the name "cameraPositions", while the records of that name in
    // the class are built in Awake and not registered.
    type.Field<&F::thisTrans>("thisTrans")
        .Field<&F::currentCamera>("currentCamera")
        .Field<&F::cameraTrans>("cameraTrans")
        .Field<&F::cameraPosition>("cameraPosition")
        .Field<&F::cameraTarget>("cameraTarget")
        .Field<&F::cameraDriver>("cameraDriver")
        .Field<&F::cameraTargetOriginal>("cameraTargetOriginal")
        .Field<&F::cameraOffset>("cameraOffset")
        .Field<&F::targetOffset>("targetOffset")
        .Field<&F::cameraFOV>("cameraFOV")
        .Field<&F::cameraType>("cameraType")
        .Field<&F::positionDamping>("positionDamping")
        .Field<&F::rotationDamping>("rotationDamping")
        .Field<&F::cameraEntries>("cameraPositions")
        .Field<&F::startFollow>("startFollow")
        .Field<&F::railObject>("railObject")
        .Field<&F::PMCam>("PMCam")
        .Field<&F::cam>("cam")
        .Field<&F::drone2>("drone2")
        .Field<&F::PhotoModeFlag>("PhotoModeFlag")
        .Field<&F::hortilt>("hortilt")
        .Field<&F::hortiltVel>("hortiltVel")
        .Field<&F::tiltflag>("tiltflag")
        .Field<&F::vehicleController>("vehicleController")
        .Method<&F::SwitchCamera>("SwitchCamera")
        .Method<&F::StartPhotoMode>("StartPhotoMode")
        .Method<&F::StopPhotoMode>("StopPhotoMode");
}
