// The plane ray test against Bullet's own ray test of the same object: every
// reported hit must carry the same bits.

#include "engine/physics/internal/plane_ray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace engine::physics_internal {
namespace {

// Records every hit as reported; `nearestOnly` answers like a closest-hit
// query (shrinking the fraction), otherwise like an all-hits query.
struct Recorder : btCollisionWorld::RayResultCallback {
    struct Hit {
        btScalar fraction;
        btVector3 normal;
        int part, triangle;
        bool worldNormal;
    };
    bool nearestOnly = true;
    std::vector<Hit> hits;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        hits.push_back({r.m_hitFraction, r.m_hitNormalLocal, r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -9,
                        r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -9, normalInWorldSpace});
        m_collisionObject = r.m_collisionObject;
        if (!nearestOnly) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

bool SameBits(btScalar a, btScalar b) { return std::memcmp(&a, &b, sizeof a) == 0; }

::testing::AssertionResult SameHits(const Recorder& ours, const Recorder& bullet) {
    if (ours.hits.size() != bullet.hits.size())
        return ::testing::AssertionFailure() << ours.hits.size() << " hits against Bullet's " << bullet.hits.size();
    for (std::size_t i = 0; i < ours.hits.size(); ++i) {
        const Recorder::Hit &a = ours.hits[i], &b = bullet.hits[i];
        bool same = SameBits(a.fraction, b.fraction) && a.part == b.part && a.triangle == b.triangle &&
                    a.worldNormal == b.worldNormal;
        for (int k = 0; k < 3; ++k) same = same && SameBits(a.normal[k], b.normal[k]);
        if (!same)
            return ::testing::AssertionFailure()
                   << "hit " << i << ": fraction " << a.fraction << " vs " << b.fraction << ", normal (" << a.normal.x()
                   << ", " << a.normal.y() << ", " << a.normal.z() << ") vs (" << b.normal.x() << ", " << b.normal.y()
                   << ", " << b.normal.z() << "), triangle " << a.triangle << " vs " << b.triangle;
    }
    if (!SameBits(ours.m_closestHitFraction, bullet.m_closestHitFraction))
        return ::testing::AssertionFailure() << "closest fraction differs";
    return ::testing::AssertionSuccess();
}

TEST(PlaneRay, HitsMatchBulletsRayTestBitForBit) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1, 1), spot(-60, 60);
    auto vec = [&](float scale) { return btVector3(unit(rng), unit(rng), unit(rng)) * scale; };
    // The ground as the scenes place it (upright, level or lifted, some turned
    // about the vertical), and tilted planes for good measure.
    struct Pose {
        btQuaternion rotation;
        btVector3 origin;
        btVector3 normal;
        btScalar constant;
    };
    const std::vector<Pose> poses = {
        {btQuaternion::getIdentity(), {0, 0, 0}, {0, 1, 0}, 0},
        {btQuaternion::getIdentity(), {3.5f, -0.02f, -12}, {0, 1, 0}, 0},
        {btQuaternion(btVector3(0, 1, 0), 0.7f), {0, 0.25f, 0}, {0, 1, 0}, 0},
        {btQuaternion(btVector3(1, 0, 0.3f).normalized(), 0.2f), {1, 2, 3}, {0, 1, 0}, 0},
        {btQuaternion::getIdentity(), {0, 0, 0}, btVector3(0.1f, 1, -0.2f).normalized(), 0.4f},
        {btQuaternion::getIdentity(), {0, 0, 0}, {0, 0, 1}, -1},   // a wall, along btPlaneSpace1's other branch
    };
    int hits = 0, twice = 0;
    for (const Pose& pose : poses) {
        btStaticPlaneShape plane(pose.normal, pose.constant);
        btCollisionObject object;
        object.setCollisionShape(&plane);
        const btTransform world(pose.rotation, pose.origin);
        object.setWorldTransform(world);
        for (int i = 0; i < 4000; ++i) {
            // Wheel rays (short, down from just above the ground), camera rays
            // (long, low and shallow), rays along the ground, rays ending or
            // starting on it, and any ray at all.
            btVector3 from, to;
            const btVector3 base = world * btVector3(spot(rng), 0, spot(rng));
            switch (i % 6) {
                case 0: from = base + btVector3(0, 0.2f + 0.8f * std::fabs(unit(rng)), 0) + vec(0.05f);
                        to = from - btVector3(0, 0.64f, 0) + vec(0.1f); break;
                case 1: from = base + btVector3(0, 1 + std::fabs(unit(rng)), 0);
                        to = from + btVector3(unit(rng) * 9, -std::fabs(unit(rng)) * 3, unit(rng) * 9); break;
                case 2: from = base + btVector3(0, 0.3f, 0); to = from + btVector3(unit(rng) * 5, 0, unit(rng) * 5); break;
                case 3: from = base + vec(2); to = base; break;
                case 4: from = base; to = base + vec(2); break;
                default: from = base + vec(30); to = base + vec(30); break;
            }
            for (bool nearestOnly : {true, false}) {
                for (btScalar start : {btScalar(1), btScalar(0.4f)}) {
                    Recorder ours, bullet;
                    ours.nearestOnly = bullet.nearestOnly = nearestOnly;
                    ours.m_closestHitFraction = bullet.m_closestHitFraction = start;
                    RayTestStaticPlane(from, to, object, plane, world, ours);
                    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                                    btTransform(btQuaternion::getIdentity(), to), &object, &plane,
                                                    world, bullet);
                    ASSERT_TRUE(SameHits(ours, bullet)) << "pose " << (&pose - poses.data()) << " ray " << i;
                    hits += int(ours.hits.size());
                    twice += ours.hits.size() > 1;
                }
            }
        }
    }
    // The cases must have reached the hits, both triangles and the misses.
    EXPECT_GT(hits, 10000);
    EXPECT_GT(twice, 0) << "rays along the seam of the two triangles";
}

}  // namespace
}  // namespace engine::physics_internal
