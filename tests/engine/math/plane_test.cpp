/*
 * Checks signed distances, sides and ray hits against a plane through y = 2 that faces up, then a
 * plane built from three points. Rays normalise their direction, so hit distances are in world
 * units whatever length was passed in.
 */
#include "engine/math/plane.h"

#include <gtest/gtest.h>

using engine::Plane;
using engine::Ray;
using engine::Vec3;

TEST(Plane, DistancesSidesAndRaycasts) {
    Plane ground(Vec3::up, Vec3{0, 2, 0});
    // The stored distance is minus the dot product of normal and point: -(1 * 2).
    EXPECT_FLOAT_EQ(ground.distance, -2);
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({3, 5, 1}), 3);
    EXPECT_TRUE(ground.GetSide({0, 3, 0}));
    EXPECT_FALSE(ground.GetSide({0, 1, 0}));
    EXPECT_TRUE(ground.SameSide({0, 5, 0}, {9, 3, 9}));
    EXPECT_EQ(ground.ClosestPointOnPlane({4, 9, 4}), Vec3(4, 2, 4));
    EXPECT_FLOAT_EQ(ground.flipped().GetDistanceToPoint({0, 5, 0}), -3);

    struct Case { const char* label; Ray ray; bool hits; float enter; } cases[] = {
        {"straight down", Ray({0, 10, 0}, {0, -5, 0}), true, 8},
        {"slanted", Ray({0, 3, 0}, {1, -1, 0}), true, 1.41421356f},
        {"parallel", Ray({0, 3, 0}, {1, 0, 0}), false, 0},
        {"pointing away", Ray({0, 3, 0}, {0, 1, 0}), false, -1},
    };
    for (const auto& c : cases) {
        // 99 matches no expected value, so Raycast has to write enter on a miss as well: 0 when
        // parallel, the negative distance when the plane lies behind.
        float enter = 99;
        EXPECT_EQ(ground.Raycast(c.ray, enter), c.hits) << c.label;
        EXPECT_NEAR(enter, c.enter, 1e-5f) << c.label;
    }
    Plane fromPoints({0, 0, 0}, {0, 0, 1}, {1, 0, 0});     // clockwise from above: faces up
    EXPECT_EQ(fromPoints.normal, Vec3::up);
    // Two units along the normalised direction reach z = 3; with the raw length of 3 it would be
    // 7.
    EXPECT_EQ(Ray({1, 1, 1}, {0, 0, 3}).GetPoint(2), Vec3(1, 1, 3));
}
