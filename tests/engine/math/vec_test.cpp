/*
 * Checks vector arithmetic, lengths, blends, angles, projections, conversions and printing, mostly
 * on Vec3. Equality is approximate, so the EXPECT_EQ checks on vectors allow small rounding
 * errors, while scalar results use gtest's own tolerances. Directions follow a left-handed frame
 * with y up and z forward.
 */
#include "engine/math/vec.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

TEST(Vec3, ArithmeticAndProducts) {
    Vec3 a{1, 2, 3}, b{4, -5, 6};
    EXPECT_EQ(a + b, Vec3(5, -3, 9));
    EXPECT_EQ(a - b, Vec3(-3, 7, -3));
    EXPECT_EQ(a * 2, Vec3(2, 4, 6));
    EXPECT_EQ(2 * a, Vec3(2, 4, 6));
    EXPECT_EQ(a / 2, Vec3(0.5f, 1, 1.5f));
    // 1 * 4 - 2 * 5 + 3 * 6 = 12.
    EXPECT_FLOAT_EQ(Vec3::Dot(a, b), 12);
    // Left-handed: right x up = forward.
    EXPECT_EQ(Vec3::Cross(Vec3::right, Vec3::up), Vec3::forward);
    EXPECT_EQ(Vec3::Cross(Vec3::up, Vec3::forward), Vec3::right);
    // Its x is 2 * 6 - 3 * (-5) = 27.
    EXPECT_EQ(engine::Cross(a, b), Vec3(27, 6, -13));
}

TEST(Vec3, LengthsAndNormalising) {
    // The tiny vector still reports its true length; only normalising treats it as zero, which
    // avoids dividing by almost nothing.
    struct Case { Vec3 v; float magnitude; Vec3 normalized; } cases[] = {
        {{3, 4, 0}, 5, {0.6f, 0.8f, 0}},
        {{0, 0, 0}, 0, {0, 0, 0}},
        {{0.000001f, 0, 0}, 0.000001f, {0, 0, 0}},          // below 1e-5: treated as zero
        {{0, -2, 0}, 2, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(c.v.magnitude(), c.magnitude) << c.v.x << "," << c.v.y;
        EXPECT_EQ(c.v.normalized(), c.normalized) << c.v.x << "," << c.v.y;
    }
    EXPECT_FLOAT_EQ(Vec3(1, 2, 2).sqrMagnitude(), 9);
    EXPECT_FLOAT_EQ(Vec3::Distance({1, 1, 1}, {1, 4, 5}), 5);
}

TEST(Vec3, EqualityIsApproximate) {
    // A difference of 1e-6 counts as equal and 1e-4 does not. Such an equality is not transitive,
    // so it does not suit exact lookups.
    EXPECT_TRUE(Vec3(1, 2, 3) == Vec3(1.000001f, 2, 3));
    EXPECT_FALSE(Vec3(1, 2, 3) == Vec3(1.0001f, 2, 3));
    EXPECT_TRUE(Vec3(1, 2, 3) != Vec3(1.0001f, 2, 3));
}

TEST(Vec3, LerpClampsButUnclampedDoesNot) {
    // Outside 0 to 1 the two part: t = 2 stops at 10 when clamped and runs on to 20 when not.
    struct Case { float t; Vec3 clamped; Vec3 unclamped; } cases[] = {
        {0.25f, {2.5f, 0, 0}, {2.5f, 0, 0}},
        {-1, {0, 0, 0}, {-10, 0, 0}},
        {2, {10, 0, 0}, {20, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Vec3::Lerp({0, 0, 0}, {10, 0, 0}, c.t), c.clamped) << "t=" << c.t;
        EXPECT_EQ(Vec3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, c.t), c.unclamped) << "t=" << c.t;
    }
}

TEST(Vec3, AnglesAndProjections) {
    EXPECT_FLOAT_EQ(Vec3::Angle(Vec3::forward, Vec3::right), 90);
    EXPECT_FLOAT_EQ(Vec3::Angle(Vec3::forward, Vec3::back), 180);
    EXPECT_FLOAT_EQ(Vec3::Angle(Vec3::zero, Vec3::right), 0);  // undefined: zero
    // The sign depends on the axis: seen about up, turning from forward to right is positive and
    // to left is negative.
    EXPECT_FLOAT_EQ(Vec3::SignedAngle(Vec3::forward, Vec3::right, Vec3::up), 90);
    EXPECT_FLOAT_EQ(Vec3::SignedAngle(Vec3::forward, Vec3::left, Vec3::up), -90);
    EXPECT_EQ(Vec3::ProjectOnPlane({1, 2, 3}, Vec3::up), Vec3(1, 0, 3));
    // The length of the target vector cancels out: 10 / 25 * 5 = 2.
    EXPECT_EQ(Vec3::Project({1, 2, 3}, {0, 5, 0}), Vec3(0, 2, 0));
    // Only the part along the normal flips, so y goes from -1 to 1 and x stays.
    EXPECT_EQ(Vec3::Reflect({1, -1, 0}, Vec3::up), Vec3(1, 1, 0));
    EXPECT_EQ(Vec3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), Vec3(3, 0, 0));
    // A step longer than the way left stops on the target.
    EXPECT_EQ(Vec3::MoveTowards({0, 0, 0}, {10, 0, 0}, 30), Vec3(10, 0, 0));
    EXPECT_EQ(Vec3::ClampMagnitude({0, 10, 0}, 2), Vec3(0, 2, 0));
}

