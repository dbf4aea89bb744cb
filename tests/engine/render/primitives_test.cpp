/*
 * Builds each primitive mesh and checks its name, its size and that its triangles face outwards,
 * then checks that names parse to the right type.
 */
#include "engine/render/primitives.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Primitives, ShapesHaveTheEngineSizesAndOutwardFaces) {
    struct Case { PrimitiveType type; const char* name; Vec3 size; } cases[] = {
        {PrimitiveType::Box, "Cube", {1, 1, 1}},
        {PrimitiveType::Sphere, "Sphere", {1, 1, 1}},
        {PrimitiveType::Cylinder, "Cylinder", {1, 2, 1}},
        {PrimitiveType::Plane, "Plane", {10, 0, 10}},
    };
    for (auto c : cases) {
        auto mesh = CreatePrimitiveMesh(c.type);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mesh->name, c.name);
        EXPECT_GT(mesh->triangleCount(), 0u);
        Vec3 size = mesh->bounds().size();
        EXPECT_NEAR(size.x, c.size.x, 1e-3f);
        EXPECT_NEAR(size.y, c.size.y, 1e-3f);
        EXPECT_NEAR(size.z, c.size.z, 1e-3f);
        // Every face's winding agrees with the authored normals of its corners.
        const auto& v = mesh->vertices();
        const auto& n = mesh->normals();
        auto tri = mesh->triangles();
        int wrong = 0;
        // The cross product of two edges gives the face direction set by the winding order. A
        // positive dot product with the summed corner normals means they agree; zero also counts
        // as wrong, which catches triangles without area.
        for (std::size_t t = 0; t < tri.size(); t += 3) {
            Vec3 face = Vec3::Cross(v[tri[t + 1]] - v[tri[t]], v[tri[t + 2]] - v[tri[t]]);
            if (Vec3::Dot(face, n[tri[t]] + n[tri[t + 1]] + n[tri[t + 2]]) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Primitives, ParseNames) {
    EXPECT_EQ(ParsePrimitiveType("Cube"), PrimitiveType::Box);
    EXPECT_EQ(ParsePrimitiveType("Sphere"), PrimitiveType::Sphere);
    // An unknown name yields a result that tests false, not some default shape.
    EXPECT_FALSE(ParsePrimitiveType("Teapot"));
}
