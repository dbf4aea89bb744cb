/*
 * Checks rotations built from Euler angles, axes and look directions, their conversion back to
 * angles, and the blends between them. Most results are judged by turning a vector and comparing
 * components, since different angles can describe the same turn. The exception is eulerY, a
 * shortcut that must give the same bits as the y of eulerAngles.
 */
#include "engine/math/quat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using engine::Quat;
using engine::Vec3;

namespace {
// Compares component by component with an absolute tolerance; the label tells which table row
// failed.
void ExpectNear(Vec3 actual, Vec3 expected, const char* label, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol) << label;
    EXPECT_NEAR(actual.y, expected.y, tol) << label;
    EXPECT_NEAR(actual.z, expected.z, tol) << label;
}
}  // namespace

TEST(Quat, EulerTurnsTheEngineWay) {
    struct Case { const char* label; Vec3 euler; Vec3 in; Vec3 out; } cases[] = {
        {"yaw 90 turns forward to right", {0, 90, 0}, Vec3::forward, Vec3::right},
        {"pitch 90 turns forward to down", {90, 0, 0}, Vec3::forward, Vec3::down},
        {"roll 90 turns right to up", {0, 0, 90}, Vec3::right, Vec3::up},
        // z first, then x, then y: roll right to up, pitch up to forward, yaw forward to right.
        {"order z, x, y", {90, 90, 90}, Vec3::right, Vec3::right},
        {"identity", {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) ExpectNear(Quat::Euler(c.euler) * c.in, c.out, c.label);
}

TEST(Quat, EulerEqualsComposedAxisRotations) {
    // The rightmost factor acts first: roll by 10 about forward, then pitch by 20 about right,
    // then yaw by 30 about up. Reordering the factors would give another rotation.
    Quat composed = Quat::AngleAxis(30, Vec3::up) * Quat::AngleAxis(20, Vec3::right) *
                    Quat::AngleAxis(10, Vec3::forward);
    EXPECT_TRUE(Quat::Euler(20, 30, 10) == composed);
}

TEST(Quat, EulerAnglesRoundTrip) {
    // Angles come back within one turn, so -10 returns as 350 and 370 as 10. The tiny negative yaw
    // is the exception and keeps its sign.
    struct Case { Vec3 in; Vec3 out; } cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{0, -10, 0}, {0, 350, 0}},
        {{-30, 0, 0}, {330, 0, 0}},
        {{0, 0, 270}, {0, 0, 270}},
        {{90, 45, 0}, {90, 45, 0}},                          // straight down: all turn in y
        {{0, 370, 0}, {0, 10, 0}},
        {{0, -0.001f, 0}, {0, -0.001f, 0}},                 // a hair below a whole turn stays negative
        {{0, 359.9f, 0}, {0, 359.9f, 0}},
    };
    for (const auto& c : cases) {
        Vec3 e = Quat::Euler(c.in).eulerAngles();
        // Angles are compared as plain numbers, so 350 in place of -10 matters here. The tolerance
        // is wider than the default, leaving room for rounding in the two conversions.
        ExpectNear(e, c.out, "euler", 2e-3f);
    }
}

TEST(Quat, EulerYIsExactlyTheEulerAnglesY) {
    // Bit for bit: the follow camera turns by it and its place must not move.
    struct Case { const char* label; Quat q; } cases[] = {
        {"level", Quat::Euler(0, 123.4f, 0)},
        {"tilted and rolled", Quat::Euler(17, 301, -42)},
        {"straight down", Quat::Euler(90, 45, 0)},
        {"straight up", Quat::Euler(-90, 200, 10)},
        {"a hair below a whole turn", Quat::Euler(0, -0.001f, 0)},
        {"not unit length", Quat{0.1f, 0.7f, -0.2f, 1.9f}},
    };
    for (const auto& c : cases) {
        const float y = c.q.eulerAngles().y, fast = c.q.eulerY();
        // Comparing bytes is stricter than ==, which would treat 0 and -0 as equal.
        EXPECT_EQ(std::memcmp(&y, &fast, sizeof y), 0) << c.label << ": " << y << " vs " << fast;
    }
    for (int i = 0; i < 2000; ++i) {  // a sweep through poses a car takes
        const float a = static_cast<float>(i);
        // Pitch stays within 89.99 degrees and so short of straight up or down, which the table
        // above covers. Yaw runs to about 1461 degrees, just over four turns, and roll swings
        // within 179 either way.
        const Quat q = Quat::Euler(std::sin(a) * 89.99f, a * 0.731f, std::cos(a * 1.3f) * 179);
        const float y = q.eulerAngles().y, fast = q.eulerY();
        ASSERT_EQ(std::memcmp(&y, &fast, sizeof y), 0) << i;
    }
}

