/*
 * Turns plain numbers into engine speed, steering lock, drag, tyre wear and particle rates, with
 * no state kept between calls. TargetEngineRpm picks the speed the gearing asks for and
 * StepEngineRpm limits how fast the engine gets there. EngineLimitedWheelRpm inverts the same
 * formula, so its factor of 0.7 has to change together with the one in TargetEngineRpm.
 */
#include "game/car/driving/driving_rules.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/math/mathf.h"

namespace driving {

namespace {
// Float bounds, so that whole-number literals read as the formulas are written.
inline float Clamp(float value, float min, float max) { return engine::Mathf::Clamp(value, min, max); }
inline float Min(float a, float b) { return engine::Mathf::Min(a, b); }
inline float Max(float a, float b) { return engine::Mathf::Max(a, b); }
}  // namespace


float RoundSlip(float slip) { return engine::Mathf::Round(slip * 100.0f) / 100.0f; }

// The output jumps where the divisor changes: just under 0.2 it is about 0.067, at 0.2 it is 0.1.
// From 0.5 up the slider value passes through unchanged.
float ThrottleCurve(float sliderValue) {
    const double v = sliderValue;
    if (v < 0.05) return 0;
    if (v < 0.1) return sliderValue / 5.0f;
    if (v < 0.2) return sliderValue / 3.0f;
    if (v < 0.3) return sliderValue * 0.5f;
    if (v < 0.4) return sliderValue / 1.5f;
    if (sliderValue < 0.5f) return sliderValue / 1.2f;
    return sliderValue;
}

float TargetEngineRpm(const EngineTargetInput& in) {
    if (in.engineDead) return 0;
    float b = 0;
    if (in.currentGear >= 1 && in.inputClutch != 0 && !in.isReverse)
        b = in.minRPM + in.drivenWheelRpm * in.finalGearRatio * 0.7f * in.gearRatio;
    // Neutral shares the reverse ratio. First gear with inputClutch at 0 follows the throttle
    // instead of the wheels: with 1000 to 10000 rpm, half throttle asks for 5500.
    if (in.currentGear == 0 || in.isReverse)
        b = in.minRPM + in.drivenWheelRpm * in.finalGearRatio * 0.7f * in.reverseRatio;
    else if (in.currentGear == 1 && in.inputClutch == 0)
        b = in.minRPM + (in.maxRPM - in.minRPM) * engine::Mathf::Clamp01(in.inputThrottle);
    // Second gear or higher with inputClutch at 0 matches no branch, so b is still 0 and comes out
    // as minRPM.
    return Clamp(b, in.minRPM, in.maxRPM);
}

// The full range takes one second whatever its width: with 1000 to 10000 rpm and a dt of 0.02, one
// step moves at most 180 rpm.
float StepEngineRpm(float engineRPM, float target, float dt, float minRPM, float maxRPM) {
    return engine::Mathf::MoveTowards(engineRPM, target, dt * (maxRPM - minRPM));
}

float EngineLimitedWheelRpm(float minRPM, float maxRPM, float finalGearRatio, float ratio) {
    // The ratio counts by its size, so a negative one gives a limit too. Ratio 3 and final drive 4
    // make 8.4, and a range of 9000 rpm then allows about 1071 wheel rpm.
    const float overall = std::fabs(ratio) * finalGearRatio * 0.7f;
    // Written as a negated test so that NaN is caught along with zero.
    if (!(overall > 0) || !std::isfinite(overall)) return 0;
    // An engine without a speed range still turns the wheels a little, never without bound.
    return std::max(1.0f, maxRPM - minRPM) / overall;
}

float SteeringLock(float maxSteeringAngle, float speed) {
    float lock = maxSteeringAngle;
    // Each unit of speed above 10 takes half a degree off, down to 20: a lock of 40 is 30 at speed
    // 30 and stays at 20 from speed 50.
    if (speed > 10) {
        lock = maxSteeringAngle - (speed - 10) * 0.5f;
        if (lock < 20) lock = 20;
        else if (lock > maxSteeringAngle) lock = maxSteeringAngle;
    }
    return lock;
}

float LinearDrag(float speed, float engineTorqueTotal) {
    const float scale = engineTorqueTotal / 5;
    // Guards the division below. With a torque of 2000 the scale is 400, so speed 40 gives a drag
    // of 0.11.
    if (scale == 0 || std::isnan(scale)) return speed > 0 ? 2.0f : 0.01f;
    const float drag = Clamp(speed / scale + 0.01f, 0.01f, 2);
    return std::isnan(drag) ? 0.01f : drag;
}

float AngularDrag(float speed, float carStability, bool freeDriveScene) {
    // With a stability of 2, this reaches its cap of 2 at speed 5; the other formula reaches its
    // cap of 1 only at speed 20.
    if (freeDriveScene) return Clamp(speed / 5 * carStability, 0.05f, carStability);
    return Clamp(speed * Clamp(carStability * 0.25f, 0.05f, 2) / 10, 0.05f, carStability * 0.5f);
}

float GaugeSpeed(float rearLeftRpm, float tireRadius, float engineRPM, float finalGearRatio, float gearRatio) {
    if (!(rearLeftRpm > 0)) return 0;
    return tireRadius * engineRPM / (finalGearRatio * gearRatio) * 2 * 3.14f / 60 * 4;
}

bool IsValidTyreQuality(float tyreQuality) { return std::isfinite(tyreQuality) && tyreQuality > 0; }

float TyreWear(float dt, float sideSlip, float frontSlip, float wheelRpm, float tyreQuality) {
    const float quality = IsValidTyreQuality(tyreQuality) ? tyreQuality : kDefaultTyreQuality;
    // Slips of 0.4 and 0.2 at 1000 rpm sum to 1.3; divided by a quality of 5, that costs 0.0052 in
    // a step of 0.02.
    return dt * ((std::fabs(sideSlip) * 0.5f + std::fabs(frontSlip) * 0.5f + wheelRpm / 1000) / quality);
}

std::optional<CompoundGrip> CompoundGripOf(int compound) {
    switch (compound) {
        case 0: return CompoundGrip{0.3f, 1.0f};
        case 1: return CompoundGrip{0.7f, 1.2f};
        case 2: return CompoundGrip{1.0f, 1.6f};
        case 3: return CompoundGrip{0.4f, 1.7f};
        default: return std::nullopt;
    }
}

float SparksRate(bool grounded, float spin) {
    // The cap of 250 is already met at a spin of 0.3125.
    const float p = spin < 0 ? 0.0f : Min(spin, 1) * 800;
    return (grounded ? 1.0f : 0.0f) * Min(p, 250);
}

float FrontSmokeRate(bool grounded, float throttle, float sideSlip, float frontSlip, float spin, float q) {
    const float d = spin < 0 ? 0.0f : Min(spin, 1) * 0.75f;
    const float slip = Min(Max(std::fabs(sideSlip), std::fabs(frontSlip)), 1);
    return (grounded ? 1.0f : 0.0f) * Clamp(throttle * (slip * 0.25f + d) * 200 * q, 0, 50);
}

float RearSmokeRate(bool grounded, float throttle, float frontSlip, float q) {
    const float s = Min(std::fabs(frontSlip) * 0.5f, 1);
    // Smoke starts abruptly: a slip of 1 halves to 0.5 and gives 50 at once, before throttle and
    // quality scale it.
    const float v = s < 0.5f ? 0.0f : s * 100;
    return (grounded ? 1.0f : 0.0f) * Clamp(throttle * v * q, 0, 50);
}

bool IsFreeDriveScene(std::string_view name) {
    return name.find("Practice Arena") != std::string_view::npos || name.find("Freeroam") != std::string_view::npos ||
           name.find("ZZTestDrive") != std::string_view::npos;
}

}  // namespace driving
