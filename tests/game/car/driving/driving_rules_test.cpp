/*
 * Checks the driving formulas against tables of inputs and expected results, from slip rounding
 * and throttle to drag, tyre wear and particle rates. The functions are called directly with plain
 * values, without an engine or a scene. Many rows sit at the edges where a rule changes, so moving
 * a threshold shows up here. The last test joins two rules by feeding the wheel speed limit back
 * into the engine speed rule.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/car/driving/driving_rules.h"

namespace {

TEST(DrivingRules, SlipsKeepTwoDecimalsHalvesToEven) {
    // 0.125 and 0.375 are exact in binary, so they are true halves: 12.5 hundredths goes to the
    // even 12 and 37.5 to the even 38. The float nearest 1.005 lies slightly below it and rounds
    // down to 1.
    struct Case { float slip; float stored; } cases[] = {
        {0.125f, 0.12f}, {0.375f, 0.38f}, {-0.125f, -0.12f}, {1.005f, 1.0f}, {0.994f, 0.99f}, {2.0f, 2.0f},
    };
    for (auto [slip, stored] : cases) EXPECT_FLOAT_EQ(driving::RoundSlip(slip), stored) << slip;
}

TEST(DrivingRules, ThrottleSliderCurveJumpsAtEachBand) {
    // The divisor changes at each band, and a lower edge belongs to the band it opens. Just under
    // 0.1 the slider is divided by 5, giving about 0.02; at 0.1 it is divided by 3, giving about
    // 0.033. From 0.5 on the slider passes through unchanged.
    struct Case { float slider; float throttle; } cases[] = {
        {0.0f, 0.0f},      {0.04f, 0.0f},           {0.05f, 0.01f},     {0.0999f, 0.0999f / 5},
        {0.1f, 0.1f / 3},  {0.2f, 0.1f},            {0.3f, 0.2f},       {0.45f, 0.375f},
        {0.4999f, 0.4999f / 1.2f},                  {0.5f, 0.5f},       {1.0f, 1.0f},
        // The top of each band still takes that band's rule.
        {0.1999f, 0.1999f / 3}, {0.2999f, 0.2999f * 0.5f}, {0.3999f, 0.3999f / 1.5f}, {0.4f, 0.4f / 1.2f},
    };
    for (auto [slider, throttle] : cases) EXPECT_FLOAT_EQ(driving::ThrottleCurve(slider), throttle) << slider;
    EXPECT_NEAR(driving::ThrottleCurve(0.1f), 0.033f, 0.001f);
    EXPECT_NEAR(driving::ThrottleCurve(0.4999f), 0.417f, 0.001f);
}

TEST(DrivingRules, EngineSpeedChangesAtMostItsRangePerSecond) {
    // The range is 10000 - 1000 = 9000 rpm, so one step of 0.02 s moves the engine by at most 180.
    // From 5000 a target of 5100 is only 100 away and is met exactly, without overshoot.
    struct Case { float rpm, target, expected; } cases[] = {
        {0, 10000, 180},         // from a standing engine toward the limit
        {5000, 1000, 4820},      // falling
        {5000, 5100, 5100},      // within one step's reach: reached
        {9900, 10000, 10000},
    };
    for (auto [rpm, target, expected] : cases)
        EXPECT_FLOAT_EQ(driving::StepEngineRpm(rpm, target, 0.02f, 1000, 10000), expected) << rpm << " -> " << target;
}

TEST(DrivingRules, EngineTargetByGearClutchAndReverse) {
    driving::EngineTargetInput base;
    base.drivenWheelRpm = 1000;
    base.finalGearRatio = 3;
    base.gearRatio = 2;
    base.reverseRatio = -3;
    base.inputThrottle = 1;
    // In gear with the clutch at 1, the first row gives 1000 + 1000 * 3 * 0.7 * 2 = 5200. In the
    // reverse row the negative ratio turns the wheel term into -6300, so the sum falls below idle
    // and is held at 1000.
    struct Case { const char* what; int gear; bool reverse; float clutch; bool dead; float expected; } cases[] = {
        {"first gear, clutch in", 1, false, 1, false, 1000 + 1000 * 3 * 0.7f * 2},
        {"third gear, clutch in", 3, false, 1, false, 1000 + 1000 * 3 * 0.7f * 2},
        {"clutch pushed in first: free revving", 1, false, 0, false, 10000},
        {"clutch pushed in third: idle", 3, false, 0, false, 1000},
        {"reverse with the wheels turning forward: clamped to idle", 0, true, 1, false, 1000},
        {"dead engine", 1, false, 1, true, 0},
    };
    for (const Case& c : cases) {
        driving::EngineTargetInput in = base;
        in.currentGear = c.gear;
        in.isReverse = c.reverse;
        in.inputClutch = c.clutch;
        in.engineDead = c.dead;
        EXPECT_FLOAT_EQ(driving::TargetEngineRpm(in), c.expected) << c.what;
    }
    driving::EngineTargetInput reversing = base;
    reversing.currentGear = 0;
    reversing.isReverse = true;
    // Backward wheels and the negative ratio cancel to a positive term: 1000 + 1260 = 2260.
    reversing.drivenWheelRpm = -200;
    EXPECT_FLOAT_EQ(driving::TargetEngineRpm(reversing), 1000 + 200 * 3 * 0.7f * 3);
}

TEST(DrivingRules, SteeringLockShrinksWithSpeed) {
    // Above 10 the 35 degree lock loses half a degree per unit of speed: 34 at 12 and 25 at 30. At
    // 50 it would be 15, so the floor of 20 takes over. That floor also holds at speed for a car
    // whose own maximum is only 15.
    struct Case { float maxAngle, speed, lock; } cases[] = {
        {35, 0, 35}, {35, 10, 35}, {35, 12, 34}, {35, 30, 25}, {35, 50, 20}, {15, 50, 20}, {15, 5, 15},
    };
    for (auto [maxAngle, speed, lock] : cases)
        EXPECT_FLOAT_EQ(driving::SteeringLock(maxAngle, speed), lock) << maxAngle << " at " << speed;
}

TEST(DrivingRules, LinearDragAndItsZeroTorqueGuard) {
    // The speed is divided by a fifth of the torque, 0.01 is added and the result is kept between
    // 0.01 and 2. So 10 at torque 2000 gives 0.025 + 0.01 = 0.035. With zero torque, standing
    // still gives the minimum and moving gives the maximum; a negative torque falls to the
    // minimum.
    struct Case { float speed, torque, drag; } cases[] = {
        {0, 2000, 0.01f}, {10, 2000, 10 / 400.0f + 0.01f}, {1000, 2000, 2}, {800, 600, 2},
        {0, 0, 0.01f},    {5, 0, 2},                       {5, -2000, 0.01f},
    };
    for (auto [speed, torque, drag] : cases) {
        const float got = driving::LinearDrag(speed, torque);
        EXPECT_FALSE(std::isnan(got)) << speed << " m/s, torque " << torque;
        EXPECT_FLOAT_EQ(got, drag) << speed << " m/s, torque " << torque;
    }
}

TEST(DrivingRules, AngularDragWithTheInvertedClampOfLowStability) {
    // The event rows fit speed / 40 at stability 1, and the free drive rows speed * stability / 5.
    // With stability 0.01 a speed of 20 gives 0.04, under the lower bound, hence 0.05; a speed of
    // 100 gives 0.2, hence the upper bound of 0.01. The order of the two comparisons therefore
    // matters, and std::clamp is no substitute because it requires ordered bounds.
    struct Case { const char* what; float speed, stability; bool freeDrive; float drag; } cases[] = {
        {"event, ordinary", 10, 1, false, 0.25f},
        {"event, capped at half the stability", 100, 1, false, 0.5f},
        {"event, floor", 0, 1, false, 0.05f},
        // Stability 0.05 puts the upper bound (0.025) below the lower one (0.05):
        // the lower bound below it, the upper bound otherwise.
        {"event, inverted bounds, slow", 1, 0.05f, false, 0.05f},
        {"event, inverted bounds, fast", 100, 0.05f, false, 0.025f},
        {"free drive", 2, 1, true, 0.4f},
        {"free drive, capped at the stability", 20, 1, true, 1},
        {"free drive, inverted bounds, slow", 20, 0.01f, true, 0.05f},
        {"free drive, inverted bounds, fast", 100, 0.01f, true, 0.01f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(driving::AngularDrag(c.speed, c.stability, c.freeDrive), c.drag) << c.what;
}

TEST(DrivingRules, GaugeSpeedUsesThreePointOneFour) {
    // 0.3 m tyre, 3000 rpm, final 4, gear 1.5: 0.3 * 3000 / 6 * 2 * 3.14 / 60 * 4.
    EXPECT_FLOAT_EQ(driving::GaugeSpeed(100, 0.3f, 3000, 4, 1.5f), 0.3f * 3000 / 6 * 2 * 3.14f / 60 * 4);
    // The tolerance tells 3.14 from a fuller pi, which would give about 62.83.
    EXPECT_NEAR(driving::GaugeSpeed(100, 0.3f, 3000, 4, 1.5f), 62.8f, 0.001f);
    // A first argument of zero or less gives zero, whatever the other values are.
    EXPECT_FLOAT_EQ(driving::GaugeSpeed(0, 0.3f, 3000, 4, 1.5f), 0);
    EXPECT_FLOAT_EQ(driving::GaugeSpeed(-50, 0.3f, 3000, 4, 1.5f), 0);
}

TEST(DrivingRules, TyreWearBySlipAndWheelSpeed) {
    // A tyre spinning at 4000 rpm with a longitudinal slip of 1 loses about 0.9 a second.
    EXPECT_NEAR(driving::TyreWear(1, 0, 1, 4000, 5), 0.9f, 1e-5f);
    // The rows fit time * (mean of the absolute slips + rpm / 1000) / quality. Here the mean of
    // 0.4 and 0.2 is 0.3 with no wheel speed; the row above is (0.5 + 4) / 5 = 0.9.
    EXPECT_NEAR(driving::TyreWear(0.02f, -0.4f, 0.2f, 0, 5), 0.02f * 0.3f / 5, 1e-7f);
    // A slow reverse with little slip gives a little back.
    EXPECT_LT(driving::TyreWear(0.02f, 0, 0, -300, 5), 0);
}

TEST(DrivingRules, TyreWearOfAnInvalidQualityIsTheDefaultsWear) {
    const float defaultWear = 0.9f;  // 4000 rpm, slip 1, for a second at quality 5
    // Wear is inversely proportional to quality: 2.5 doubles the default and 10 halves it. Zero,
    // negative, infinite and NaN qualities are worn as quality 5, so none of them reaches the
    // division.
    struct Case { float quality; bool valid; float wear; } cases[] = {
        {5, true, defaultWear},         {2.5f, true, defaultWear * 2},   {10, true, defaultWear / 2},
        {0.5f, true, defaultWear * 10}, {0, false, defaultWear},         {-0.0f, false, defaultWear},
        {-5, false, defaultWear},       {NAN, false, defaultWear},       {INFINITY, false, defaultWear},
        {-INFINITY, false, defaultWear},
    };
    for (auto [quality, valid, wear] : cases) {
        EXPECT_EQ(driving::IsValidTyreQuality(quality), valid) << quality;
        EXPECT_NEAR(driving::TyreWear(1, 0, 1, 4000, quality), wear, 1e-5f) << quality;
    }
}

TEST(DrivingRules, CompoundGripTable) {
    struct Case { int compound; float side, forward; } cases[] = {
        {0, 0.3f, 1.0f}, {1, 0.7f, 1.2f}, {2, 1.0f, 1.6f}, {3, 0.4f, 1.7f},
    };
    for (auto [compound, side, forward] : cases) {
        auto grip = driving::CompoundGripOf(compound);
        // The result is empty for an unknown compound, so it has to be checked before it is
        // dereferenced.
        ASSERT_TRUE(grip) << compound;
        EXPECT_FLOAT_EQ(grip->side, side) << compound;
        EXPECT_FLOAT_EQ(grip->forward, forward) << compound;
    }
    EXPECT_FALSE(driving::CompoundGripOf(7));
    EXPECT_FALSE(driving::CompoundGripOf(-1));
}

TEST(DrivingRules, WheelParticleRates) {
    const float q = 1;  // quality 5
    // The rate is throttle times absolute slip times 50, capped at 50: a slip of 1.5 at throttle
    // 0.4 gives 30, and a slip of 3 at full throttle is cut from 150. A slip of 0.98 is still too
    // small for smoke.
    struct Rear { float slip, throttle, rate; } rear[] = {
        {0.98f, 1, 0}, {1.0f, 1, 50}, {1.0f, 0.5f, 25}, {-1.2f, 1, 50}, {3, 1, 50}, {1.5f, 0.4f, 0.4f * 75},
    };
    for (auto [slip, throttle, rate] : rear)
        EXPECT_FLOAT_EQ(driving::RearSmokeRate(true, throttle, slip, q), rate) << slip << " at throttle " << throttle;
    EXPECT_FLOAT_EQ(driving::RearSmokeRate(true, 1, 1.0f, 0.5f), 25) << "quality scales it";
    EXPECT_EQ(driving::RearSmokeRate(false, 1, 2, q), 0) << "airborne";

    // 800 times the spin, capped at 250: 0.3 gives 240, while 0.5 would give 400. Backward spin
    // gives none.
    struct Sparks { float spin, rate; } sparks[] = {{-0.2f, 0}, {0, 0}, {0.1f, 80}, {0.3f, 240}, {0.5f, 250}, {2, 250}};
    for (auto [spin, rate] : sparks) EXPECT_FLOAT_EQ(driving::SparksRate(true, spin), rate) << spin;
    EXPECT_EQ(driving::SparksRate(false, 1), 0);

    // A quarter of the third or fourth argument is scaled by the second and by 200: 0.1 gives 5.
    // In the next row 4 would give 200 and is capped at 50.
    EXPECT_FLOAT_EQ(driving::FrontSmokeRate(true, 1, 0.1f, 0.0f, 0, q), 1 * 0.025f * 200);
    EXPECT_FLOAT_EQ(driving::FrontSmokeRate(true, 1, 0.0f, 4.0f, 1, q), 50) << "capped";
    EXPECT_FLOAT_EQ(driving::FrontSmokeRate(true, 0.2f, 0.0f, 0.4f, -1, q), 0.2f * 0.1f * 200) << "turning backwards";
    EXPECT_EQ(driving::FrontSmokeRate(false, 1, 1, 1, 1, q), 0);
}

TEST(DrivingRules, FreeDriveScenesByName) {
    // The match is on part of the name and is case-sensitive, so the lower-case "freeroam" does
    // not count.
    struct Case { const char* scene; bool freeDrive; } cases[] = {
        {"Practice Arena", true}, {"01 - Freeroam Docks", true}, {"ZZTestDrive", true},
        {"02 - Stadium", false},  {"freeroam", false},           {"", false},
    };
    for (auto [scene, freeDrive] : cases) EXPECT_EQ(driving::IsFreeDriveScene(scene), freeDrive) << scene;
}

TEST(DrivingRules, EngineLimitedWheelSpeedMatchesTheEngineSpeedRule) {
    // The engine's range is divided by 0.7 and both ratios: 7300 / 7.33 is about 996 rpm in first
    // gear. A ratio's sign is ignored, and a zero or NaN ratio gives 0. Equal limits count as a
    // range of 1, so the bound stays above zero.
    struct Case {
        const char* label;
        float minRPM, maxRPM, finalRatio, ratio, expected;
    } cases[] = {
        {"first gear", 900, 8200, 3.55f, 2.95f, 7300 / (0.7f * 3.55f * 2.95f)},
        {"reverse, negative ratio", 900, 8200, 3.55f, -3.2f, 7300 / (0.7f * 3.55f * 3.2f)},
        {"no gear ratio", 900, 8200, 3.55f, 0, 0},
        {"no final drive", 900, 8200, 0, 2.95f, 0},
        {"a ratio that is not a number", 900, 8200, 3.55f, NAN, 0},
        {"an engine without a speed range still has a bound", 1000, 1000, 3, 3, 1 / (0.7f * 9)},
    };
    for (const Case& c : cases) {
        const float rpm = driving::EngineLimitedWheelRpm(c.minRPM, c.maxRPM, c.finalRatio, c.ratio);
        EXPECT_NEAR(rpm, c.expected, 1e-3f) << c.label;
        if (c.expected > 0) {
            // At that wheel speed the engine speed rule gives the engine's limit.
            driving::EngineTargetInput in;
            in.drivenWheelRpm = rpm;
            in.finalGearRatio = c.finalRatio;
            in.gearRatio = std::fabs(c.ratio);
            in.minRPM = c.minRPM;
            in.maxRPM = c.maxRPM;
            // With equal limits the bound comes from the substituted range of 1, so feeding it
            // back would not land on maxRPM by the same sum.
            if (c.maxRPM > c.minRPM) {
                EXPECT_NEAR(driving::TargetEngineRpm(in), c.maxRPM, 1) << c.label;
            }
        }
    }
}

}  // namespace
