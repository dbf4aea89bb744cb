#pragma once
// InputGatherer: the control adapter of the in-event display. The on-screen
// controls are bound to its handlers in the scene; it writes into the car the
// scene controller assigned. Every handler does nothing while no car is set.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

class VehicleController;

class InputGatherer final : public engine::Behaviour {
public:
    engine::Ref<VehicleController> m_VehicleController;

    void StartAddingThrottle();
    void StopAddingThrottle();
    void StartBraking();
    void StopBraking();
    void StartHandBraking();
    void StopHandBraking();
    void StartClutch();
    void StopClutch();
    // Immediate gear change: no timed shift, no throttle cut.
    void ShiftUp();
    void ShiftDown();
    void ChangeDrivetrain();
    void StartSteering();   // takes the steering slider's value
    void StopSteering();    // ends both slider and button steering
    void SteerLeft();
    void SteerRight();
    void StartThrottle();   // the throttle slider through its curve
    void StopThrottle();
    void GoToMainMenu();
};
