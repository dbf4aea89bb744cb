/*
 * Builds a tyre mesh from a bezier profile and checks its ring layout, then reshapes the clone of
 * that profile and checks where the points land. Reshaping is measured from stored reference
 * points, not from the last shape, so repeated builds and reshapes must not add up. Each test
 * calls BuildMesh before it reads or reshapes the clone.
 */
#include "game/car/assembly/proc_cylinder_taper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh_filter.h"

namespace {

// A tyre object with an authored seven-point profile (two cubics).
struct TyreFixture {
    TyreFixture() {
        engine::GameObject* go = engine::GameObject::Create("Tyre");
        go->AddComponent<engine::MeshFilter>();
        authored = go->AddComponent<engine::BezierSpline>();
        authored->points = profile;
        tyre = go->AddComponent<ProcCylinderTaper>();
        tyre->SplineShape = authored;
    }
    std::vector<engine::Vec3> clonePoints() const { return tyre->CloneSplineShape->points; }

    const std::vector<engine::Vec3> profile{{-0.1f, -1.5f, 0}, {-0.12f, -1.45f, 0}, {-0.1f, -1.4f, 0},
                                            {0, -1.38f, 0},    {0.1f, -1.4f, 0},    {0.12f, -1.45f, 0},
                                            {0.1f, -1.5f, 0}};
    // Members are initialised in the order they are declared and before the constructor body, so
    // the engine exists by the time the body creates the object.
    engine::Engine run;
    engine::BezierSpline* authored = nullptr;
    ProcCylinderTaper* tyre = nullptr;
};

TEST(ProcCylinderTaper, BuildsTwentyOneRingsOfTwentySegments) {
    TyreFixture f;
    auto mesh = f.tyre->BuildMesh();
    ASSERT_TRUE(mesh);
    // A ring of 20 segments has 21 vertices, one more than its segments, so 21 rings give 441. The
    // 20 gaps between rings hold 20 quads of two triangles each, 800 in all.
    EXPECT_EQ(mesh->vertexCount(), 21 * 21);
    EXPECT_EQ(mesh->triangleCount(), 20u * 20u * 2u);  // every ring but the first joins the one before
    // Ring j sits on the axis at p(j).x with radius p(j).y + 1.8.
    EXPECT_NEAR(mesh->vertices()[0].y, f.profile[0].x, 1e-5f);
    // With the first profile point at y = -1.5 the radius is 0.3.
    EXPECT_NEAR(std::hypot(mesh->vertices()[0].x, mesh->vertices()[0].z), f.profile[0].y + 1.8f, 1e-5f);
    EXPECT_NEAR(mesh->vertices()[20 * 21].y, f.profile[6].x, 1e-5f);
    // Vertex 420 opens the last ring. Its coordinate is the ring index over the ring count, 20 /
    // 21, so it stops short of 1.
    EXPECT_NEAR(mesh->uv()[20 * 21].y, 20.0f / 21.0f, 1e-6f);
    // The authored profile itself is never reshaped.
    EXPECT_EQ(f.authored->points, f.profile);
    EXPECT_NE(f.tyre->CloneSplineShape.Get(), f.authored);
}

TEST(ProcCylinderTaper, BuildingAgainWithoutAReshapeGivesTheSameMesh) {
    TyreFixture f;
    auto first = f.tyre->BuildMesh();
    auto second = f.tyre->BuildMesh();
    EXPECT_EQ(first->vertices().size(), second->vertices().size());
    for (std::size_t i = 0; i < first->vertices().size(); ++i) {
        EXPECT_FLOAT_EQ(first->vertices()[i].x, second->vertices()[i].x);
        EXPECT_FLOAT_EQ(first->vertices()[i].y, second->vertices()[i].y);
    }
    EXPECT_EQ(f.tyre->OriginalPoints, f.profile);
}

TEST(ProcCylinderTaper, ReshapesFromTheReferencePoints) {
    TyreFixture f;
    f.tyre->BuildMesh();
    // The first argument raises points 1 to 5, so point 3 goes from -1.38 to 0.62. The second
    // spreads points 1 and 5 apart, from -0.12 and 0.12 to -0.22 and 0.22. The end points stay
    // put.
    f.tyre->ModifyPoints(2, 0.1f);
    auto p = f.clonePoints();
    for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(p[i].y, f.profile[i].y + 2) << "point " << i;
    EXPECT_FLOAT_EQ(p[1].x, f.profile[1].x - 0.1f);
    EXPECT_FLOAT_EQ(p[5].x, f.profile[5].x + 0.1f);
    for (int i : {2, 3, 4}) EXPECT_FLOAT_EQ(p[i].x, f.profile[i].x) << "point " << i;
    EXPECT_EQ(p[0], f.profile[0]);
    EXPECT_EQ(p[6], f.profile[6]);

    f.tyre->BuildMesh();                 // a build after a reshape keeps the first reference
    // Zero offsets give the reference itself. Had the second build taken the reshaped clone as its
    // reference, points 1 to 5 would still be 2 too high.
    f.tyre->ModifyPoints(0, 0);
    EXPECT_EQ(f.clonePoints(), f.profile);
}

TEST(ProcCylinderTaper, SixPointProfilesDoNotDriftOverRepeatedBuilds) {
    TyreFixture f;
    std::vector<engine::Vec3> six(f.profile.begin(), f.profile.begin() + 6);
    f.authored->points = six;
    // Three rounds of raising by 1 must leave point 3 at -1.38 + 1 = -0.38; offsets that piled up
    // would bring it to 1.62.
    for (int build = 0; build < 3; ++build) {
        f.tyre->BuildMesh();
        f.tyre->ModifyPoints(1, 0);
    }
    EXPECT_FLOAT_EQ(f.clonePoints()[3].y, six[3].y + 1);
}

TEST(ProcCylinderTaper, ShortProfilesAreLeftAsTheyAre) {
    TyreFixture f;
    f.authored->points = {{0, -1, 0}, {1, -1, 0}, {2, -1, 0}};
    f.tyre->BuildMesh();
    f.tyre->ModifyPoints(5, 5);
    EXPECT_EQ(f.clonePoints(), f.authored->points);
}

TEST(ProcCylinderTaper, ApplyFilterHandsTheMeshToTheFilter) {
    TyreFixture f;
    auto mesh = f.tyre->BuildMesh();
    f.tyre->ApplyFilter(mesh);
    EXPECT_EQ(f.tyre->GetComponent<engine::MeshFilter>()->GetSharedMesh(), mesh);
}

}  // namespace
