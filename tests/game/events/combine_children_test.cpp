// Merging children per material: sub-meshes by first appearance, equal
// materials folded, bad sources reported and kept, passes under the triangle
// cap, and the same-material merge that only hides its sources.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "game/events/combine_children.h"
#include "game/events/combine_children_same_mat.h"
#include "tests/game/events/mesh_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using test_meshes::Grid;

// Each test builds a small group of grid meshes under one root, adds a merging component and
// inspects the child object it produces. The merge runs while the component is being added, so the
// pieces must be in place first and the output can be read at once. The sources that are to go are
// checked after a frame has run. Materials are compared by pointer, which shows whether a slot got
// the very object expected or an equal-looking one.
std::shared_ptr<engine::Material> Paint(const char* name, engine::Color colour, const char* shader = "Toon") {
    auto m = std::make_shared<engine::Material>(shader);
    m->name = name;
    m->SetMainColor(colour);
    return m;
}

struct Street {
    // The root is created in the body because the engine member has to exist first, and members
    // are complete by then.
    Street() { root = engine::GameObject::Create("Street"); }
    // A grid value of n gives 2 x (n - 1) x (n - 1) triangles, so the default of 2 makes 2
    // triangles on 4 vertices. A null material leaves the renderer out altogether, which one test
    // uses as a bad source.
    engine::GameObject* Piece(const std::string& name, std::shared_ptr<engine::Material> material, float x,
                              int grid = 2) {
        auto* go = engine::GameObject::Create(name);
        go->transform().SetParent(&root->transform());
        go->transform().SetPosition({x, 0, 0});
        go->AddComponent<engine::MeshFilter>()->SetSharedMesh(Grid(grid));
        if (material) go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::move(material));
        return go;
    }
    // Looks at the root's direct children alone. There can be several outputs, since a large group
    // is merged in more than one pass.
    std::vector<engine::GameObject*> Outputs() const {
        std::vector<engine::GameObject*> out;
        for (engine::Transform* child : root->transform().children())
            if (child->gameObject().name == CombineChildren::kOutputName) out.push_back(&child->gameObject());
        return out;
    }
    engine::Engine engine;
    engine::GameObject* root;
};

TEST(CombineChildren, OneSubMeshPerMaterialInOrderOfFirstAppearanceAndTheSourcesGo) {
    Street s;
    const auto red = Paint("Red", {1, 0, 0, 1}), blue = Paint("Blue", {0, 0, 1, 1});
    // Held as Ref and not as raw pointers, because Get turns null once the object is gone and the
    // removal can then be checked. The colours come in the order blue, red, blue, which makes blue
    // slot 0 and red slot 1.
    engine::Ref<engine::GameObject> a = s.Piece("A", blue, 0), b = s.Piece("B", red, 10), c = s.Piece("C", blue, 20);
    s.root->AddComponent<CombineChildren>();
    const auto outputs = s.Outputs();
    ASSERT_EQ(outputs.size(), 1u);
    const auto mesh = outputs[0]->GetComponent<engine::MeshFilter>()->GetSharedMesh();
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->subMeshCount(), 2);
    // GetTriangles lists indices, three to a triangle: two pieces of 2 triangles give 12, and one
    // piece gives 6.
    EXPECT_EQ(mesh->GetTriangles(0).size(), 12u) << "A and C, blue, first";
    EXPECT_EQ(mesh->GetTriangles(1).size(), 6u) << "B, red";
    EXPECT_EQ(mesh->vertexCount(), 12);
    float furthest = 0;
    for (engine::Vec3 v : mesh->vertices()) furthest = std::max(furthest, v.x);
    // C stands at x = 20 and its grid reaches 0.01 further, so the positions of the pieces were
    // worked into the vertices.
    EXPECT_NEAR(furthest, 20.01f, 1e-4f) << "in world place";
    const auto materials = outputs[0]->GetComponent<engine::MeshRenderer>()->GetSharedMaterials();
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0], blue);
    EXPECT_EQ(materials[1], red);
    // Gives the removal of the sources a frame to take effect.
    s.engine.RunFrame();
    EXPECT_FALSE(a.Get());
    EXPECT_FALSE(b.Get());
    EXPECT_FALSE(c.Get());
    EXPECT_TRUE(outputs[0]) << "the merged child stays";
}