TEST(Quat, InverseUndoesRotation) {
    Quat q = Quat::Euler(12, 34, 56);
    ExpectNear(Quat::Inverse(q) * (q * Vec3{1, 2, 3}), {1, 2, 3}, "inverse");
    // A rotation times its inverse is the identity, checked on the quaternion itself and not only
    // through one vector.
    EXPECT_TRUE(q * Quat::Inverse(q) == Quat::identity);
}

TEST(Quat, AngleAxisAndAngle) {
    ExpectNear(Quat::AngleAxis(90, {0, 5, 0}) * Vec3::forward, Vec3::right, "unnormalised axis");
    // A zero axis gives no direction to turn about, so the result is no rotation rather than NaN.
    EXPECT_TRUE(Quat::AngleAxis(45, Vec3::zero) == Quat::identity);
    EXPECT_NEAR(Quat::Angle(Quat::identity, Quat::Euler(0, 90, 0)), 90, 1e-3f);
    // The angle between rotations is the short way round: 20, not 340.
    EXPECT_NEAR(Quat::Angle(Quat::Euler(0, 350, 0), Quat::Euler(0, 10, 0)), 20, 1e-3f);
}

TEST(Quat, TurnsFrom350To10ThroughZero) {
    Quat from = Quat::Euler(0, 350, 0), to = Quat::Euler(0, 10, 0);
    // The short way is 20 degrees, so a quarter of it from 350 is 355. Going the long way would
    // pass through 180 instead of 0.
    struct Case { const char* label; Quat q; float yaw; } cases[] = {
        {"slerp half way", Quat::Slerp(from, to, 0.5f), 0},
        {"slerp a quarter", Quat::Slerp(from, to, 0.25f), 355},
        {"lerp a quarter", Quat::Lerp(from, to, 0.25f), 355},
        {"rotate towards by 5", Quat::RotateTowards(from, to, 5), 355},
        {"rotate towards past the end", Quat::RotateTowards(from, to, 90), 10},
        {"slerp clamps t", Quat::Slerp(from, to, 3), 10},
    };
    for (const auto& c : cases) {
        float yaw = c.q.eulerAngles().y;
        // A yaw of 359.999 against 0 gives 539.999, then 179.999 after fmod, and finally -0.001,
        // so it counts as close.
        float off = std::fmod(std::fabs(yaw - c.yaw) + 180.0f, 360.0f) - 180.0f;  // 0 and 360 are the same
        EXPECT_NEAR(off, 0, 1e-2f) << c.label << ": yaw " << yaw;
    }
    // 1.5 times the 20 degrees from 350 ends at 380, the same as 20. Comparing turned vectors
    // avoids the wrap.
    ExpectNear(Quat::SlerpUnclamped(from, to, 1.5f) * Vec3::forward, Quat::Euler(0, 20, 0) * Vec3::forward, "unclamped");
}

TEST(Quat, LookAndFromToRotations) {
    // Looking straight up runs along the default up vector, and a half turn can go about many
    // axes. For those rows only the vector with one clear answer is checked.
    struct Case { const char* label; Quat q; Vec3 in; Vec3 out; } cases[] = {
        {"look right", Quat::LookRotation(Vec3::right), Vec3::forward, Vec3::right},
        {"look right keeps up", Quat::LookRotation(Vec3::right), Vec3::up, Vec3::up},
        {"look down the x axis, rolled", Quat::LookRotation(Vec3::right, Vec3::forward), Vec3::up, Vec3::forward},
        {"look straight up", Quat::LookRotation(Vec3::up), Vec3::forward, Vec3::up},
        {"look at nothing", Quat::LookRotation(Vec3::zero), Vec3::forward, Vec3::forward},
        {"from forward to right", Quat::FromToRotation(Vec3::forward, Vec3::right), Vec3::forward, Vec3::right},
        {"from up to a slant", Quat::FromToRotation(Vec3::up, {1, 1, 0}), Vec3::up, Vec3{1, 1, 0}.normalized()},
        {"from forward to back", Quat::FromToRotation(Vec3::forward, Vec3::back), Vec3::forward, Vec3::back},
    };
    for (const auto& c : cases) ExpectNear(c.q * c.in, c.out, c.label);
    EXPECT_TRUE(Quat::LookRotation(Vec3::right) == Quat::Euler(0, 90, 0));
    Vec3 e = Quat::LookRotation(Vec3::up).eulerAngles();
    // Looking up is a pitch of -90, reported as 270. Only x is checked, because yaw and roll turn
    // about the same line here.
    EXPECT_NEAR(e.x, 270, 1e-3f);
}