TEST(Vec2, BasicsAndConversions) {
    EXPECT_EQ(Vec2(3, 4).normalized(), Vec2(0.6f, 0.8f));
    EXPECT_FLOAT_EQ(Vec2::Angle(Vec2::right, Vec2::up), 90);
    // In the plane, turning from right to up counts as positive.
    EXPECT_FLOAT_EQ(Vec2::SignedAngle(Vec2::right, Vec2::up), 90);
    EXPECT_EQ(Vec2(Vec3(1, 2, 3)), Vec2(1, 2));
    EXPECT_EQ(Vec3(Vec2(1, 2)), Vec3(1, 2, 0));
    // The product of two vectors is taken component by component; it is not the dot product, which
    // would be 11.
    EXPECT_EQ(Vec2(1, 2) * Vec2(3, 4), Vec2(3, 8));
}

TEST(Vec4, Basics) {
    Vec4 v{1, 2, 3, 4};
    EXPECT_FLOAT_EQ(Vec4::Dot(v, Vec4::one), 10);
    EXPECT_EQ(Vec4::Lerp(Vec4::zero, v, 0.5f), Vec4(0.5f, 1, 1.5f, 2));
    EXPECT_EQ(v.xyz(), Vec3(1, 2, 3));
}

TEST(Vec3, SlerpTurnsAndBlendsLength) {
    // Direction and length blend separately: lengths 2 and 4 meet at 3, and 3 * 0.7071 = 2.1213 on
    // both axes. From a zero vector there is no direction to turn from, so the result is half of
    // the other vector.
    struct Case { const char* label; Vec3 a, b; float t; Vec3 out; } cases[] = {
        {"quarter turn half way", {1, 0, 0}, {0, 0, 1}, 0.5f, {0.70710678f, 0, 0.70710678f}},
        {"length blends", {2, 0, 0}, {0, 4, 0}, 0.5f, {2.12132034f, 2.12132034f, 0}},
        {"same direction", {1, 0, 0}, {3, 0, 0}, 0.5f, {2, 0, 0}},
        {"opposite", {1, 0, 0}, {-1, 0, 0}, 0.5f, {0, 1, 0}},
        {"t clamped", {1, 0, 0}, {0, 1, 0}, 2, {0, 1, 0}},
        {"from zero", {0, 0, 0}, {0, 2, 0}, 0.5f, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        Vec3 v = Vec3::Slerp(c.a, c.b, c.t);
        EXPECT_NEAR(v.magnitude(), c.out.magnitude(), 1e-4f) << c.label;
        // Opposite vectors can turn through many planes, so only the length and the right angle to
        // the start are checked. The label goes into a std::string because comparing char pointers
        // would not compare the text.
        if (std::string(c.label) != "opposite") EXPECT_TRUE(v == c.out) << c.label << ": " << v.x << "," << v.y << "," << v.z;
        else EXPECT_NEAR(Vec3::Dot(v, c.a), 0, 1e-4f) << c.label;  // any right angle will do
    }
}

TEST(Vec3, SmoothDampApproachesWithoutOvershoot) {
    Vec3 velocity;
    Vec3 position{0, 0, 0};
    Vec3 target{10, 0, 0};
    // 100 steps of 0.1 s make 10 s, five times the smoothing time of 2. The same velocity goes
    // into each call, since it carries the motion from step to step.
    for (int i = 0; i < 100; ++i) {
        position = Vec3::SmoothDamp(position, target, velocity, 2, std::numeric_limits<float>::infinity(), 0.1f);
        ASSERT_LE(position.x, 10) << "step " << i;
    }
    EXPECT_NEAR(position.x, 10, 0.1f);
    Vec3 limitedVelocity;
    // With a top speed of 1 and a smoothing time of 1, the pull towards the target 100 away is cut
    // to 1 unit; the small extra in the check allows for rounding.
    Vec3 limited = Vec3::SmoothDamp({0, 0, 0}, {100, 0, 0}, limitedVelocity, 1, 1, 1);
    EXPECT_LE(limited.x, 1.0001f);                          // at most maxSpeed * smoothTime of change
}

TEST(Vec3, PrintsReadably) {
    std::ostringstream out;
    // Whole numbers print without a decimal point, and both vector types use the same bracketed
    // form.
    out << Vec3(1, 2.5f, -3) << ' ' << Vec2(0, 1);
    EXPECT_EQ(out.str(), "(1, 2.5, -3) (0, 1)");
}