TEST(CombineChildren, EqualLookingMaterialsShareTheEarlierSlot) {
    Street s;
    const auto first = Paint("Grey", {0.5f, 0.5f, 0.5f, 1}), twin = Paint("GreyToo", {0.5f, 0.5f, 0.5f, 1});
    const auto other = Paint("GreyLit", {0.5f, 0.5f, 0.5f, 1}, "Standard");
    s.Piece("A", first, 0), s.Piece("B", other, 5), s.Piece("C", twin, 10);
    s.root->AddComponent<CombineChildren>();
    const auto materials = s.Outputs().at(0)->GetComponent<engine::MeshRenderer>()->GetSharedMaterials();
    // Folding swaps the material but does not join the sub-meshes, so three distinct materials
    // still make three slots.
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(materials[0], first);
    EXPECT_EQ(materials[1], other) << "another shader is another look";
    EXPECT_EQ(materials[2], first) << "same shader and colour: folded onto the first";
    // Grey fills slots 0 and 2 and gets two marks, GreyLit fills one slot and gets one, and
    // GreyToo serves none and keeps its name.
    EXPECT_EQ(first->name, "GreyRR") << "one R per slot it serves";
    EXPECT_EQ(other->name, "GreyLitR");
    EXPECT_EQ(twin->name, "GreyToo");
}

TEST(CombineChildren, BadSourcesAreReportedAndKeptAndSameMatOutputIsNeverRemoved) {
    Street s;
    const auto paint = Paint("Paint", {1, 1, 1, 1});
    engine::Ref<engine::GameObject> bare = s.Piece("NoRenderer", nullptr, 0);
    engine::Ref<engine::GameObject> mismatched = s.Piece("Mismatched", paint, 5);
    // Two materials on a mesh with a single sub-mesh make the mismatch.
    mismatched.Get()->GetComponent<engine::MeshRenderer>()->SetSharedMaterials({paint, paint});
    engine::Ref<engine::GameObject> kept = s.Piece("New Game Object", paint, 10);
    engine::Ref<engine::GameObject> merged = s.Piece("Fine", paint, 15);
    // The capture has to start before the component is added, since the errors are logged during
    // the merge.
    engine::LogCapture log;
    s.root->AddComponent<CombineChildren>();
    s.engine.RunFrame();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "MeshFilter does not have a coresponding MeshRenderer."));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Mismatch between material count and submesh count."));
    EXPECT_TRUE(bare.Get()) << "not merged, so still there to draw";
    EXPECT_TRUE(mismatched.Get());
    EXPECT_TRUE(kept.Get());
    EXPECT_FALSE(merged.Get());
    // Two triangles each from the pieces at x = 10 and x = 15. The first of these is merged
    // although its object stays, and the two bad sources add nothing.
    EXPECT_EQ(s.Outputs().at(0)->GetComponent<engine::MeshFilter>()->GetSharedMesh()->triangleCount(), 4u)
        << "the same-material output and the fine piece";
}

