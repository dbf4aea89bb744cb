// Merging a 200-object street into one mesh: 200 children of 24-vertex boxes
// with their own placements, combined on request, as a scene does once.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "game/events/combine_meshes.h"

namespace {

std::shared_ptr<engine::Mesh> Box() {
    auto mesh = std::make_shared<engine::Mesh>("Box");
    std::vector<engine::Vec3> v;
    std::vector<std::uint32_t> t;
    for (int face = 0; face < 6; ++face) {
        const auto b = static_cast<std::uint32_t>(v.size());
        for (int k = 0; k < 4; ++k) v.push_back({static_cast<float>(face), static_cast<float>(k & 1), static_cast<float>(k >> 1)});
        t.insert(t.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
    }
    mesh->SetVertices(v);
    mesh->SetTriangles(t);
    return mesh;
}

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

}  // namespace
