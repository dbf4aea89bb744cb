// Merging a 200-object street, as a scene does once: 200 children of 24-vertex
// boxes with their own placements, combined on request into one mesh, and
// merged per material (four materials, two alike, folding into one slot).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "game/events/combine_children.h"
#include "game/events/combine_meshes.h"

namespace {

// Builds 6 faces of 4 vertices, 24 in all, and 12 triangles. It is not a closed box: face n lies
// flat in the plane x = n, with k & 1 giving y and k >> 1 giving z, so the faces are six parallel
// unit squares. The merge cost depends on the counts, which are those of a box with unshared
// corners.
std::shared_ptr<engine::Mesh> Box() {
    auto mesh = std::make_shared<engine::Mesh>("Box");
    std::vector<engine::Vec3> v;
    std::vector<std::uint32_t> t;
    for (int face = 0; face < 6; ++face) {
        // Taken before the face's vertices are pushed, so it is the index of its first corner. For
        // face 1, b is 4 and the two triangles are 4, 5, 6 and 6, 5, 7.
        const auto b = static_cast<std::uint32_t>(v.size());
        for (int k = 0; k < 4; ++k) v.push_back({static_cast<float>(face), static_cast<float>(k & 1), static_cast<float>(k >> 1)});
        t.insert(t.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
    }
    mesh->SetVertices(v);
    mesh->SetTriangles(t);
    return mesh;
}

// Times the Combine() call alone. The merged mesh lands in the root's own MeshFilter, so a street
// is used once and a new one is built, with the clock stopped, for the next iteration. The box
// mesh is shared by all the children.
void BM_CombineTwoHundredObjects(benchmark::State& state) {
    const int objects = int(state.range(0));
    engine::Engine engine{engine::EngineSettings{}};
    const auto box = Box();
    for (auto _ : state) {
        state.PauseTiming();
        auto* root = engine::GameObject::Create("Street");
        root->AddComponent<engine::MeshFilter>();
        for (int i = 0; i < objects; ++i) {
            auto* child = engine::GameObject::Create("Piece");
            child->transform().SetParent(&root->transform());
            // Rows of 20, 3 units apart: child 45 stands at x = 15, z = 6. With 200 objects that
            // makes 10 rows.
            child->transform().SetPosition({float(i % 20) * 3, 0, float(i / 20) * 3});
            child->AddComponent<engine::MeshFilter>()->SetSharedMesh(box);
        }
        auto* combine = root->AddComponent<CombineMeshes>();
        state.ResumeTiming();
        combine->Combine();
        state.PauseTiming();
        benchmark::DoNotOptimize(root->GetComponent<engine::MeshFilter>()->GetSharedMesh()->vertexCount());
        engine::Object::Destroy(root);
        engine.RunFrames(1);
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
}
BENCHMARK(BM_CombineTwoHundredObjects)->Arg(200)->Unit(benchmark::kMicrosecond);

// Like the benchmark above, but the merge also groups by material, so the children need a
// MeshRenderer as well, and the result goes to a new child object instead of the root's filter.
void BM_CombineChildrenTwoHundredObjects(benchmark::State& state) {
    const int objects = int(state.range(0));
    engine::Engine engine{engine::EngineSettings{}};
    const auto box = Box();
    std::vector<std::shared_ptr<engine::Material>> paints;
    // The first and last colours are the same red on two separate material objects, so folding has
    // to compare what the materials hold, not their pointers. Dealt out in turn, 200 objects give
    // 50 to a material, and 100 of them are red.
    for (engine::Color c : {engine::Color{1, 0, 0, 1}, engine::Color{0, 1, 0, 1}, engine::Color{0, 0, 1, 1},
                            engine::Color{1, 0, 0, 1}}) {
        paints.push_back(std::make_shared<engine::Material>("Toon"));
        paints.back()->SetMainColor(c);
    }
    std::size_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* root = engine::GameObject::Create("Street");
        for (int i = 0; i < objects; ++i) {
            auto* child = engine::GameObject::Create("Piece");
            child->transform().SetParent(&root->transform());
            child->transform().SetPosition({float(i % 20) * 3, 0, float(i / 20) * 3});
            child->AddComponent<engine::MeshFilter>()->SetSharedMesh(box);
            child->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(paints[std::size_t(i) % paints.size()]);
        }
        state.ResumeTiming();
        // The children must be in place before this line, because adding the component does the
        // merge. The clock therefore starts just before it.
        root->AddComponent<CombineChildren>();   // merges as it is made
        state.PauseTiming();
        // Read before the root is destroyed, since the output hangs under it. The lookup has no
        // null check and relies on the merge having made that child.
        triangles = root->transform().Find(CombineChildren::kOutputName)
                        ->gameObject().GetComponent<engine::MeshFilter>()->GetSharedMesh()->triangleCount();
        benchmark::DoNotOptimize(triangles);
        engine::Object::Destroy(root);
        engine.RunFrames(1);
        for (auto& p : paints) p->name.clear();  // folding renames them; keep the names short
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_CombineChildrenTwoHundredObjects)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
