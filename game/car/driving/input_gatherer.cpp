/*
 * Turns presses and releases of the on-screen controls into writes on the assigned car. Pedal,
 * handbrake and clutch handlers only flip a flag, which stays set until the matching stop handler
 * runs, so each start needs its stop. Steering by slider and by button shares doSteer and
 * sliderValue, so the latest call wins. The throttle slider goes through the curve of the driving
 * rules, and gear changes act on the car directly.
 */
#include "game/car/driving/input_gatherer.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/ui/slider.h"
#include "game/car/driving/driving_rules.h"
#include "game/car/driving/vehicle_controller.h"

void InputGatherer::StartAddingThrottle() {
    if (VehicleController* car = m_VehicleController.Get()) car->startThrottle = true;
}

void InputGatherer::StopAddingThrottle() {
    if (VehicleController* car = m_VehicleController.Get()) car->startThrottle = false;
}

void InputGatherer::StartBraking() {
    if (VehicleController* car = m_VehicleController.Get()) car->startBraking = true;
}

void InputGatherer::StopBraking() {
    if (VehicleController* car = m_VehicleController.Get()) car->startBraking = false;
}

void InputGatherer::StartHandBraking() {
    if (VehicleController* car = m_VehicleController.Get()) car->startHandBraking = true;
}

void InputGatherer::StopHandBraking() {
    if (VehicleController* car = m_VehicleController.Get()) car->startHandBraking = false;
}

void InputGatherer::StartClutch() {
    if (VehicleController* car = m_VehicleController.Get()) car->clutchPushed = true;
}

void InputGatherer::StopClutch() {
    if (VehicleController* car = m_VehicleController.Get()) car->clutchPushed = false;
}

// The highest gear is the last index of gearRatios: with six entries, gear 5. The size is cast to
// int before 1 is subtracted, so an empty list gives -1 and refuses the shift instead of wrapping
// to a huge number.
void InputGatherer::ShiftUp() {
    VehicleController* car = m_VehicleController.Get();
    // While reversing the gear is the brake pedal's: a lever change would engage
    // a forward gear under a car marked as reversing.
    if (car && !car->isReverse && car->currentGear < static_cast<int>(car->gearRatios.size()) - 1) {
        // Stamped only when the gear really changes; a refused press leaves the previous shift
        // time alone.
        car->shiftTime = engine::Time::time();
        ++car->currentGear;
    }
}

void InputGatherer::ShiftDown() {
    VehicleController* car = m_VehicleController.Get();
    // Stops at first gear, because index 0 holds the reverse ratio. From gear 0 nothing happens
    // either.
    if (car && !car->isReverse && car->currentGear >= 2) {
        car->shiftTime = engine::Time::time();
        --car->currentGear;
    }
}

void InputGatherer::ChangeDrivetrain() {
    if (VehicleController* car = m_VehicleController.Get()) car->ChangeDrivetrain();
}

void InputGatherer::StartSteering() {
    VehicleController* car = m_VehicleController.Get();
    if (!car) return;
    car->doSteer = true;
    // The value is copied once per call, so this handler has to run again for each slider
    // movement. Without a slider the car is still marked as steering and sliderValue keeps what it
    // last held.
    if (const engine::Slider* slider = car->steeringSlider.Get()) car->sliderValue = slider->value();
}

void InputGatherer::StopSteering() {
    VehicleController* car = m_VehicleController.Get();
    if (!car) return;
    car->doSteer = false;
    // Only the car's copy is zeroed here; unlike StopThrottle, the slider widget is not moved
    // back.
    car->sliderValue = 0;
}

void InputGatherer::SteerLeft() {
    VehicleController* car = m_VehicleController.Get();
    if (!car) return;
    car->doSteer = true;
    // Full deflection to one side, the counterpart of the 1 in SteerRight; it holds until
    // StopSteering or another steering call.
    car->sliderValue = -1;
}

void InputGatherer::SteerRight() {
    VehicleController* car = m_VehicleController.Get();
    if (!car) return;
    car->doSteer = true;
    car->sliderValue = 1;
}

void InputGatherer::StartThrottle() {
    VehicleController* car = m_VehicleController.Get();
    if (!car) return;
    // A slider at 0.3 gives a throttle of 0.15/0.225 style steps only through the curve's bands,
    // so 0.3 becomes 0.2; without a slider the throttle keeps its last value.
    if (const engine::Slider* slider = car->AccelSlider.Get())
        car->directinputThrottle = driving::ThrottleCurve(slider->value());
}

void InputGatherer::StopThrottle() {
    VehicleController* car = m_VehicleController.Get();
    if (!car) return;
    car->directinputThrottle = 0;
    // Should the slider report this change to StartThrottle, the curve maps 0 to 0 and the
    // throttle stays released.
    if (engine::Slider* slider = car->AccelSlider.Get()) slider->SetValue(0);
}

// Works without an assigned car, since it touches none.
void InputGatherer::GoToMainMenu() { engine::SceneManager::LoadScene("MainMenuSimple"); }

// The strings are the names the handlers are registered under, so renaming a C++ method must leave
// its string alone for bindings by name to keep working.
ENGINE_REGISTER_COMPONENT(InputGatherer) {
    type.Field<&InputGatherer::m_VehicleController>("m_VehicleController")
        .Method<&InputGatherer::StartAddingThrottle>("StartAddingThrottle")
        .Method<&InputGatherer::StopAddingThrottle>("StopAddingThrottle")
        .Method<&InputGatherer::StartBraking>("StartBraking")
        .Method<&InputGatherer::StopBraking>("StopBraking")
        .Method<&InputGatherer::StartHandBraking>("StartHandBraking")
        .Method<&InputGatherer::StopHandBraking>("StopHandBraking")
        .Method<&InputGatherer::StartClutch>("StartClutch")
        .Method<&InputGatherer::StopClutch>("StopClutch")
        .Method<&InputGatherer::ShiftUp>("ShiftUp")
        .Method<&InputGatherer::ShiftDown>("ShiftDown")
        .Method<&InputGatherer::ChangeDrivetrain>("ChangeDrivetrain")
        .Method<&InputGatherer::StartSteering>("StartSteering")
        .Method<&InputGatherer::StopSteering>("StopSteering")
        .Method<&InputGatherer::SteerLeft>("SteerLeft")
        .Method<&InputGatherer::SteerRight>("SteerRight")
        .Method<&InputGatherer::StartThrottle>("StartThrottle")
        .Method<&InputGatherer::StopThrottle>("StopThrottle")
        .Method<&InputGatherer::GoToMainMenu>("GoToMainMenu");
}
