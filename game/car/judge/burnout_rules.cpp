/*
 * Stateless scoring formulas, some of which feed each other: SmokeGain multiplies a slip sum as
 * SmokeSlip returns it by a factor as GearAdjustment returns it, and Placing compares a total with
 * the Targets from ScoreTargets. Only ScoreTargets draws random numbers.
 */
#include "game/car/judge/burnout_rules.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/random/random.h"

namespace burnout {

float GearAdjustment(int judgeGear, float rearLeftTyreRadius, float engineRPM, float gearRatio, float finalGearRatio) {
    if (judgeGear < 0) return 1;
    // Radius 0.3, 6000 rpm and ratios 2 and 3 give 300 * 2 * 3.14 / 60 * 2 = 62.8, so a factor of
    // 1.785.
    const float v = rearLeftTyreRadius * engineRPM / (gearRatio * finalGearRatio) * 2 * 3.14f / 60 * 2;
    // A car without gearing (ratio 0) would give an infinite or undefined speed
    // and poison the smoke part; it earns no speed bonus instead.
    if (!std::isfinite(v) || v < 0) return 1;
    return 1 + std::min(v, 70.0f) / 80;
}

float SmokeSlip(float forwardSlipRL, float forwardSlipRR, float engineTorqueTotal) {
    // At torque 14000 k is 0.5: slips of 1.8 and 2.4 become 0.9, which is dropped, and 1.2, which
    // counts whole.
    const float k = engineTorqueTotal > 7000 ? 7000 / engineTorqueTotal : 1.0f;
    float s = 0;
    for (float slip : {forwardSlipRL, forwardSlipRR}) {
        const float counted = k * slip;
        if (counted >= 1) s += counted;
    }
    return s;
}

float SmokeGain(float smokeSlip, float bodySpeed, float gearAdjustment, float dt) {
    // The speed factor is 0 at standstill and tops out at 2 from speed 10; dt * 60 is 1 for a
    // sixtieth of a second.
    return smokeSlip / 1.4f * std::min(std::fabs(bodySpeed) / 5, 2.0f) * gearAdjustment * dt * 60;
}

float EngineTemperatureRate(float engineTempFactor, float reliability) {
    // The factor is a square, so heating starts near 71% of maximum rpm.
    if (engineTempFactor >= 0.5f) return engineTempFactor * (3 - reliability / 100);
    return -0.75f;
}

float BurstForwardSlip(float forwardBase, float health, bool frontWheel) {
    const float t = engine::Mathf::Clamp01(health / 100);
    return forwardBase * ((frontWheel ? 0.5f : 0.15f) + 0.5f * t);
}

float BurstSideSlip(float sideBase, float health) {
    const float t = engine::Mathf::Clamp01(health / 100);
    return sideBase * (0.02f + 0.8f * t);
}

int HeadingQuadrant(float yawDegrees) {
    // fmod keeps the sign, so -90 needs the added turn to become 270, quadrant 3.
    float yaw = std::fmod(yawDegrees, 360.0f);
    if (yaw < 0) yaw += 360;
    if (yaw < 90) return 0;
    if (yaw < 180) return 1;
    if (yaw < 270) return 2;
    return 3;
}

Targets ScoreTargets(int baseScore, float engineTorque, engine::Random& random) {
    const float t = engineTorque;
    Targets out;
    out.first = static_cast<float>(baseScore) + random.Range(5 * t, 8 * t);
    // Each target is drawn down from the one before, so the order of draws matters under a fixed
    // seed.
    out.second = engine::Mathf::Clamp(out.first - random.Range(t, 2 * t), 10000.0f, 9999999.0f);
    out.third = engine::Mathf::Clamp(out.second - random.Range(5 * t, 6 * t), 3000.0f, 100000000.0f);
    return out;
}

int Placing(float total, const Targets& targets) {
    if (total >= targets.first) return 1;
    if (total >= targets.second) return 2;
    if (total >= targets.third) return 3;
    return 4;
}

int PrizeCash(int prize, int rewardMultiplier, float driverCarMultiplier) {
    const int base = prize * rewardMultiplier;
    // The fraction is dropped: 333 * 1 at 1.25 is 416.25 and pays 416.
    return static_cast<int>(driverCarMultiplier * static_cast<float>(base));
}

int ScaledPrize(int prize, float receiveMultiplier) {
    return static_cast<int>(static_cast<float>(prize) * receiveMultiplier);
}

}  // namespace burnout
