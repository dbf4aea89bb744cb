/*
 * Drives small visual and physical details of a car from its VehicleController, wheels and input.
 * The gauges find the controller among their parents in Start and then poll it each frame, doing
 * nothing while it is absent. The needles pass their angle through NeedleTurn, which drops writes
 * that would change nothing. The features panel keeps its open or closed state in its own scale,
 * and the anti-roll bar works in the fixed step because it applies forces.
 */
#include "game/car/effects/car_pieces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_physics.h"
#include "engine/render/text_mesh.h"
#include "engine/text/number_format.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_animator.h"
#include "game/car/driving/vehicle_controller.h"

ENGINE_REGISTER_COMPONENT(TowPoint) {}
ENGINE_REGISTER_COMPONENT(WindowsFront) {}
ENGINE_REGISTER_COMPONENT(DriverCamera) {}

ENGINE_REGISTER_COMPONENT(GaugeDigital) {
    type.Field<&GaugeDigital::vehicleController>("vehicleController")
        .Field<&GaugeDigital::gearText>("gearText")
        .Field<&GaugeDigital::currentgear>("currentgear");
}

ENGINE_REGISTER_COMPONENT(GaugeNeedle) {
    type.Field<&GaugeNeedle::MaxAngle>("MaxAngle")
        .Field<&GaugeNeedle::vehicleController>("vehicleController")
        .Field<&GaugeNeedle::rpmratio>("rpmratio");
}

ENGINE_REGISTER_COMPONENT(GaugeNeedleSpeed) {
    type.Field<&GaugeNeedleSpeed::MaxAngle>("MaxAngle")
        .Field<&GaugeNeedleSpeed::vehicleController>("vehicleController")
        .Field<&GaugeNeedleSpeed::speedratio>("speedratio");
}

ENGINE_REGISTER_COMPONENT(AnimateDriver) { type.Field<&AnimateDriver::anim>("anim"); }

ENGINE_REGISTER_COMPONENT(CarFeaturesButton) {
    type.Field<&CarFeaturesButton::pnlButtons>("pnlButtons")
        .Field<&CarFeaturesButton::carFeaturesButton>("carFeaturesButton")
        .Field<&CarFeaturesButton::carFeaturesButtonImage>("carFeaturesButtonImage")
        .Field<&CarFeaturesButton::buttons>("buttons")
        .Method<&CarFeaturesButton::TogglePanel>("TogglePanel")
        .Method<&CarFeaturesButton::HidePanel>("HidePanel");
}

ENGINE_REGISTER_COMPONENT(AntiRollBar) {
    type.Field<&AntiRollBar::carRigidbody>("carRigidbody")
        .Field<&AntiRollBar::leftWheel>("leftWheel")
        .Field<&AntiRollBar::rightWheel>("rightWheel")
        .Field<&AntiRollBar::antiRollFactor>("antiRollFactor");
}

ENGINE_REGISTER_COMPONENT(AxisFull) {
    type.Field<&AxisFull::thisTrans>("thisTrans")
        .Field<&AxisFull::wheelL>("wheelL")
        .Field<&AxisFull::wheelR>("wheelR")
        .Field<&AxisFull::wheelAngle>("wheelAngle");
}

namespace {

// NeedleTurn::Apply needs a write whose result depends on nothing but the angle and the rotation
// it finds. This one meets that: it replaces y and puts back the x and z it read.
void TurnAboutY(engine::Transform& needle, float degrees) {
    const engine::Vec3 e = needle.localEulerAngles();
    needle.SetLocalEulerAngles({e.x, degrees, e.z});
}

}  // namespace

void GaugeDigital::Start() {
    vehicleController = GetComponentInParent<VehicleController>();
    // Update compares against this value, so the text is first written when the gear changes after
    // Start.
    if (vehicleController) currentgear = vehicleController->currentGear;
}

void GaugeDigital::Update() {
    const VehicleController* car = vehicleController.Get();
    if (!car || car->currentGear == currentgear) return;
    if (gearText) gearText->text = engine::FormatNumber(static_cast<std::int64_t>(car->currentGear), "#");
    currentgear = car->currentGear;
}

void GaugeNeedle::Start() { vehicleController = GetComponentInParent<VehicleController>(); }

void GaugeNeedle::Update() {
    const VehicleController* car = vehicleController.Get();
    if (!car) return;
    // A car without a rev limit would turn the needle by inf or NaN.
    rpmratio = car->maxRPM > 0 ? car->engineRPM / car->maxRPM : 0.0f;
    // At 3000 of 6000 rpm with a MaxAngle of 180 the ratio is 0.5 and the needle stands at 90
    // degrees.
    turn_.Apply(transform(), rpmratio * static_cast<float>(MaxAngle), TurnAboutY);
}

void GaugeNeedleSpeed::Start() { vehicleController = GetComponentInParent<VehicleController>(); }

void GaugeNeedleSpeed::Update() {
    const VehicleController* car = vehicleController.Get();
    if (!car) return;
    // A wheelSpeed of 110 gives 0.5, half of MaxAngle. The ratio is not clamped, so a speed above
    // kFullScale turns the needle past MaxAngle.
    speedratio = car->wheelSpeed / kFullScale;
    turn_.Apply(transform(), speedratio * static_cast<float>(MaxAngle), TurnAboutY);
}

