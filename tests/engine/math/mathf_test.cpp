/*
 * Checks the scalar helpers: angle differences and blends, wrapping, interpolation, rounding and
 * damped motion. The angle functions build on the short way round and may return values past 360
 * instead of wrapping them. SmoothDamp keeps its state in the velocity the caller passes in, so
 * one variable has to follow one motion from call to call.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

namespace Mathf = engine::Mathf;

TEST(Mathf, AnglesTakeTheShortWayRound) {
    // Differences fall above -180 and up to 180: exactly half a turn comes out as +180 in both
    // directions, and 0 to 190 becomes -170.
    struct Case { float current, target, delta; } cases[] = {
        {350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, -180, 180}, {720, 10, 10}, {-90, 90, 180}, {0, 190, -170},
    };
    for (auto c : cases) EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.current, c.target), c.delta) << c.current << "->" << c.target;
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);  // through 0, not back through 180
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 2), 370);     // t clamped
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
    // A step that covers the remaining 20 degrees returns the target as given, 10, where LerpAngle
    // at its end gives 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 50), 10);
}

TEST(Mathf, RepeatPingPongAndInterpolation) {
    // PingPong with length 2 repeats every 4: 5 wraps to 1 on the way up, while -0.5 wraps to 3.5
    // on the way down and gives 4 - 3.5 = 0.5. SmoothStep at 0.25 is 0.15625 of the way, hence
    // 1.5625.
    struct Case { const char* label; float got, want; } cases[] = {
        {"Repeat(7, 3)", Mathf::Repeat(7, 3), 1},
        {"Repeat(-1, 3)", Mathf::Repeat(-1, 3), 2},
        {"Repeat(3, 3)", Mathf::Repeat(3, 3), 0},
        {"PingPong(3, 2)", Mathf::PingPong(3, 2), 1},
        {"PingPong(5, 2)", Mathf::PingPong(5, 2), 1},
        {"PingPong(-0.5, 2)", Mathf::PingPong(-0.5f, 2), 0.5f},
        {"InverseLerp(10, 20, 15)", Mathf::InverseLerp(10, 20, 15), 0.5f},
        {"InverseLerp(10, 20, 30)", Mathf::InverseLerp(10, 20, 30), 1},
        {"InverseLerp(5, 5, 5)", Mathf::InverseLerp(5, 5, 5), 0},
        {"Lerp(0, 10, 1.5)", Mathf::Lerp(0, 10, 1.5f), 10},
        {"LerpUnclamped(0, 10, 1.5)", Mathf::LerpUnclamped(0, 10, 1.5f), 15},
        {"MoveTowards(0, 10, 3)", Mathf::MoveTowards(0, 10, 3), 3},
        {"MoveTowards(0, 10, 30)", Mathf::MoveTowards(0, 10, 30), 10},
        {"MoveTowards(0, -10, 3)", Mathf::MoveTowards(0, -10, 3), -3},
        {"Clamp(5, 0, 3)", Mathf::Clamp(5.0f, 0.0f, 3.0f), 3},
        {"Clamp01(-1)", Mathf::Clamp01(-1), 0},
        {"SmoothStep(0, 10, 0.25)", Mathf::SmoothStep(0, 10, 0.25f), 1.5625f},
    };
    for (auto c : cases) EXPECT_FLOAT_EQ(c.got, c.want) << c.label;
}

TEST(Mathf, SignRoundingAndApproximately) {
    EXPECT_EQ(Mathf::Sign(0), 1);                            // zero counts as positive
    EXPECT_EQ(Mathf::Sign(-0.0f), 1);
    EXPECT_EQ(Mathf::Sign(-3), -1);
    // Halves go to the even neighbour: 2.5 to 2, but 3.5 to 4.
    struct Case { float value; int rounded; } cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {0.5f, 0}, {1.5f, 2}, {2.6f, 3}};
    for (auto c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.rounded) << c.value;
        EXPECT_EQ(Mathf::Round(c.value), static_cast<float>(c.rounded)) << c.value;
    }
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(0.1f), 1);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0000001f));
    EXPECT_TRUE(Mathf::Approximately(0.1f + 0.2f, 0.3f));
    // The tolerance grows with the values: a gap of about 1e-7 passes next to 1 but not next to 0.
    EXPECT_FALSE(Mathf::Approximately(0, 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1000, 1000.01f));
}

TEST(Mathf, SmoothDampFollowsTheSpringAndNeverOvershoots) {
    float velocity = 0;
    // Starting from rest, the first step covers little of the 10 units but leaves a velocity for
    // the next call to build on.
    float first = Mathf::SmoothDamp(0, 10, velocity, 1, Mathf::Infinity, 0.1f);
    EXPECT_NEAR(first, 0.172636f, 1e-5f);
    EXPECT_NEAR(velocity, 3.275788f, 1e-5f);
    float value = first;
    // 200 steps of 0.1 s make 20 s, twenty times the smoothing time, so the value has had time to
    // settle.
    for (int i = 0; i < 200; ++i) {
        value = Mathf::SmoothDamp(value, 10, velocity, 1, Mathf::Infinity, 0.1f);
        ASSERT_LE(value, 10) << "step " << i;
    }
    EXPECT_NEAR(value, 10, 1e-3f);

    // The call reads velocity as well as writing it, so it is cleared before another motion
    // starts.
    velocity = 0;                                            // speed limit: at most maxSpeed * smoothTime of change
    float limited = Mathf::SmoothDamp(0, 100, velocity, 1, 5, 0.1f);
    // A separate velocity keeps the limited call's result out of the unlimited one.
    float freeVelocity = 0;
    EXPECT_LT(limited, Mathf::SmoothDamp(0, 100, freeVelocity, 1, Mathf::Infinity, 0.1f));

    velocity = 0;                                            // no time passes: nothing moves, nothing breaks
    EXPECT_FLOAT_EQ(Mathf::SmoothDamp(3, 3, velocity, 1, Mathf::Infinity, 0), 3);
    EXPECT_FLOAT_EQ(velocity, 0);

    velocity = 0;
    // The result is not wrapped, so moving the short way from 350 shows as a value above 350.
    float angle = Mathf::SmoothDampAngle(350, 10, velocity, 0.2f, Mathf::Infinity, 0.05f);
    EXPECT_GT(angle, 350);                                   // heads up through 360, not down through 180
}
