// Body dents on the sphere primitive: one dent (every vertex visited) and the
// rewrite of the mesh in the frame's late step, the cost of a frame with an impact.

#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "game/car/effects/vehicle_damage.h"

namespace {

void BM_DentAndRewriteMesh(benchmark::State& state) {
    engine::Engine engine;
    engine::GameObject* go = engine::GameObject::Create("Shell");
    go->SetActive(false);
    go->AddComponent<engine::MeshFilter>()->sharedMesh = "Primitives/Sphere";
    auto* damage = go->AddComponent<VehicleDamage>();
    go->SetActive(true);
    float x = 0;
    for (auto _ : state) {
        damage->Damage({0.5f, x, 0});
        x = x > 0.5f ? -0.5f : x + 0.01f;
        damage->LateUpdate();
        benchmark::DoNotOptimize(damage->mesh->version());
    }
    state.counters["vertices"] = damage->vCount;
}
BENCHMARK(BM_DentAndRewriteMesh);

}  // namespace
