/*
 * Projects a decal onto a small car body and checks when its mesh is made and which renderers
 * receive it. MakeCar builds the body with the decal as its child. The mesh changes only through
 * Rebuild, not through running frames, so the tests call it explicitly and then inspect the mesh
 * or the collected render items.
 */
#include "engine/render/projected_decal.h"

#include <gtest/gtest.h>

#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "tests/engine/render/render_fixture.h"

namespace engine::test {
namespace {

// Plain pointers into the scene: destroying car also removes the decal, which sits on its child.
struct CarWithSlap {
    GameObject* car;
    ProjectedDecal* decal;
};

// A unit-cube body and a decal that projects onto its left flank (x = -0.5).
CarWithSlap MakeCar() {
    GameObject* car = GameObject::Create("Car");
    // Matches the 1 << 8 mask in the receiver cases.
    car->layer = 8;
    car->AddComponent<MeshFilter>()->sharedMesh = "Primitives/Cube";
    car->AddComponent<MeshRenderer>()->sharedMaterials = {"Materials/CarPaintGeneric"};
    GameObject* slap = GameObject::Create("TyreSlapLeft1");
    slap->transform().SetParent(&car->transform());
    slap->transform().SetPosition({-0.5f, 0, 0});
    slap->transform().SetRotation(Quat::Euler(0, 90, 0));   // projects along +x, onto the flank
    slap->transform().SetLocalScale({0.5f, 0.5f, 0.4f});
    auto* decal = slap->AddComponent<ProjectedDecal>();
    decal->material = "Materials/CarPaintGeneric";
    return {car, decal};
}

TEST(ProjectedDecal, ProjectsOntoTheBodyOnlyWhenRebuilt) {
    RenderFixture f;
    CarWithSlap c = MakeCar();
    f.engine.RunFrames(2);
    EXPECT_EQ(c.decal->rebuildCount(), 0);
    EXPECT_EQ(c.decal->GetMesh(), nullptr);
    EXPECT_EQ(f.render().CollectRenderItems().size(), 1u); // the body; an unbuilt decal draws nothing

    c.decal->Rebuild();
    auto mesh = c.decal->GetMesh();
    ASSERT_NE(mesh, nullptr);
    // A rectangle on the flat flank takes at least two triangles.
    EXPECT_GE(mesh->triangleCount(), 2);
    EXPECT_EQ(c.decal->rebuildCount(), 1);
    auto items = f.render().CollectRenderItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].source, c.decal);
    EXPECT_FALSE(items[1].castShadows);

    // A changed body keeps the old projection until the next rebuild.
    c.car->GetComponent<MeshFilter>()->sharedMesh = "Meshes/Triangle";
    f.engine.RunFrame();
    // Compares the pointers, so a new mesh with equal contents would fail too.
    EXPECT_EQ(c.decal->GetMesh(), mesh);
}

TEST(ProjectedDecal, ReceiversByLayerAndVisibility) {
    RenderFixture f;
    struct Case { const char* what; int affectedLayers; bool bodyShown; bool decalShown; bool receives; } cases[] = {
        {"every layer", -1, true, true, true},
        {"the body's layer", 1 << 8, true, true, true},
        {"another layer", 1 << 9, true, true, false},
        {"hidden body", -1, false, true, false},
        {"hidden decal", -1, true, false, true},             // a hidden decal can still be rebuilt
    };
    for (auto k : cases) {
        CarWithSlap c = MakeCar();
        c.decal->affectedLayers = k.affectedLayers;
        c.car->GetComponent<MeshRenderer>()->SetEnabled(k.bodyShown);
        c.decal->gameObject().SetActive(k.decalShown);
        c.decal->Rebuild();
        // A rebuild that finds no receiver still leaves a mesh, just one without triangles, so the
        // two outcomes are told apart by triangle count.
        ASSERT_NE(c.decal->GetMesh(), nullptr) << k.what;
        EXPECT_EQ(c.decal->GetMesh()->triangleCount() > 0, k.receives) << k.what;
        // All cases share one engine, so the car must be gone before the next. A visible body left
        // from the first case would receive the decal in the hidden body case, which expects
        // nothing.
        Object::DestroyImmediate(c.car);
    }
}

}  // namespace
}  // namespace engine::test
