/*
 * Checks that MeshBuilder joins a ring to the one before it when both have the same number of
 * sides, and that the finished mesh has its vertices and texture coordinates in place.
 */
#include "engine/procmesh/mesh_builder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(MeshBuilder, RingsJoinOnlyToAPreviousRingOfTheSameCount) {
    MeshBuilder builder;
    builder.AddRing(8, {0, 0, 0}, 1, 0, true);   // nothing before it to join
    EXPECT_EQ(builder.triangleCount(), 0u);
    builder.AddRing(8, {0, 1, 0}, 1, 0.5f, true);
    EXPECT_EQ(builder.triangleCount(), 16u);
    builder.AddRing(6, {0, 2, 0}, 1, 1, true);   // a different count cannot be joined
    EXPECT_EQ(builder.triangleCount(), 16u);
    // A ring repeats its first vertex to close the texture seam, so 8 sides take 9 vertices and 6
    // take 7. Joining two 8-sided rings takes 8 * 2 = 16 triangles.
    EXPECT_EQ(builder.vertexCount(), 9 + 9 + 7);
    EXPECT_EQ(builder.ringCount(), 3);
}

TEST(MeshBuilder, RingVerticesLieOnTheCircleWithWrappedTextureCoordinates) {
    MeshBuilder builder;
    builder.AddRing(4, {0, 3, 0}, 2, 0.25f, false);
    auto mesh = builder.CreateMesh("Ring");
    ASSERT_EQ(mesh->vertexCount(), 5);
    for (int i = 0; i < 5; ++i) {
        Vec3 v = mesh->vertices()[i];
        EXPECT_NEAR(v.y, 3, 1e-5f);
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.z * v.z), 2, 1e-5f);
        EXPECT_FLOAT_EQ(mesh->uv()[i].y, 0.25f);
    }
    EXPECT_FLOAT_EQ(mesh->uv()[0].x, 0);
    EXPECT_FLOAT_EQ(mesh->uv()[4].x, 1);
    EXPECT_NEAR(mesh->vertices()[0].x, mesh->vertices()[4].x, 1e-5f);
    EXPECT_NEAR(mesh->vertices()[0].z, mesh->vertices()[4].z, 1e-5f);
}

}  // namespace
}  // namespace engine
