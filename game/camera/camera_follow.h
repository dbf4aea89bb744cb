#pragma once
// CameraFollow: the camera rig of the event and free-roam scenes. It drives one
// scene camera around the player's car through an authored list of entries,
// each naming a camera mode (chase, car-fixed, looking, locked, rail, drone,
// driver's view, photo orbit); the C key, an on-screen button or the mode
// controllers step through them. The rail, orbit and drone modes are carried
// out by RailMove and CameraMove on the camera's object and CameraDrone2 on
// the rig's own.
//
// The rig runs after every other per-frame update, so the car has moved.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/physics/physics.h"
#include "game/camera/camera_types.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class CameraDrone2;
class CameraMove;
class RailMove;
class VehicleController;

class CameraFollow final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    Ref<engine::Transform> thisTrans;            // not read
    int currentCamera = 0;
    Ref<engine::Transform> cameraTrans;
    engine::Vec3 cameraPosition;
    Ref<engine::Transform> cameraTarget;
    Ref<engine::Transform> cameraDriver;
    engine::Vec3 cameraTargetOriginal;
    engine::Vec3 cameraOffset;
    engine::Vec3 targetOffset;
    float cameraFOV = 60;
    CameraTypes cameraType = CameraTypes::follow;
    float positionDamping = 10, rotationDamping = 10;   // not read
    std::vector<Ref<CameraEntry>> cameraEntries;         // authored; copied into cameraPositions
    std::vector<CameraPositions> cameraPositions;        // the entries, in switching order
    bool startFollow = false;                            // not read
    Ref<RailMove> railObject;
    Ref<CameraMove> PMCam;
    Ref<engine::Camera> cam;
    Ref<CameraDrone2> drone2;
    bool PhotoModeFlag = false;
    float hortilt = 0, hortiltVel = 0;
    bool tiltflag = false;
    Ref<VehicleController> vehicleController;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    void SwitchCamera();
    void StartPhotoMode();
    void StopPhotoMode();

    // The mode controllers' photo-mode hand-over. Enter returns the entry to
    // come back to; Leave takes it.
    int EnterPhotoMode();
    void LeavePhotoMode(int remembered);
    // "Rotate" or "Pan" for the photo camera.
    void SetPhotoMoveMode(const std::string& mode);

    // Gives the rig the car: its camera point and, when it has one, its
    // driver's-eye marker.
    void SetCar(engine::Transform* target, engine::Transform* driverMarker);

    // Runs the current mode once; LateUpdate calls it.
    void RunMode(float dt);

private:
    void SmoothCar();
    void Follow(float dt);
    void Driver(float dt);
    void Tilt(float dt);
    void Load(const CameraPositions& entry);
    bool Usable(const CameraPositions& entry) const;
    bool AnyUsable() const;
    engine::Transform* CarRoot() const;

    std::vector<engine::RayHit> rayHits_;   // the follow ray's, kept from frame to frame
};