TEST(CombineChildren, MergesInPassesUnderTheCapAndLeavesAnOversizedMeshAlone) {
    Street s;
    const auto paint = Paint("Paint", {1, 1, 1, 1});
    // Five pieces of 20000 triangles make 100000. Four would come to 80000, more than the 65522
    // that already counts as too big, so a pass holds at most three and the five split into three
    // and two.
    for (int i = 0; i < 5; ++i) s.Piece("Piece" + std::to_string(i), paint, static_cast<float>(i), 101);  // 20000 each
    engine::Ref<engine::GameObject> huge = s.Piece("Huge", paint, 50, 182);                             // 65522
    s.root->AddComponent<CombineChildren>();
    s.engine.RunFrame();
    const auto outputs = s.Outputs();
    ASSERT_EQ(outputs.size(), 2u);
    std::size_t total = 0;
    for (engine::GameObject* out : outputs) {
        const std::size_t n = out->GetComponent<engine::MeshFilter>()->GetSharedMesh()->triangleCount();
        EXPECT_LT(n, CombineChildren::kTriangleCap);
        total += n;
    }
    // The oversized mesh is not part of this; with it the sum would be 165522.
    EXPECT_EQ(total, 100000u) << "every piece merged once";
    EXPECT_TRUE(huge.Get()) << "too big to merge: kept as it was";
    EXPECT_TRUE(huge.Get()->GetComponent<engine::MeshFilter>()->GetSharedMesh());
}

// The object carrying the component has a mesh of its own here. That mesh is merged like a
// child's, but the object has to stay, as it holds the component and the output.
TEST(CombineChildren, TheOwnObjectKeepsItsChildrenAndGivesUpOnlyItsMesh) {
    Street s;
    const auto paint = Paint("Paint", {1, 1, 1, 1});
    s.root->AddComponent<engine::MeshFilter>()->SetSharedMesh(Grid(2));
    s.root->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(paint);
    auto* holder = s.Piece("Holder", paint, 5);
    // Inner has no mesh, so nothing of it is merged, and removing Holder would take it away too.
    engine::Ref<engine::GameObject> inner = engine::GameObject::Create("Inner");
    inner.Get()->transform().SetParent(&holder->transform());
    s.root->AddComponent<CombineChildren>();
    s.engine.RunFrame();
    EXPECT_FALSE(s.root->destroyRequested());
    EXPECT_FALSE(s.root->GetComponent<engine::MeshFilter>()->GetSharedMesh()) << "merged, not drawn twice";
    EXPECT_TRUE(inner.Get()) << "a merged source with children is kept for them";
    // Two triangles from the root's own mesh and two from Holder.
    EXPECT_EQ(s.Outputs().at(0)->GetComponent<engine::MeshFilter>()->GetSharedMesh()->triangleCount(), 4u);
}

// Content materials live for the whole run: a scene loaded again and again in
// one session names them as its first load did.
TEST(CombineChildren, FoldMarksStayTheSameOverRepeatedLoadsOfAScene) {
    // The scenes and materials are written to disk because the test is about materials that the
    // engine loads as content and shares between scene loads.
    testing_support::TempFolder content;
    std::filesystem::create_directories(content / "scenes");
    std::filesystem::create_directories(content / "resources/Materials");
    // Both files hold the same shader and colour, so the two materials differ in name alone and
    // fold together.
    for (const char* name : {"Grey", "GreyToo"})
        std::ofstream(content / (std::string("resources/Materials/") + name + ".material"))
            << R"({"shader": "Toon", "colors": {"_Color": [0.5, 0.5, 0.5, 1]}})";
    // Builds the scene text for one cube with the given name, material and x position.
    const auto piece = [](const char* name, const char* material, int x) {
        return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(x) +
               R"(, 0, 0], "components": [{"type": "MeshFilter", "fields": {"sharedMesh": "Primitives/Cube"}},
               {"type": "MeshRenderer", "fields": {"sharedMaterials": ["Materials/)" + material + R"("]}}]})";
    };
    // Two merged groups share "Grey": the first folds "GreyToo" onto it, the second uses it once.
    std::ofstream(content / "scenes/Yard.json")
        << R"({"objects": [{"name": "Sheds", "components": [{"type": "CombineChildren"}], "children": [)"
        << piece("A", "Grey", 0) << "," << piece("B", "GreyToo", 2) << "," << piece("C", "Grey", 4)
        << R"(]}, {"name": "Fence", "components": [{"type": "CombineChildren"}], "children": [)"
        << piece("D", "Grey", 8) << R"(]}, {"name": "Empty"}]})";
    std::ofstream(content / "scenes/Other.json") << R"({"objects": [{"name": "Nothing"}]})";

    engine::EngineSettings settings;
    // The folder is set before the engine is built from these settings, and the files above are
    // already written and closed by then.
    settings.contentDirectory = content.path();
    engine::Engine engine(settings);
    // Loads 1, 2 and 4 open the Yard and load 3 another scene, so both an immediate reload and one
    // after a detour are covered.
    for (int load = 1; load <= 4; ++load) {
        engine::SceneManager::LoadScene(load == 3 ? "Other" : "Yard");
        engine.RunFrame();
        if (load == 3) continue;   // another scene between loads changes nothing either
        const engine::Scene scene = engine::SceneManager::GetActiveScene();
        ASSERT_EQ(scene.name(), "Yard");
        for (engine::GameObject* root : scene.GetRootGameObjects()) {
            // Empty has no merging component and so no output to look for.
            if (root->name == "Empty") continue;
            engine::Transform* output = root->transform().Find(CombineChildren::kOutputName);
            ASSERT_TRUE(output) << root->name << ", load " << load;
            const auto materials = output->gameObject().GetComponent<engine::MeshRenderer>()->GetSharedMaterials();
            ASSERT_FALSE(materials.empty());
            // Both groups show the same name because they share one material object. Marks that
            // piled up with each load would give six on the second load instead of three.
            EXPECT_EQ(materials[0]->name, "GreyRRR") << root->name << ", load " << load
                                                     << ": two slots in the sheds and one in the fence";
        }
    }
}

