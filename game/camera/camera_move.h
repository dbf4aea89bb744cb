#pragma once
// CameraMove: the touch-driven orbit and pan camera. On the event camera it
// runs only while the rig gives it a target (photo mode); on the workshop
// camera it also glides to framing spots. In rotate mode one finger (or the
// mouse) orbits the target and two fingers pinch the distance; in pan mode
// one finger slides camera and target together while the game is paused.
// The camera never moves through the car it looks at.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/math/vec.h"

namespace engine {
class Transform;
}

class CameraMove final : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> target;
    int ManualMoveFlag = 0;            // 1: glide to ManualPostion
    engine::Vec3 ManualPostion;
    float distance = 10;
    int cameraSpeed = 5;
    float xSpeed = 175;
    float ySpeed = 75;
    float pinchSpeed = 0;
    float lastDist = 0, curDist = 0;
    int yMinLimit = 10, yMaxLimit = 80;
    float minDistance = 0.5f, maxDistance = 1.5f;
    float x = 0, y = 0;                // orbit yaw and pitch, degrees
    float px = 0, py = 0;
    engine::Touch touch;
    std::string MoveMode = "Rotate";

    void Start() override;
    void LateUpdate() override;

    bool IsPointerOverUIObject() const;
    static float ClampAngle(float angle, float min, float max);

private:
    void Rotate(float dt);
    void Pan();
    // True when a ray from the camera to `to`, `length` long, meets the car the
    // target belongs to.
    bool CarInTheWay(engine::Vec3 from, engine::Vec3 to, float length) const;

    engine::Vec2 lastMouse_;
    bool mouseSeen_ = false;
};
