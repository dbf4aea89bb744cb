// The control merge of each frame, steering, and the frozen car's controls.

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/audio/engine_sound_player.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_physics.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "game/car/driving/driving_rules.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/profile/my_game_data.h"

using engine::Key;

namespace {

// Float bounds, so that whole-number literals read as the formulas are written.
inline float Clamp(float value, float min, float max) { return engine::Mathf::Clamp(value, min, max); }

// Without a loaded profile the controller counts as absent, and ControlStep stays on the keys and
// touch controls.
bool ControllerConnected() {
    const MyGameData* profile = MyGameData::control.Get();
    return profile && profile->ControllerConnected;
}

// Keeps three decimals: 0.1164 becomes 116 / 1000 = 0.116. Anything under 0.0005 becomes exactly
// 0, which the grip and chassis code relies on when it compares the throttle or handbrake with 0.
float Round3(float value) { return engine::Mathf::Round(value * 1000) / 1000; }

void Show(engine::Component* widget, bool visible) {
    if (widget) widget->gameObject().SetActive(visible);
}

}  // namespace

// Later sources override earlier ones: direct input, then keys and touch buttons, then the
// controller. The clutch and the gear-change cut come last, so no input source can undo them.
void VehicleController::ControlStep(float dt) {
    if (aiDriven) {
        // Traffic sets its own pedals and steering target; the player's keys must not reach it.
        Steer(dt);
        inputClutch = 1;
        // Kept before the cut below, so that Drivetrain can tell a gear change from a released
        // pedal when it decides on reverse.
        throttleRequested_ = inputThrottle;
        inputThrottle = changingGear ? 0.0f : engine::Mathf::Clamp01(inputThrottle);
        inputBrake = engine::Mathf::Clamp01(inputBrake);
        return;
    }
    const engine::Input& input = engine::Input::Current();
    const bool controller = ControllerConnected() && !LockoutController;

    // Starting afresh each frame keeps the zero written during a gear change from lasting beyond
    // it.
    inputThrottle = directinputThrottle;
    if (input.GetKey(Key::W) || startThrottle) inputThrottle = 1;
    else inputThrottle = engine::Mathf::Clamp01(inputThrottle);
    // The pedal closes a share of the remaining gap, so it rises quickly and then flattens: with
    // dt 0.02 it goes from 0 to 0.06, then to 0.116 after rounding. The clamp stops a long frame
    // from overshooting 1. Release is immediate.
    if (input.GetKey(Key::S) || startBraking) inputBrake += (1 - inputBrake) * Clamp(dt * 3, 0, 1);
    else inputBrake = 0;
    if (input.GetKey(Key::Space) || startHandBraking) inputHandbrake += (1 - inputHandbrake) * Clamp(dt * 10, 0, 1);
    else inputHandbrake = 0;
    inputBrake = engine::Mathf::Clamp01(inputBrake);

    // A reading of 0.5 already gives full steering.
    if (steeringType == SteeringType::Tilt) inputSteering = Clamp(input.acceleration().x * 2, -1, 1);
    // Axis readings replace the steering, brake and throttle found above even when the sticks rest
    // at zero. The handbrake is only raised, so the space bar still works beside a controller.
    if (controller) {
        inputSteering = input.GetAxis("Horizontal");
        inputBrake = input.GetAxis("Left Trigger");
        inputThrottle = input.GetAxis("Right Trigger");
        if (input.GetButton("Fire1")) inputHandbrake = 1;
        // A trigger's range is authored outside the code; beyond 0..1 it would
        // brake with negative torque or drive past full throttle.
        inputBrake = engine::Mathf::Clamp01(inputBrake);
        inputThrottle = engine::Mathf::Clamp01(inputThrottle);
        inputSteering = Clamp(inputSteering, -1, 1);
    }

    if (input.GetKeyDown(Key::UpArrow) || input.GetKeyDown(Key::LeftShift) ||
        (controller && input.GetButtonDown("Fire2")))
        ShiftUp();
    if (input.GetKeyDown(Key::DownArrow) || input.GetKeyDown(Key::LeftControl) ||
        (controller && input.GetButtonDown("Fire3")))
        ShiftDown();

    // With both keys held, A wins. After release sliderValue keeps its last value, but Steer
    // ignores it unless doSteer is set.
    if (input.GetKey(Key::A)) {
        sliderValue = -1;
        doSteerKeyboard = true;
    } else if (input.GetKey(Key::D)) {
        sliderValue = 1;
        doSteerKeyboard = true;
    } else {
        doSteerKeyboard = false;
    }

    Steer(dt);

    // The clutch is a torque factor: 0 cuts the drive and also keeps Drivetrain from engaging
    // reverse.
    inputClutch = clutchPushed || input.GetKey(Key::X) ? 0.0f : 1.0f;
    throttleRequested_ = inputThrottle;
    inputThrottle = changingGear ? 0.0f : Round3(inputThrottle);
    inputBrake = Round3(inputBrake);
    inputHandbrake = Round3(inputHandbrake);
}