TEST(CombineChildrenSameMat, MergesEverythingWithTheFirstMaterialAndHidesTheSources) {
    engine::Engine engine;
    auto* root = engine::GameObject::Create("Clouds");
    // The root stands away from the origin, so a mix-up between local and world positions would
    // show in the vertices.
    root->transform().SetPosition({100, 0, 0});
    const auto white = Paint("White", {1, 1, 1, 1}), grey = Paint("Grey", {0.5f, 0.5f, 0.5f, 1});
    std::vector<engine::MeshRenderer*> sources;
    for (int i = 0; i < 3; ++i) {
        auto* go = engine::GameObject::Create("Puff");
        go->transform().SetParent(&root->transform());
        go->transform().SetLocalPosition({static_cast<float>(i), 0, 0});
        go->AddComponent<engine::MeshFilter>()->SetSharedMesh(Grid(2));
        sources.push_back(go->AddComponent<engine::MeshRenderer>());
        // Just the first source is white, so a white result shows that the first material was
        // taken and not the most common one.
        sources.back()->SetSharedMaterial(i == 0 ? white : grey);
    }
    root->AddComponent<CombineChildrenSameMat>();
    engine::Transform* out = root->transform().Find(CombineChildrenSameMat::kOutputName);
    ASSERT_TRUE(out);
    const auto mesh = out->gameObject().GetComponent<engine::MeshFilter>()->GetSharedMesh();
    EXPECT_EQ(mesh->subMeshCount(), 1);
    // Three pieces of 2 triangles, in a single sub-mesh whatever their materials were.
    EXPECT_EQ(mesh->triangleCount(), 6u);
    EXPECT_EQ(out->gameObject().GetComponent<engine::MeshRenderer>()->GetSharedMaterial(), white);
    for (engine::MeshRenderer* r : sources) EXPECT_FALSE(r->enabled()) << "hidden, not removed";
    // World vertices under a child that sits at the world origin.
    EXPECT_NEAR(out->TransformPoint(mesh->vertices().front()).x, 100, 1e-4f);
    // Runs the other merge over the same root, where the finished output is now one of the
    // children it finds.
    root->AddComponent<CombineChildren>();
    engine.RunFrame();
    EXPECT_TRUE(root->transform().Find(CombineChildrenSameMat::kOutputName)) << "never removed by the per-material merge";
}

}  // namespace