// The figure's animator is the engine's named-state player: the waves are states of it.
void AnimateDriver::Start() { anim = GetComponent<engine::UiAnimator>(); }

void AnimateDriver::Update() {
    engine::UiAnimator* animator = anim.Get();
    if (!animator) return;
    const engine::Input& input = engine::Input::Current();
    if (input.GetKeyDown(engine::Key::Space)) animator->Play("Armature|Wave1", 0, 0);
    if (input.GetKeyDown(engine::Key::LeftAlt)) animator->Play("Armature|Wave2", 0, 0);
}

// Without a driver figure the call does nothing, and SetActive is skipped when the figure is
// already in the wanted state.
void VehicleController::ToggleDriver(bool enable) {
    AnimateDriver* figure = driver.Get();
    if (!figure) return;
    engine::GameObject& go = figure->gameObject();
    if (go.activeSelf() != enable) go.SetActive(enable);
}

void CarFeaturesButton::Start() {
    carFeaturesButton = GetComponent<engine::Button>();
    carFeaturesButtonImage = GetComponent<engine::Image>();
    HidePanel();
}

// The button follows the list every frame: once the last feature button leaves it, the button goes
// dead and invisible and an open panel closes.
void CarFeaturesButton::Update() {
    const bool offered = !buttons.empty();
    if (carFeaturesButton) carFeaturesButton->interactable = offered;
    if (carFeaturesButtonImage) carFeaturesButtonImage->SetEnabled(offered);
    if (!offered) HidePanel();
}

void CarFeaturesButton::HidePanel() {
    // The panel is hidden by scale and its object stays active. TogglePanel reads the same scale
    // to tell open from closed, so other code that scales the panel also changes what the next
    // toggle does.
    if (pnlButtons) pnlButtons->transform().SetLocalScale({0, 0, 0});
}

void CarFeaturesButton::TogglePanel() {
    if (!pnlButtons) return;
    engine::Transform& panel = pnlButtons->transform();
    const engine::Vec3 d = panel.localScale() - engine::Vec3{1, 1, 1};
    // Both sides are squared, which saves a square root. The panel counts as open when its scale
    // is within 0.00001 of one; at any other scale the toggle opens it.
    if (d.sqrMagnitude() < 0.00001f * 0.00001f) HidePanel();
    else panel.SetLocalScale({1, 1, 1});
}

void AntiRollBar::FixedUpdate() {
    engine::WheelPhysics* left = leftWheel.Get();
    engine::WheelPhysics* right = rightWheel.Get();
    engine::Rigidbody* body = carRigidbody.Get();
    if (!left || !right || !body) return;

    // Measures how far the contact lies below the wheel's origin, in the wheel's own space, less
    // the tyre radius. A contact 0.65 below with a radius of 0.35 gives 0.3 / 3 = 0.1. A wheel in
    // the air reports 1.
    const auto travel = [](const engine::WheelPhysics& wheel, bool& grounded) {
        engine::WheelPhysicsHit hit;
        grounded = wheel.GetGroundHit(hit);
        if (!grounded) return 1.0f;
        return (-wheel.transform().InverseTransformPoint(hit.point).y - wheel.tireRadius) / 3;
    };
    bool leftGrounded = false;
    bool rightGrounded = false;
    const float travelL = travel(*left, leftGrounded);
    const float travelR = travel(*right, rightGrounded);
    if (!leftGrounded && !rightGrounded) return;

    // With travels of 0.1 left and 0.04 right and a factor of 5000 the force is 300: the body is
    // pushed down at the left wheel and up at the right, which evens out the two.
    const float force = (travelL - travelR) * antiRollFactor;
    // A wheel in the air gets no force of its own, but its travel of 1 still enters the difference
    // and so raises the push at the grounded wheel.
    if (leftGrounded) body->AddForceAtPosition(left->transform().up() * -force, left->transform().position());
    if (rightGrounded) body->AddForceAtPosition(right->transform().up() * force, right->transform().position());
}

void AxisFull::Start() { thisTrans = &transform(); }

void AxisFull::Update() {
    engine::Transform* axle = thisTrans.Get();
    if (!axle || !wheelL || !wheelR) return;
    const engine::Vec3 l = wheelL->position();
    const engine::Vec3 r = wheelR->position();
    engine::Vec3 p = axle->position();
    // The height alone follows the wheels; x and z stay where the car model has them.
    p.y = (l.y + r.y) / 2;
    axle->SetPosition(p);

    // Wheels at one point give no tilt rather than 0 / 0.
    const float distance = (r - l).magnitude();
    // The cap at 1 matters because rounding could lift the ratio slightly above it, and std::asin
    // would then return NaN. Wheels 1.5 apart with a height difference of 0.15 give 0.1, about 5.7
    // degrees.
    const float rise = distance > 0 ? std::min(std::abs(l.y - r.y) / distance, 1.0f) : 0.0f;
    const float degrees = std::asin(rise) * 180.0f / std::numbers::pi_v<float>;
    // The ratio has lost its sign, so it is restored here: positive when the right wheel is
    // higher.
    wheelAngle = r.y >= l.y ? degrees : -degrees;
    const engine::Vec3 e = axle->localEulerAngles();
    axle->SetLocalEulerAngles({e.x, e.y, wheelAngle});
}