// Steering moves by at most 4 per second: with dt 0.02 a call adds up to 0.08, so centre to full
// takes 13 calls.
void VehicleController::Steer(float dt) {
    float counterSteer = 0;
    // Free drive steers against the yaw when nobody is steering: a yaw rate of 0.5 with
    // autocountersteer at 1 gives a target of -0.3.
    if (IsFreeDrive())
        if (const engine::Rigidbody* body = carRigidbody.Get())
            counterSteer = body->angularVelocity().y * -0.6f * autocountersteer;
    const float target = doSteer || doSteerKeyboard ? sliderValue : counterSteer;
    const float maxDelta = dt * 4;
    inputSteering = engine::Mathf::MoveTowards(inputSteering, target, maxDelta);
    // Set without notifying, so that displaying the steering does not count as the player moving
    // the slider.
    if (engine::Slider* slider = steeringSlider.Get())
        slider->SetValueWithoutNotify(engine::Mathf::MoveTowards(inputSteering, target, maxDelta));
    inputSteering = Clamp(inputSteering, -1, 1);
}

void VehicleController::SteerFrontWheels() {
    const engine::Rigidbody* body = carRigidbody.Get();
    // The available lock depends on speed; a car without a rigidbody is treated as standing still.
    const float lock = driving::SteeringLock(maxSteeringAngle, body ? body->velocity().magnitude() : 0.0f);
    currentSteeringAngle = lock * inputSteering;
    if (engine::WheelPhysics* fl = wheelCollider_FL.Get()) fl->steerAngle = currentSteeringAngle;
    if (engine::WheelPhysics* fr = wheelCollider_FR.Get()) fr->steerAngle = currentSteeringAngle;
}

void VehicleController::FreezeControls() {
    // Settled while the car waits, so the controls are right once it is enabled.
    if (steeringSlider && SteerLeft && SteerRight) {
        Show(steeringSlider.Get(), steeringType == SteeringType::Slider);
        Show(SteerLeft.Get(), steeringType == SteeringType::Buttons);
        Show(SteerRight.Get(), steeringType == SteeringType::Buttons);
    }
    if (AccelSlider && AccelButton) {
        Show(AccelSlider.Get(), accelType == AccelType::Slider);
        Show(AccelButton.Get(), accelType == AccelType::Buttons);
    }
    // The handbrake holds the car through the rear brakes once Drivetrain turns it into torque.
    inputThrottle = 0;
    inputHandbrake = 1;
    // Only the volume is cut, and nothing here restores it.
    for (const Ref<engine::AudioSource>& source : {tireSound, engineSound, SuperchargerSound, TurboSound})
        if (engine::AudioSource* s = source.Get()) s->volume = 0;
    // A waiting car idles: the note keeps running through the intro and the results.
    if (engine::EngineSoundPlayer* sound = SoundController.Get()) {
        sound->engineCurrentRPM = EngineDead() ? 0 : minRPM;
        sound->throttle = 0;
    }
}
