// Merging children into the object's own mesh: world placement kept, the last
// filter left drawing itself, and merges past 65,535 vertices kept whole.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "game/events/combine_meshes.h"
#include "tests/game/events/mesh_fixtures.h"

namespace {

using test_meshes::Grid;

// Gives a root object its own empty filter and a row of children with grid meshes, merges them,
// then checks four things: the vertex count, which children lost their mesh, where the merged
// vertices lie, and that the triangle indices span the whole result. The small case covers plain
// merging; the big one goes past what a 16-bit index can address.
TEST(CombineMeshes, MergesEveryChildButTheLastIntoTheOwnFilterInWorldPlace) {
    // children -> vertices merged (the object's own filter starts empty; the last child keeps its mesh)
    const struct {
        int children, gridSize;
        // This is (children - 1) * gridSize * gridSize: 2 * 100 = 200 and 5 * 14,400 = 72,000,
        // since the last child stays out of the merge.
        int expectVertices;
    } cases[] = {{3, 10, 200}, {6, 120, 5 * 14400}};
    for (const auto& c : cases) {
        engine::Engine engine{engine::EngineSettings{}};
        auto* root = engine::GameObject::Create("Street");
        root->AddComponent<engine::MeshFilter>();
        std::vector<engine::MeshFilter*> kids;
        for (int i = 0; i < c.children; ++i) {
            auto* child = engine::GameObject::Create("Piece");
            child->transform().SetParent(&root->transform());
            child->transform().SetPosition({10.0f * static_cast<float>(i), 0, 0});
            kids.push_back(child->AddComponent<engine::MeshFilter>());
            kids.back()->SetSharedMesh(Grid(c.gridSize));
        }
        root->AddComponent<CombineMeshes>()->Combine();
        const auto merged = root->GetComponent<engine::MeshFilter>()->GetSharedMesh();
        ASSERT_TRUE(merged) << c.children;
        EXPECT_EQ(merged->vertexCount(), c.expectVertices) << c.children << " children";
        EXPECT_TRUE(kids.back()->GetSharedMesh()) << "the last filter keeps its mesh";
        for (int i = 0; i + 1 < c.children; ++i) EXPECT_FALSE(kids[static_cast<std::size_t>(i)]->GetSharedMesh());
        const int perGrid = c.gridSize * c.gridSize;
        // Each merged child adds perGrid vertices, so this element is the first one from child i =
        // 1, which was placed at 10 * 1.
        EXPECT_FLOAT_EQ(merged->vertices()[static_cast<std::size_t>(perGrid)].x, 10) << "second child at x = 10";
        std::uint32_t top = 0;
        for (std::uint32_t i : merged->triangles()) top = std::max(top, i);
        // The big case must reach 71,999; indices cut to 16 bits could not exceed 65,535.
        EXPECT_EQ(top, static_cast<std::uint32_t>(c.expectVertices - 1)) << "indices reach the last vertex";
    }
}

}  // namespace
