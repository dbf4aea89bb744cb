/*
 * Checks the camera's arithmetic on plain values, with no engine or scene. The functions pick the
 * next list entry, blend angles and positions, project a point on a rail, choose a drone path, and
 * limit or lean an angle. Most tests are tables of labelled cases, so a new edge case is one more
 * row. The follow blend is run over many frames instead, because its promise is about the sum of
 * the steps.
 */
#include "game/camera/camera_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/math/mathf.h"

namespace {

using engine::Vec3;

// An index outside the list restarts at 0 and isn't folded back by a remainder: (7 + 1) % 3 would
// be 2, but 0 is expected. An empty list also gives 0, so a caller has to check the count before
// using the index.
TEST(CameraMath, NextIndexWrapsPastTheEndAndFromPhotoModesMinusOne) {
    struct Case { const char* label; int current, count, next; } cases[] = {
        {"first to second", 0, 3, 1},
        {"middle", 1, 3, 2},
        {"last wraps", 2, 3, 0},
        {"past the end wraps", 7, 3, 0},
        {"minus one from photo mode", -1, 3, 0},
        {"far below zero", -5, 3, 0},
        {"a list of one", 0, 1, 0},
        {"an empty list", 0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(camera::NextIndex(c.current, c.count), c.next) << c.label;
}

// The result isn't brought back into 0 to 360: from 350 to 10 the gap is +20, so half way is 360
// and all the way is 370. Code that compares such yaws has to allow for whole turns.
TEST(CameraMath, TurningTakesTheShortWayRoundZero) {
    struct Case { const char* label; float yaw, want, t, expected; } cases[] = {
        {"350 to 10 goes up through 360", 350, 10, 0.5f, 360},
        {"10 to 350 goes down through 0", 10, 350, 0.5f, 0},
        {"plain", 90, 180, 0.5f, 135},
        {"all the way", 350, 10, 1, 370},
        {"no blend", 350, 10, 0, 350},
    };
    for (const Case& c : cases) EXPECT_NEAR(camera::TurnTowards(c.yaw, c.want, c.t), c.expected, 1e-3f) << c.label;
}

TEST(CameraMath, FollowBlendClosesTheSameShareOfTheGapAtAnyFrameRate) {
    // Gap left after 0.5 s of frames, as a share of the first gap.
    for (const float fps : {20.0f, 30.0f, 60.0f, 144.0f}) {
        float gap = 1;
        const int frames = static_cast<int>(std::lround(fps * 0.5f));
        // Each frame leaves 1 - blend of the gap, and the product over 0.5 s must be e^-2.5, about
        // 0.082, at each rate. A plain blend of 5 times the frame time would fail: at 20 fps it
        // leaves 0.75 to the tenth power, about 0.056.
        for (int i = 0; i < frames; ++i) gap *= 1 - camera::FollowBlend(1 / fps);
        EXPECT_NEAR(gap, std::exp(-2.5f), 1e-4f) << fps << " fps";
    }
    EXPECT_EQ(camera::FollowBlend(0), 0) << "paused";
    EXPECT_LE(camera::FollowBlend(10), 1) << "a very long frame does not overshoot";
}

TEST(CameraMath, PhotoEntryIsTheLastOfItsKind) {
    auto list = [](std::vector<CameraTypes> types) {
        std::vector<CameraPositions> out;
        // Only the type varies between the entries; the other values are the same filler for each.
        for (CameraTypes t : types) out.push_back({{}, {}, {}, 60, t, true});
        return out;
    };
    using T = CameraTypes;
    // The last photo entry is 3 and the answer is 2, the index before it, so that one ordinary
    // advance lands on the photo entry.
    EXPECT_EQ(camera::IndexBeforeLastPhotoEntry(list({T::follow, T::photomode, T::look, T::photomode})), 2);
    // -1 is a real answer here, since NextIndex takes it to 0. That is why "none" has to be an
    // empty optional and not -1.
    EXPECT_EQ(camera::IndexBeforeLastPhotoEntry(list({T::photomode, T::follow})), -1) << "entry 0";
    EXPECT_FALSE(camera::IndexBeforeLastPhotoEntry(list({T::follow, T::look})).has_value()) << "none";
    EXPECT_FALSE(camera::IndexBeforeLastPhotoEntry({}).has_value()) << "empty";
}

// In the bend case, (12, 0, 6) projects onto the first segment at (9, 0, 9), about 4.2 away, and
// onto the second at (13, 0, 7), about 1.4 away, so the second wins. The zero-length segment has
// no direction to project along, and dividing by its length would give no usable point.
TEST(CameraMath, RailProjection) {
    const std::vector<Vec3> straight = {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}};
    const std::vector<Vec3> bend = {{0, 0, 0}, {10, 0, 10}, {20, 0, 0}};
    struct Case { const char* label; std::vector<Vec3> nodes; Vec3 p, expected; } cases[] = {
        {"beside the first segment", straight, {5, 0, 3}, {0, 0, 3}},
        {"beyond the start stops at the start", straight, {0, 0, -30}, {0, 0, 0}},
        {"beyond the end stops at the end", straight, {2, 0, 50}, {0, 0, 20}},
        {"level with the bend takes the nearer projection", bend, {12, 0, 6}, {13, 0, 7}},
        {"a zero-length segment projects onto its start", {{1, 1, 1}, {1, 1, 1}}, {5, 5, 5}, {1, 1, 1}},
        {"one node", {{3, 0, 3}}, {9, 9, 9}, {3, 0, 3}},
    };
    for (const Case& c : cases) {
        const Vec3 got = camera::ProjectOnRail(c.nodes, c.p);
        EXPECT_NEAR((got - c.expected).magnitude(), 0, 1e-4f) << c.label << ": " << got.x << "," << got.y << "," << got.z;
    }
}

// The order of the tests matters: 5 sideways with 0.5 forward counts as standing, although the
// sideways speed alone would mean sliding right. Reversing at 8 gives path 3, so it is the size of
// the forward speed that decides standing, not its sign.
TEST(CameraMath, DronePathFromTheCarsOwnVelocity) {
    struct Case { const char* label; Vec3 v; int path; } cases[] = {
        {"creeping forward while sliding right: standing wins", {5, 0, 0.5f}, 0},
        {"standing", {0, 0, 0}, 0},
        {"sliding right", {5, 0, 2}, 1},
        {"sliding left", {-5, 0, 2}, 2},
        {"driving on with a little drift", {-2, 0, 2}, 3},
        {"reversing fast", {0, 0, -8}, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(camera::DronePathFor(c.v), c.path) << c.label;
}

// At most one full turn is added or taken away before clamping: -380 becomes -20 and 400 becomes
// 40, both then inside their limits.
TEST(CameraMath, ClampAngleWrapsOnceThenClamps) {
    struct Case { float angle, min, max, expected; } cases[] = {
        {45, 10, 80, 45}, {5, 10, 80, 10}, {95, 10, 80, 80}, {-380, -90, 90, -20}, {400, 0, 90, 40},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(camera::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
}

// The roll has the opposite sign to the pull and isn't proportional to it: a pull of 0.5 gives
// 0.25 + 0.15 = 0.4, while a full pull of 1 gives 1. Small pulls therefore lean the camera less
// than in proportion.
TEST(CameraMath, TiltRollLeansAgainstTheSidewaysPull) {
    struct Case { float a, roll; } cases[] = {
        {0, 0}, {-1, 1}, {1, -1}, {-0.5f, 0.25f + 0.25f * 0.6f}, {0.5f, -(0.25f + 0.25f * 0.6f)},
    };
    for (const Case& c : cases) EXPECT_NEAR(camera::TiltTargetRoll(c.a), c.roll, 1e-6f) << c.a;
}

}  // namespace
