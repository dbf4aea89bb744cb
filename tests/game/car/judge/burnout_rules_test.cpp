// The judge's and the controller's arithmetic on controlled inputs.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/random/random.h"
#include "game/car/judge/burnout_rules.h"

namespace {

// The factor is 1 + v / 80 with v held between 0 and 70. The fourth row would reach about 216
// without the cap, and 70 gives 1 + 70 / 80 = 1.875. Gears count from 0, so -1 is reverse. A zero
// ratio must not end in a division by zero, and a negative one must not pull the factor below 1.
TEST(BurnoutRules, GearAdjustmentBySpeedAndGear) {
    struct Case { int gear; float radius, rpm, ratio, finalRatio, expected; const char* what; } cases[] = {
        {-1, 0.34f, 6000, 3.5f, 3.7f, 1, "reverse counts as 1"},
        {0, 0.34f, 0, 3.5f, 3.7f, 1, "standing engine"},
        // v = 0.34 * 3000 / (3.5 * 3.7) * 2 * 3.14 / 60 * 2 = 16.49 -> 1 + 16.49 / 80
        {0, 0.34f, 3000, 3.5f, 3.7f, 1 + 16.4899f / 80, "first gear"},
        {4, 0.34f, 9000, 0.8f, 3.7f, 1.875f, "capped at 70"},
        {0, 0.34f, 3000, 0, 3.7f, 1, "no gearing"},
        {0, 0.34f, 3000, -3.5f, 3.7f, 1, "negative speed"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(burnout::GearAdjustment(c.gear, c.radius, c.rpm, c.ratio, c.finalRatio), c.expected, 1e-3f) << c.what;
}

// Above 7000 the slip is scaled by 7000 / torque first, and only then does each wheel have to
// reach 1 to count. At 14000, slips of 1.5 and 4 become 0.75 and 2, and only the 2 is left.
// Testing against 1 before scaling would give 2.75.
TEST(BurnoutRules, SmokeSlipCountsFromThePeakAndScalesDownBigTorque) {
    struct Case { float rl, rr, torque, expected; const char* what; } cases[] = {
        {0.99f, 0.5f, 1000, 0, "below the peak counts nothing"},
        {1, 0, 1000, 1, "the peak itself counts"},
        {3, 4, 7000, 7, "7000 is not scaled"},
        {3, 4, 14000, 3.5f, "14000 halves the slip"},
        {1.5f, 4, 14000, 2, "a wheel scaled below 1 drops out"},
        {-5, 2, 1000, 2, "negative slip counts nothing"},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(burnout::SmokeSlip(c.rl, c.rr, c.torque), c.expected) << c.what;
}

// The gain is slip / 1.4 times a speed factor, the gear factor and the step in 60ths of a second.
// A slip of 14 at 5 m/s gives 10 * 1 * 1.2 = 12. At 30 m/s the speed factor stops at 2 before the
// gear's 1.5 applies, which gives 36.
TEST(BurnoutRules, SmokeGainBySlipAndBodySpeed) {
    struct Case { float slip, speed, gear, expected; const char* what; } cases[] = {
        {14, 0, 1, 0, "a car standing still smokes for nothing"},
        {14, 5, 1, 14 / 1.4f * 1 * 0.02f * 60, "5 m/s counts once"},
        {14, 10, 1, 14 / 1.4f * 2 * 0.02f * 60, "10 m/s counts twice"},
        {14, 30, 1.5f, 14 / 1.4f * 2 * 1.5f * 0.02f * 60, "capped at twice, then the gear factor"},
        {14, -10, 1, 14 / 1.4f * 2 * 0.02f * 60, "backwards counts by magnitude"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(burnout::SmokeGain(c.slip, c.speed, c.gear, 0.02f), c.expected, 1e-4f) << c.what;
}

// At full load the rate is 3 - reliability / 100 degrees a second: 150 gives 1.5 and 400 gives -1.
// Exactly half load already heats, and anything below it cools at the fixed 0.75.
TEST(BurnoutRules, EngineHeatByReliabilityAndLoad) {
    struct Case { float load, reliability, perSecond; const char* what; } cases[] = {
        {0.49f, 0, -0.75f, "below half load it cools"},
        {0.5f, 0, 1.5f, "reliability 0: three times the load"},
        {1, 0, 3, "full load"},
        {1, 150, 1.5f, "reliability 150"},
        {1, 300, 0, "reliability 300 never heats"},
        {1, 400, -1, "above 300 it cools under load"},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(burnout::EngineTemperatureRate(c.load, c.reliability), c.perSecond) << c.what;
}

// Grip is the base times a floor plus a share of health. At health 5 a rear tyre gets 2 * (0.15 +
// 0.5 * 0.05) = 0.35 forward and 0.02 + 0.8 * 0.05 = 0.06 sideways. Negative health counts as 0,
// so the floor holds.
TEST(BurnoutRules, BurstTyreGripsFromTheirBases) {
    struct Case { float health; bool front; float forward, side; } cases[] = {
        {5, true, 1 * (0.5f + 0.025f), 1.15f * (0.02f + 0.04f)},
        {5, false, 2 * (0.15f + 0.025f), 1 * (0.02f + 0.04f)},
        {0, false, 2 * 0.15f, 1 * 0.02f},
        {-10, true, 1 * 0.5f, 1.15f * 0.02f},
    };
    for (const Case& c : cases) {
        // The side function takes no front flag: front and rear differ there only through the base
        // passed in.
        const float fwdBase = c.front ? 1 : 2, sideBase = c.front ? 1.15f : 1;
        EXPECT_FLOAT_EQ(burnout::BurstForwardSlip(fwdBase, c.health, c.front), c.forward) << c.health;
        EXPECT_FLOAT_EQ(burnout::BurstSideSlip(sideBase, c.health), c.side) << c.health;
    }
}

// Each quadrant includes its lower edge and excludes its upper one. Yaw wraps both ways, so -10 is
// read as 350 and falls in quadrant 3.
TEST(BurnoutRules, HeadingQuadrants) {
    struct Case { float yaw; int quadrant; } cases[] = {
        {0, 0}, {89.9f, 0}, {90, 1}, {179.9f, 1}, {180, 2}, {270, 3}, {359.9f, 3}, {360, 0}, {-10, 3},
    };
    for (auto [yaw, quadrant] : cases) EXPECT_EQ(burnout::HeadingQuadrant(yaw), quadrant) << yaw;
}

TEST(BurnoutRules, TargetsFromBaseScoreAndTorque) {
    // The fixed seed makes the 200 draws the same on each run, so a failure can be repeated.
    engine::Random random(7);
    for (int i = 0; i < 200; ++i) {
        const burnout::Targets t = burnout::ScoreTargets(20000, 500, random);
        ASSERT_GE(t.first, 22500);
        ASSERT_LE(t.first, 24000);
        ASSERT_GE(t.first - t.second, 500 - 1e-3f);
        ASSERT_LE(t.first - t.second, 1000 + 1e-3f);
        ASSERT_GE(t.second - t.third, 2500 - 1e-3f);
        ASSERT_LE(t.second - t.third, 3000 + 1e-3f);
    }
    // A small base and torque: the second target is held at 10000, above the
    // first, and the third at 3000.
    const burnout::Targets small = burnout::ScoreTargets(1000, 100, random);
    EXPECT_LT(small.first, 10000);
    EXPECT_EQ(small.second, 10000);
    // The lower gap follows torque, 5 to 6 times it: 2500 to 3000 at 500, and 500 to 600 at 100.
    // It is taken from the second target after that is held at 10000, hence 9400 to 9500.
    EXPECT_GE(small.third, 9400);
    EXPECT_LE(small.third, 9500);
    EXPECT_EQ(burnout::Placing(small.first, small), 1) << "between the first and the second target is first place";
}

// Reaching a target exactly earns its place. Anything under the third target is 4, negative totals
// included.
TEST(BurnoutRules, PlacingAtTheTargets) {
    const burnout::Targets t{30000, 20000, 10000};
    struct Case { float total; int placing; } cases[] = {
        {30000, 1}, {29999.99f, 2}, {20000, 2}, {19999, 3}, {10000, 3}, {9999, 4}, {-5000, 4},
    };
    for (auto [total, placing] : cases) EXPECT_EQ(burnout::Placing(total, t), placing) << total;
}

// The cash is cut to a whole number, not rounded: 999 * 1.2 = 1198.8 pays 1198.
TEST(BurnoutRules, PrizeCashWithMultipliers) {
    struct Case { int prize, rewardMultiplier; float driverCar; int cash; } cases[] = {
        {1000, 1, 1, 1000}, {1000, 2, 1, 2000}, {1000, 1, 1.2f, 1200}, {1000, 2, 1.2f, 2400}, {999, 1, 1.2f, 1198},
    };
    for (auto [prize, mult, driver, cash] : cases)
        EXPECT_EQ(burnout::PrizeCash(prize, mult, driver), cash) << prize << " x" << mult << " x" << driver;
}

TEST(BurnoutRules, PrizesScaledByTheReceiveMultiplier) {
    EXPECT_EQ(burnout::ScaledPrize(1000, 1.25f), 1250);
    EXPECT_EQ(burnout::ScaledPrize(999, 0.5f), 499);
    // -499.5 becomes -499; rounding down would give -500.
    EXPECT_EQ(burnout::ScaledPrize(-999, 0.5f), -499) << "toward zero";
}

}  // namespace
