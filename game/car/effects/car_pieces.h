#pragma once
// Small pieces on the car template and the free-roam display: the dashboard
// gauges, the driver figure, the car-features button, the anti-roll bar, the
// solid-axle visual and the position markers other components look up.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "game/car/effects/needle_turn.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Rigidbody;
class TextMesh;
class Transform;
class UiAnimator;
class WheelPhysics;
}  // namespace engine

class VehicleController;

// Hitch point of a car; the trailer is placed there.
class TowPoint final : public engine::Behaviour {};
// The front window of a car.
class WindowsFront final : public engine::Behaviour {};
// The driver's eye point, handed to the camera rig for the driver view.
class DriverCamera final : public engine::Behaviour {};

// Gear digit of the dashboard; rewritten only when the gear changes.
class GaugeDigital final : public engine::Behaviour {
public:
    engine::Ref<VehicleController> vehicleController;
    engine::Ref<engine::TextMesh> gearText;
    int currentgear = 0;               // gear last shown

    void Start() override;
    void Update() override;
};

// Rev needle: turns about its local y with the engine speed.
class GaugeNeedle final : public engine::Behaviour {
public:
    int MaxAngle = 0;                  // degrees at full scale
    engine::Ref<VehicleController> vehicleController;
    float rpmratio = 0;

    void Start() override;
    void Update() override;

private:
    NeedleTurn turn_;
};

// Speed needle: turns about its local y with the gauge speed.
class GaugeNeedleSpeed final : public engine::Behaviour {
public:
    static constexpr float kFullScale = 220;
    int MaxAngle = 0;
    engine::Ref<VehicleController> vehicleController;
    float speedratio = 0;

    void Start() override;
    void Update() override;

private:
    NeedleTurn turn_;
};

// The driver figure: waves on the hand-brake key (space) and on left Alt.
class AnimateDriver final : public engine::Behaviour {
public:
    engine::Ref<engine::UiAnimator> anim;

    void Start() override;
    void Update() override;
};

// Gathers the context buttons of the free-roam display into one panel.
class CarFeaturesButton final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> pnlButtons;
    engine::Ref<engine::Button> carFeaturesButton;
    engine::Ref<engine::Image> carFeaturesButtonImage;
    std::vector<engine::Ref<engine::GameObject>> buttons;   // the feature buttons currently offered

    void Start() override;
    void Update() override;
    void TogglePanel();
    void HidePanel();
};

// Pushes the two wheels of an axle towards equal suspension travel.
class AntiRollBar final : public engine::Behaviour {
public:
    engine::Ref<engine::Rigidbody> carRigidbody;
    engine::Ref<engine::WheelPhysics> leftWheel;
    engine::Ref<engine::WheelPhysics> rightWheel;
    float antiRollFactor = 5000;

    void FixedUpdate() override;
};

// A solid axle drawn between two wheels: follows their mean height and tilts with them.
class AxisFull final : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> thisTrans;
    engine::Ref<engine::Transform> wheelL;
    engine::Ref<engine::Transform> wheelR;
    float wheelAngle = 0;              // degrees

    void Start() override;
    void Update() override;
};
