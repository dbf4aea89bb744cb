#pragma once
// The judged burnout's arithmetic, as free functions of plain numbers so that
// each rule can be checked on its own: the judge's score parts and car health,
// and the controller's targets, placing and payout.

namespace engine {
class Random;
}

namespace burnout {

// Speed factor of the smoke part, 1 to 1.875, from the road speed that the
// engaged gear gives at this engine speed. Reverse (gear < 0) and gearing
// that gives no finite speed count as 1.
float GearAdjustment(int judgeGear, float rearLeftTyreRadius, float engineRPM, float gearRatio, float finalGearRatio);

// Rear slip that counts for smoke: each rear wheel's forward slip, scaled down
// for engines above 7000 of torque, counts only from the curve's peak (1) up.
float SmokeSlip(float forwardSlipRL, float forwardSlipRR, float engineTorqueTotal);

// Smoke part gained in one step of `dt` seconds.
float SmokeGain(float smokeSlip, float bodySpeed, float gearAdjustment, float dt);

// Engine temperature change per second under the load factor (engine rpm /
// maximum rpm)² and the car's reliability.
float EngineTemperatureRate(float engineTempFactor, float reliability);

// Slip coefficients of a burst tyre at health h (0..100) from its bases.
float BurstForwardSlip(float forwardBase, float health, bool frontWheel);
float BurstSideSlip(float sideBase, float health);

// Heading quadrant of a yaw angle in degrees (0..360): 0, 1, 2 or 3.
int HeadingQuadrant(float yawDegrees);

struct Targets {
    float first = 0, second = 0, third = 0;
};
// The three scores to beat from the event's base score and the engine torque.
Targets ScoreTargets(int baseScore, float engineTorque, engine::Random& random);

// 1 to 3 for the highest target reached (a total equal to a target reaches
// it), 4 when none is.
int Placing(float total, const Targets& targets);

// Cash paid for a prize under the rewarded-video and driver-car multipliers.
int PrizeCash(int prize, int rewardMultiplier, float driverCarMultiplier);

// Prize scaled by the profile's receive multiplier, truncated toward zero.
int ScaledPrize(int prize, float receiveMultiplier);

}  // namespace burnout
