// The convex hull keeps each point of its mesh once; every query of the shape
// must answer as the hull of all the mesh's vertices does, bit for bit.

#include "engine/physics/internal/convex_hull.h"

#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/physics/internal/convert.h"

namespace engine::physics_internal {
namespace {

bool SameBits(const btVector3& a, const btVector3& b) {
    for (int i = 0; i < 3; ++i) {
        const float x = float(a[i]), y = float(b[i]);
        if (std::memcmp(&x, &y, sizeof x) != 0) return false;
    }
    return true;
}

bool SameBits(btScalar a, btScalar b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every vertex as a point, as the hull was built before.
std::unique_ptr<btConvexHullShape> FullHull(const std::vector<Vec3>& vertices) {
    auto hull = std::make_unique<btConvexHullShape>();
    for (Vec3 v : vertices) hull->addPoint(ToBt(v), false);
    hull->recalcLocalAabb();
    hull->setMargin(0.01f);
    return hull;
}

// A box mesh as a renderer stores it: four vertices per face, each corner three times.
std::vector<Vec3> FacetedBox(Vec3 half, Vec3 offset) {
    std::vector<Vec3> out;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f})
            for (int corner = 0; corner < 4; ++corner) {
                float c[3];
                c[axis] = side;
                c[(axis + 1) % 3] = (corner & 1) ? 1.0f : -1.0f;
                c[(axis + 2) % 3] = (corner & 2) ? 1.0f : -1.0f;
                out.push_back({offset.x + c[0] * half.x, offset.y + c[1] * half.y, offset.z + c[2] * half.z});
            }
    return out;
}

TEST(ConvexHull, KeepsEachPointOnceAndAnswersAsTheFullHull) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-1, 1);
    // A car body's box, a box about its centre with zeros of both signs, and a
    // lumpy mesh of random points each repeated in shuffled order.
    std::vector<Vec3> lumpy;
    for (int i = 0; i < 40; ++i) lumpy.push_back({unit(rng), unit(rng) * 0.5f, unit(rng) * 2});
    std::vector<Vec3> lumpyRepeated = lumpy;
    for (int i = 0; i < 60; ++i) lumpyRepeated.push_back(lumpy[std::size_t(i * 7 % 40)]);
    std::vector<Vec3> signedZeros = FacetedBox({0.5f, 0.5f, 0.5f}, {0, 0, 0});
    signedZeros.push_back({0.0f, 0.5f, 0.0f});
    signedZeros.push_back({-0.0f, 0.5f, -0.0f});
    const struct {
        std::vector<Vec3> vertices;
        int points;
    } meshes[] = {
        {FacetedBox({0.83f, 0.6f, 1.95f}, {0, 0.45f, 0.02f}), 8},
        {signedZeros, 10},
        {lumpyRepeated, 40},
    };

    // Directions: any, the axes and diagonals (where corners tie), and tiny or zero ones.
    std::vector<btVector3> directions;
    for (int i = 0; i < 3000; ++i) directions.emplace_back(unit(rng), unit(rng), unit(rng));
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z) {
                directions.emplace_back(btScalar(x), btScalar(y), btScalar(z));
                directions.emplace_back(btScalar(x) * 1e-30f, btScalar(y), btScalar(z) * -0.0f);
            }

    btBoxShape box(btVector3(2, 0.1f, 2));
    btSphereShape sphere(0.4f);
    int penetrating = 0, separated = 0;
    for (const auto& mesh : meshes) {
        const auto ours = MakeConvexHull(mesh.vertices);
        const auto full = FullHull(mesh.vertices);
        ASSERT_EQ(ours->getNumPoints(), mesh.points);
        ASSERT_EQ(full->getNumPoints(), int(mesh.vertices.size()));
        EXPECT_TRUE(SameBits(ours->getMargin(), full->getMargin()));

        for (const btVector3& d : directions) {
            ASSERT_TRUE(SameBits(ours->localGetSupportingVertex(d), full->localGetSupportingVertex(d)));
            ASSERT_TRUE(SameBits(ours->localGetSupportingVertexWithoutMargin(d),
                                 full->localGetSupportingVertexWithoutMargin(d)));
            ASSERT_TRUE(SameBits(ours->localGetSupportVertexWithoutMarginNonVirtual(d),
                                 full->localGetSupportVertexWithoutMarginNonVirtual(d)));
        }
        btVector3 inertiaOurs, inertiaFull;
        ours->calculateLocalInertia(1050, inertiaOurs);
        full->calculateLocalInertia(1050, inertiaFull);
        EXPECT_TRUE(SameBits(inertiaOurs, inertiaFull));

        // Boxes, closest points and penetrations against a pad and a ball, at any pose.
        for (int i = 0; i < 2000; ++i) {
            const btTransform pose(btQuaternion(btVector3(unit(rng), unit(rng), unit(rng)).normalized(), unit(rng) * 3),
                                   btVector3(unit(rng) * 3, unit(rng) * 1.5f, unit(rng) * 3));
            btVector3 loOurs, hiOurs, loFull, hiFull;
            ours->getAabb(pose, loOurs, hiOurs);
            full->getAabb(pose, loFull, hiFull);
            ASSERT_TRUE(SameBits(loOurs, loFull) && SameBits(hiOurs, hiFull)) << i;

            const btConvexShape* other = i % 2 ? static_cast<btConvexShape*>(&sphere) : &box;
            btPointCollector found[2];
            const btConvexHullShape* hulls[2] = {ours.get(), full.get()};
            for (int k = 0; k < 2; ++k) {
                btVoronoiSimplexSolver simplex;
                btGjkEpaPenetrationDepthSolver epa;
                btGjkPairDetector gjk(hulls[k], other, &simplex, &epa);
                btGjkPairDetector::ClosestPointInput input;
                input.m_transformA = pose;
                input.m_transformB.setIdentity();
                gjk.getClosestPoints(input, found[k], nullptr);
            }
            ASSERT_EQ(found[0].m_hasResult, found[1].m_hasResult) << i;
            if (!found[0].m_hasResult) continue;
            ASSERT_TRUE(SameBits(found[0].m_distance, found[1].m_distance)) << i;
            ASSERT_TRUE(SameBits(found[0].m_pointInWorld, found[1].m_pointInWorld)) << i;
            ASSERT_TRUE(SameBits(found[0].m_normalOnBInWorld, found[1].m_normalOnBInWorld)) << i;
            (found[0].m_distance < 0 ? penetrating : separated)++;
        }
    }
    // The poses must have reached both the gap and the overlap paths.
    EXPECT_GT(penetrating, 500);
    EXPECT_GT(separated, 500);
}

}  // namespace
}  // namespace engine::physics_internal
