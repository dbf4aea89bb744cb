// The crowd bake: a quad per spot, sprite and palette draws in range, and a
// crowd large enough to need 32-bit indices.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/random/random.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "game/events/crowd_mesh_manager.h"
#include "tests/game/events/event_fixture.h"

namespace {

// Bakes 500 spots with a fixed seed and checks the result quad by quad. One spot becomes 4
// vertices and 2 triangles, hence 2,000 and 1,000, and spot k owns the vertices from 4 * k on. The
// remaining checks rely on that layout.
TEST(CrowdMeshManager, BakesAnUprightQuadPerSpotWithSpriteAndPaletteInRange) {
    engine::Mesh points("Stand");
    std::vector<engine::Vec3> spots;
    // Steps of 0.01 come out as whole units once the bake multiplies by 100, so spot i ends up
    // centred at x = i.
    for (int i = 0; i < 500; ++i) spots.push_back({0.01f * static_cast<float>(i), 0.02f, -0.03f});
    points.SetVertices(spots);
    engine::Random random;
    random.InitState(7);
    const auto mesh = CrowdMeshManager::Bake(points, random);
    ASSERT_EQ(mesh->vertexCount(), 2000);
    ASSERT_EQ(mesh->triangleCount(), 1000u);
    // Vertex 13 is the second corner of spot 3, which sits at (0.03, 0.02, -0.03). Scaled it is
    // (3, 2, -3), and the corner offset of half a unit left and two up gives (2.5, 4, -3).
    const engine::Vec3 v1 = mesh->vertices()[4 * 3 + 1];
    EXPECT_NEAR(v1.x, 3 - 0.5f, 1e-4f);
    EXPECT_NEAR(v1.y, 2 + 2, 1e-4f) << "top corner: the spot's height times 100, plus 2";
    EXPECT_NEAR(v1.z, -3, 1e-4f);
    const auto& tri = mesh->GetTriangles(0);
    // A quad takes six indices, so 6 to 11 belong to the second quad, whose first vertex is 4. Its
    // two triangles begin and end on that vertex.
    EXPECT_EQ(tri[6], 4u);
    EXPECT_EQ(tri[11], 4u);
    for (std::size_t k = 0; k < 500; ++k) {
        const float s = mesh->uv()[4 * k].x;
        // Draws 1 and 34 must not appear, although they lie inside the range. The corner two
        // places on carries s + 1, so a quad is one sprite wide.
        ASSERT_TRUE(s >= 0 && s <= 37 && s != 1 && s != 34) << "sprite " << s << " of spot " << k;
        ASSERT_EQ(mesh->uv()[4 * k + 2].x, s + 1);
        const float p = mesh->uv3()[4 * k].x;
        ASSERT_TRUE(p >= 0 && p <= 63) << "palette " << p;
        ASSERT_EQ(mesh->uv2()[4 * k + 2].y, 2);
    }
}

// Runs the bake through the component, on a list whose middle entry has no input. 20,000 spots
// give 80,000 vertices, enough to overflow 16-bit indices.
TEST(CrowdMeshManager, ABigCrowdPassesSixteenBitIndicesAndEveryObjectUpToAGapIsBaked) {
    engine::Engine engine{engine::EngineSettings{}};
    auto points = std::make_shared<engine::Mesh>("Terrace");
    std::vector<engine::Vec3> spots(20000);
    // Lays the spots out in 100 rows of 200: i % 200 picks the place in the row and i / 200 the
    // row.
    for (std::size_t i = 0; i < spots.size(); ++i) spots[i] = {0.01f * static_cast<float>(i % 200), 0, 0.01f * static_cast<float>(i / 200)};
    points->SetVertices(spots);
    auto* input = engine::GameObject::Create("Terrace");
    input->AddComponent<engine::MeshFilter>()->SetSharedMesh(points);
    auto* manager = engine::GameObject::Create("Crowds")->AddComponent<CrowdMeshManager>();
    // The third entry repeats the valid input, so if it stays unbaked the cause is the gap before
    // it and not its own data.
    manager->crowdObject = {{input, nullptr}, {nullptr, nullptr}, {input, nullptr}};
    manager->DoMenuItem();
    ASSERT_TRUE(manager->crowdObject[0].outmesh);
    EXPECT_FALSE(manager->crowdObject[2].outmesh) << "the bake stops at the first object without an input";
    const auto& mesh = *manager->crowdObject[0].outmesh;
    EXPECT_EQ(mesh.vertexCount(), 80000);
    // The last quad starts at 4 * 19,999 = 79,996 and its index list ends on that vertex. Kept in
    // 16 bits, the value would wrap to 14,460.
    EXPECT_EQ(mesh.GetTriangles(0).back(), 79996u) << "indices past 65,535 are kept";
}

// The event pads bake their stands' standing front rows when the scene starts,
// from a seed of their own: the same crowd each time, the game's draws untouched.
TEST(CrowdMeshManager, EventPadsBakeTheirStandsFrontRowsWithoutTouchingTheGamesDraws) {
    std::vector<engine::Vec2> firstSprites;
    for (int run = 0; run < 2; ++run) {
        EventFixture f;
        auto* manager = f.Find("Stands")->GetComponent<CrowdMeshManager>();
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->crowdObject.size(), 3u);
        for (const CrowdObject& crowd : manager->crowdObject) {
            const auto spots = crowd.inasset->GetComponent<engine::MeshFilter>()->GetSharedMesh();
            ASSERT_NE(spots, nullptr);
            ASSERT_NE(crowd.target.Get(), nullptr);
            const auto shown = crowd.target->GetSharedMesh();
            ASSERT_NE(shown, nullptr) << crowd.target->gameObject().name << " shows the baked crowd";
            // Compares pointers: the target filter must hold the very mesh stored in outmesh, not
            // an equal one.
            EXPECT_EQ(shown, crowd.outmesh);
            EXPECT_GT(spots->vertexCount(), 40);
            EXPECT_EQ(shown->vertexCount(), 4 * spots->vertexCount());
        }
        const std::vector<engine::Vec2>& sprites = manager->crowdObject[0].outmesh->GetUVs(0);
        // The first run's sprites are copied out of the mesh, because the fixture that holds it is
        // gone when the second run compares.
        if (run == 0) firstSprites = sprites;
        else EXPECT_EQ(sprites, firstSprites) << "the same sprites in every run";

        // Seeding the shared generator with 5 and baking again leaves its next draw equal to that
        // of a fresh Random(5) as long as the bake has not moved the shared sequence.
        engine::Random::Current().InitState(5);
        manager->Start();  // a bake again, as the scene start runs it
        EXPECT_EQ(engine::Random::Current().Range(0, 1000000), engine::Random(5).Range(0, 1000000))
            << "the bake draws nothing from the game's sequence";
    }
}

}  // namespace
