#pragma once
// CameraMainMenu: the camera of a menu built as a 3D town map. It looks down
// on the map at 45 degrees and is dragged across it; tapping a building flies
// it out to an approach point and in to that building's framing spot, where
// the building's panel shows; EnterMap flies it back. The warehouse shows a
// carousel of cars whose choice is kept in the preference "CarIndex".

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {
class Transform;
}

// One building's camera spots (authored as a component: content has no plain records).
class CameraMenuTarget final : public engine::Behaviour {
public:
    engine::Vec3 position;          // framing spot
    engine::Vec3 eulerAngles;       // camera angles there, degrees
    engine::Vec3 outsideDistance;   // from the framing spot to the approach point
};

class CameraMainMenu final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    Ref<engine::Transform> thisTrans;
    Ref<engine::Transform> cameraTrans;     // not read
    engine::Vec3 startPosition;
    float dragSpeed = 2;
    float currentDragSpeed = 0;
    engine::Vec3 dragOrigin;
    int layerMask3D = -1;
    int carIndex = 0;
    std::vector<Ref<engine::Transform>> garageCars, warehouseCars, performanceCars;
    std::string currentTarget = "Map";
    bool reachedMap = false, reachedOutside = false, reachedTarget = false;
    engine::Vec3 mapPosition, outsidePosition, targetPosition;
    engine::Vec3 targetEuler, outsideDistance;
    Ref<CameraMenuTarget> garageTarget, warehouseTarget, performanceTarget, fuelTarget, docksTarget,
        downtownTarget, stadiumTarget, trackTarget, wreckerTarget;
    Ref<engine::Transform> garageGUI, warehouseGUI, performanceGUI, fuelGUI, levelGUI, wreckerGUI;

    void Awake() override;
    void Update() override;

    void ToTarget(std::string name);
    void EnterMap();
    void EnterLevel();
    void LoadScene(std::string name);
    void WarehouseCarLeft();
    void WarehouseCarRight();
    void SetQuality(float level);
    void ShowGUI();
    void HideGUI();
    void ShowCars();
    void HideCars();

    // One frame of drag, tap and flight; Update calls it.
    void Step(float dt);

private:
    void Drag(float dt);
    void Tap();
    // Moves towards `goal` at `speed` and turns towards `angles`; true once there.
    bool Fly(engine::Vec3 goal, float speed, engine::Vec3 angles, float dt);
    void StepCarousel(int step);

    int workshopAskedFrames_ = -1;   // frames since the garage asked for the workshop; -1: not asked
    void ShowOnly(Ref<engine::Transform>& panel);
};
