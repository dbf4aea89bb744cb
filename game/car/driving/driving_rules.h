#pragma once
// The driving model's arithmetic, as free functions of plain numbers so that
// each rule can be checked on its own. Units as in VehicleController.

#include <optional>
#include <string_view>

namespace driving {

// A tyre slip kept to two decimals, halves to the even hundredth (0.125 -> 0.12).
float RoundSlip(float slip);

// The on-screen throttle slider's curve: finer control at small openings, with
// a jump at each band's bound. The bounds are compared in double precision.
float ThrottleCurve(float sliderValue);

// Engine speed the drivetrain asks for this step, before the rate limit.
struct EngineTargetInput {
    bool engineDead = false;
    int currentGear = 1;
    bool isReverse = false;
    float inputClutch = 1;
    float inputThrottle = 0;
    float drivenWheelRpm = 0;
    float finalGearRatio = 0;
    float gearRatio = 0;            // ratio of the engaged gear
    float reverseRatio = 0;         // gearRatios[0]
    float minRPM = 1000;
    float maxRPM = 10000;
};
float TargetEngineRpm(const EngineTargetInput& in);

// The engine speed moves toward its target by at most dt * (maxRPM - minRPM).
float StepEngineRpm(float engineRPM, float target, float dt, float minRPM, float maxRPM);

// The wheel rpm at which the engine, turning the wheel through `ratio` and
// the final drive, reaches its limit (the engine speed rule above, solved for
// the wheel); 0, meaning no limit, for a ratio or final drive that is not positive.
float EngineLimitedWheelRpm(float minRPM, float maxRPM, float finalGearRatio, float ratio);

// Front-wheel steering lock at body speed `speed`.
float SteeringLock(float maxSteeringAngle, float speed);

// Linear drag of the body. A car without engine torque has no sound ratio:
// it takes the limits (0.01 at rest, 2 when moving) rather than 0/0.
float LinearDrag(float speed, float engineTorqueTotal);

// Angular drag of the body; free-drive scenes steady the car more.
float AngularDrag(float speed, float carStability, bool freeDriveScene);

// Road speed for the gauge from the engine speed and the gearing; 0 while the
// rear-left wheel does not turn forward.
float GaugeSpeed(float rearLeftRpm, float tireRadius, float engineRPM, float finalGearRatio, float gearRatio);

// The wear divisor of a car whose content does not say otherwise.
inline constexpr float kDefaultTyreQuality = 5.0f;

// A wear divisor that is not a positive number (0, negative, NaN, infinite)
// would wear the tyres infinitely fast, heal them by spinning or never wear
// them: such a value is not used.
bool IsValidTyreQuality(float tyreQuality);

// Health lost by one tyre in one step; an invalid quality wears as the default.
float TyreWear(float dt, float sideSlip, float frontSlip, float wheelRpm, float tyreQuality);

// Rear side and forward grip of a compound (0..3); none for other values.
struct CompoundGrip {
    float side = 0;
    float forward = 0;
};
std::optional<CompoundGrip> CompoundGripOf(int compound);

// Particles per second of a wheel's effects. `q` is the quality share
// (quality level + 1) / 6; an airborne wheel emits nothing. `spin` is the
// wheel's rpm x gear / maxRPM: a wheel turning forwards in a forward gear.
float SparksRate(bool grounded, float spin);                                   // a destroyed tyre's rim, up to 250
float FrontSmokeRate(bool grounded, float throttle, float sideSlip, float frontSlip, float spin, float q);  // up to 50
float RearSmokeRate(bool grounded, float throttle, float frontSlip, float q);  // none below a slip of 1, up to 50

// A scene in which the car gets automatic counter-steer, speed-scaled angular
// drag and a stabilising rear grip.
bool IsFreeDriveScene(std::string_view sceneName);

}  // namespace driving
