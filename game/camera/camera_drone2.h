#pragma once
// CameraDrone2: the drone view of the event rig. It hovers at a car-relative
// spot taken from one of its authored paths, chosen by how the car moves
// (standing or sliding, sliding right, sliding left, driving on), with a
// random hover jitter and two-stage smoothing of position and aim. The rig sets
// it up at every camera switch and steps it while its entry is current.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace engine {
class Camera;
class Rigidbody;
class Transform;
}  // namespace engine

class CameraFollow;
class VehicleController;

struct DronePath {
    std::string pathTitle;
    engine::Vec3 relativePosition;     // in the car's axes: right, up, forward
    engine::Vec3 relativeRotation;     // degrees, applied after aiming at the car
    float followSpeed = 4;
    float rotateSpeed = 1;
    float velocityMultiplier = 0.2f;   // not read
};

// One authored path of a drone (content has no plain records).
class DronePathEntry final : public engine::Behaviour {
public:
    std::string pathTitle;
    engine::Vec3 relativePosition;
    engine::Vec3 relativeRotation;
    float followSpeed = 4;
    float rotateSpeed = 1;
    float velocityMultiplier = 0.2f;
};

class CameraDrone2 final : public engine::Behaviour {
public:
    engine::Ref<CameraFollow> home;
    engine::Ref<engine::Transform> mainCamera;
    engine::Ref<engine::Transform> cameraTarget;
    engine::Ref<engine::Camera> cam;
    bool isSetup = false;
    engine::Ref<VehicleController> carController;
    engine::Ref<engine::Rigidbody> rb;
    std::vector<engine::Ref<DronePathEntry>> pathEntries;   // authored, copied into paths
    std::vector<DronePath> paths;
    DronePath selectedPath;
    float lerpSpeed = 4;               // not read
    engine::Vec3 targetPos;
    engine::Vec3 lookPoint;
    float lookTransitionSpeed = 2;
    float transitionSpeed = 2;
    int selectedPathId = 0;
    float hoverShiftSize = 2;
    engine::Vec3 localizedVelocity;
    engine::Quat targetRot = engine::Quat::identity;

    void Awake() override;

    // Set-up, run at every switch of the rig.
    void UpdateView();
    // One step of the drone; the rig calls it after the frame's updates.
    void ManualUpdate();
    // Puts the camera at the current path's spot, aimed at the car: a switch
    // into the drone starts there rather than gliding out of the last view
    // (out of the cabin after the driver's view).
    void Place();
    // A path index outside the list is refused and the current path kept.
    void ChangePath(int index);
};
