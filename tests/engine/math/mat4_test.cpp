/*
 * Checks building transforms from position, rotation and scale, applying them to points and
 * directions, inverting them, and projecting with perspective. Products apply the right-hand
 * factor first, so a TRS matrix scales, rotates and then moves. Vec3 comparison with EXPECT_EQ is
 * approximate, so the one test that needs exact results compares bytes instead.
 */
#include "engine/math/mat4.h"

#include <gtest/gtest.h>

#include <cstring>

using engine::Mat4;
using engine::Quat;
using engine::Vec3;

TEST(Mat4, TrsTransformsScaleThenRotateThenMove) {
    Mat4 m = Mat4::TRS({10, 0, 0}, Quat::Euler(0, 90, 0), {2, 2, 2});
    // Forward (0, 0, 1) scales to (0, 0, 2), turns to (2, 0, 0) and moves to (12, 0, 0).
    EXPECT_EQ(m.MultiplyPoint3x4(Vec3::forward), Vec3(12, 0, 0));
    EXPECT_EQ(m.MultiplyPoint(Vec3::forward), Vec3(12, 0, 0));
    EXPECT_EQ(m.MultiplyVector(Vec3::forward), Vec3(2, 0, 0));  // no translation for directions
    EXPECT_EQ(m.GetPosition(), Vec3(10, 0, 0));
    EXPECT_EQ(m.lossyScale(), Vec3(2, 2, 2));
    EXPECT_TRUE(m.rotation() == Quat::Euler(0, 90, 0));
}

TEST(Mat4, InverseAndProducts) {
    Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {1, 2, 3});
    Mat4 product = m * m.inverse();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], Mat4::identity.m[i], 1e-5f) << i;
    EXPECT_EQ(m.inverse().MultiplyPoint(m.MultiplyPoint({4, 5, 6})), Vec3(4, 5, 6));
    EXPECT_TRUE(Mat4::zero.inverse() == Mat4::zero);          // singular: no inverse
    Mat4 ab = Mat4::Translate({1, 0, 0}) * Mat4::Scale({2, 2, 2});
    // (1, 1, 1) scales to (2, 2, 2), then moves by 1 in x; the other order would give (4, 2, 2).
    EXPECT_EQ(ab.MultiplyPoint({1, 1, 1}), Vec3(3, 2, 2));    // right-hand factor first
    EXPECT_NEAR(Mat4::Scale({2, 3, 4}).determinant(), 24, 1e-5f);
}

// The shortcut gives the inverse's point transform to the bit, singular and
// projective matrices included.
TEST(Mat4, InverseMultiplyPointMatchesTheInverseBitForBit) {
    Mat4 projective = Mat4::Perspective(60, 1.5f, 0.3f, 100);
    projective(3, 0) = 0.25f;
    const Mat4 cases[] = {
        Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {1, 2, 3}),
        Mat4::TRS({-4000, 0.5f, 1e-3f}, Quat::Euler(-170, 95, 3), {0.01f, 7, -1}),
        Mat4::TRS({3, 1, 2}, Quat::Euler(1, 359, 0), {1e-4f, 1e-4f, 1e-4f}) * Mat4::Scale({1, 1, 0}),
        Mat4::zero,
        projective,
    };
    const Vec3 points[] = {{0, 0, 0}, {4, -5, 6}, {-1e4f, 1e-5f, 3.25f}};
    for (const Mat4& m : cases)
        for (const Vec3& p : points) {
            const Vec3 want = m.inverse().MultiplyPoint3x4(p), got = m.InverseMultiplyPoint3x4(p);
            // Vec3's == would let small differences through, so the raw bytes are compared.
            EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << p.x << " " << p.y << " " << p.z;
        }
}

TEST(Mat4, PerspectiveDividesByDepth) {
    Mat4 p = Mat4::Perspective(90, 1, 1, 100);
    // The view looks down negative z, so points in front have a negative z. The near plane lands
    // on depth -1 and the far plane on 1.
    Vec3 nearPoint = p.MultiplyPoint({0, 0, -1});
    Vec3 farPoint = p.MultiplyPoint({0, 0, -100});
    EXPECT_NEAR(nearPoint.z, -1, 1e-5f);
    EXPECT_NEAR(farPoint.z, 1, 1e-4f);
    // With a 90 degree field of view the half width at depth 1 is tan(45) = 1, so x = 1 falls on
    // the edge.
    EXPECT_NEAR(p.MultiplyPoint({1, 0, -1}).x, 1, 1e-5f);
}
