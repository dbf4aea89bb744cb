#pragma once
// The entries of the event camera rig: one authored record per camera view,
// in switching order. The engine's content has no plain records, so each entry
// is authored as a CameraEntry component and the rig copies the records out.

#include "engine/core/behaviour.h"
#include "engine/math/vec.h"

enum class CameraTypes {
    follow = 0,
    positioned = 1,
    look = 2,
    locked = 3,
    rail = 4,
    notused = 5,
    photomode = 6,
    carspecific = 7,
    driver = 8,
    drone2 = 9,
};

struct CameraPositions {
    engine::Vec3 cameraPosition;   // look, locked: the camera's world position
    engine::Vec3 cameraOffset;     // follow: y height, z distance - 2; positioned, carspecific: look direction; locked: point looked at
    engine::Vec3 targetOffset;     // follow: added to the point looked at; positioned: camera spot in the target's axes
    float cameraFOV = 60;
    CameraTypes cameraType = CameraTypes::follow;
    bool Active = true;
};

// One authored entry of a rig.
class CameraEntry final : public engine::Behaviour {
public:
    engine::Vec3 cameraPosition;
    engine::Vec3 cameraOffset;
    engine::Vec3 targetOffset;
    float cameraFOV = 60;
    CameraTypes cameraType = CameraTypes::follow;
    bool Active = true;

    CameraPositions Record() const {
        return {cameraPosition, cameraOffset, targetOffset, cameraFOV, cameraType, Active};
    }
};
