/*
 * Projects a decal box onto a flat plane and checks the mesh that comes out. Each receiver pairs a
 * mesh with the matrix from its space to the decal's, where the box is one unit wide, so sizes,
 * uvs and normals are judged there and not in world units.
 */
#include "engine/render/decal_projection.h"

#include <gtest/gtest.h>

#include "engine/math/quat.h"
#include "engine/render/primitives.h"

using namespace engine;

TEST(DecalProjection, CutsTheFacingSurfaceToTheBox) {
    // A 10 x 10 plane facing up; the decal looks straight down at its centre.
    auto plane = CreatePrimitiveMesh(PrimitiveType::Plane);
    // Turned 90 degrees about x, the box's z axis points down. It is 1 deep around y = 0.2, so it
    // spans y = 0.7 to -0.3 and crosses the plane at y = 0.
    Mat4 decalToWorld = Mat4::TRS({0, 0.2f, 0}, Quat::Euler(90, 0, 0), {2, 2, 1});
    DecalReceiver receiver{plane.get(), decalToWorld.inverse()};
    Mesh out;
    ProjectDecal({&receiver, 1}, {}, out);
    ASSERT_GT(out.triangleCount(), 0u);
    // Everything lies within the box, and the cut covers its full face.
    out.RecalculateBounds();
    EXPECT_NEAR(out.bounds().size().x, 1, 1e-4f);
    EXPECT_NEAR(out.bounds().size().y, 1, 1e-4f);
    for (Vec2 uv : out.uv()) {
        EXPECT_GE(uv.x, -1e-5f);
        EXPECT_LE(uv.x, 1 + 1e-5f);
    }
    // Normals face the projector.
    for (Vec3 n : out.normals()) EXPECT_LT(n.z, -0.99f);
}

TEST(DecalProjection, IgnoresFacesTurnedAwayAndOutsideTheBox) {
    auto plane = CreatePrimitiveMesh(PrimitiveType::Plane);
    // The first box reaches the plane, spanning y = -0.7 to 0.3, so only its facing can leave the
    // result empty. The second spans y = 2.5 to 3.5, and the third sits at x = 20, past the
    // plane's edge at 5.
    struct Case { const char* what; Mat4 decalToWorld; } cases[] = {
        {"looking up from below", Mat4::TRS({0, -0.2f, 0}, Quat::Euler(-90, 0, 0), Vec3::one)},
        {"box above the plane", Mat4::TRS({0, 3, 0}, Quat::Euler(90, 0, 0), Vec3::one)},
        {"beside the plane", Mat4::TRS({20, 0.2f, 0}, Quat::Euler(90, 0, 0), Vec3::one)},
    };
    for (auto& c : cases) {
        DecalReceiver receiver{plane.get(), c.decalToWorld.inverse()};
        Mesh out;
        ProjectDecal({&receiver, 1}, {}, out);
        EXPECT_EQ(out.triangleCount(), 0u) << c.what;
    }
}
