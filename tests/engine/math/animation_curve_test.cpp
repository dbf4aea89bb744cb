/*
 * Checks curve evaluation between, on and beyond the keys, with the tangents shaping each segment,
 * and the results for curves too small or too odd to interpolate. Times outside the keys take the
 * value of the nearest end key.
 */
#include "engine/math/animation_curve.h"

#include <gtest/gtest.h>

#include <limits>

using engine::AnimationCurve;
using engine::Keyframe;

TEST(AnimationCurve, EvaluatesBetweenAndOutsideItsKeys) {
    // Slopes of 2 at both ends of a rise of 4 over 2 s: a straight line.
    AnimationCurve straight({Keyframe(0, 0, 0, 2), Keyframe(2, 4, 2, 0)});
    // Flat tangents: eases in and out.
    AnimationCurve eased({Keyframe(2, 4, 0, 0), Keyframe(0, 0, 0, 0)});  // keys sorted on the way in
    // A quarter in, the eased curve has covered 3 * 0.25^2 - 2 * 0.25^3 = 0.15625 of its rise of
    // 4, which is 0.625.
    struct Case { const char* label; const AnimationCurve& curve; float time, value; } cases[] = {
        {"straight, a quarter in", straight, 0.5f, 1},
        {"straight, half way", straight, 1, 2},
        {"eased, a quarter in", eased, 0.5f, 0.625f},
        {"eased, half way", eased, 1, 2},
        {"before the first key", eased, -1, 0},
        {"after the last key", eased, 5, 4},
        {"on a key", eased, 2, 4},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.value, 1e-5f) << c.label;
}

TEST(AnimationCurve, PicksTheRightSegmentAndHandlesDegenerateCurves) {
    AnimationCurve torque = AnimationCurve::Linear(0, 0.2f, 0.5f, 1);
    // The tangent of -0.8 is the slope of the straight fall from 1 to 0.6 over 0.5 s.
    torque.AddKey(Keyframe(1, 0.6f, -0.8f, -0.8f));
    EXPECT_EQ(torque.length(), 3);
    EXPECT_NEAR(torque.Evaluate(0.25f), 0.6f, 1e-5f);
    EXPECT_NEAR(torque.Evaluate(0.5f), 1, 1e-5f);
    EXPECT_GT(torque.Evaluate(0.75f), 0.6f);
    EXPECT_LT(torque.Evaluate(0.75f), 1);
    // The refused key leaves the curve as it was; -1 stands in for an index.
    EXPECT_EQ(torque.AddKey(1, 5), -1);                      // a key at that time already

    EXPECT_EQ(AnimationCurve().Evaluate(3), 0);
    EXPECT_EQ(AnimationCurve({Keyframe(1, 7)}).Evaluate(-5), 7);
    // An infinite tangent makes a step: the value 1 holds right up to the next key, then jumps to
    // 3.
    AnimationCurve stepped({Keyframe(0, 1, 0, std::numeric_limits<float>::infinity()), Keyframe(1, 3)});
    EXPECT_EQ(stepped.Evaluate(0.9f), 1);
    EXPECT_EQ(stepped.Evaluate(1), 3);
    EXPECT_EQ(AnimationCurve::Constant(0, 1, 2).Evaluate(0.3f), 2);
    // NaN gives the first key's value instead of spreading into the result.
    EXPECT_EQ(torque.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0.2f);
}
