// The scene's skid marks: one section added and the full ring rebuilt into the
// mesh, the worst frame of a scene whose ring has filled (default quality: 3072).

#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/prefs/prefs.h"
#include "engine/render/mesh_filter.h"
#include "game/car/effects/skidmarks.h"

namespace {

void BM_SkidmarksFullRingRebuild(benchmark::State& state) {
    engine::Engine engine;
    engine::Prefs::Current().DeleteKey("Quality");
    engine::GameObject* go = engine::GameObject::Create("Skidmarks");
    go->SetActive(false);
    go->AddComponent<engine::MeshFilter>();
    auto* marks = go->AddComponent<Skidmarks>();
    go->SetActive(true);
    int last = -1;
    float z = 0;
    for (int i = 0; i < marks->maxMarks; ++i, z += 1) last = marks->AddSkidMark({0, 0, z}, engine::Vec3::up, 0.5f, last);
    for (auto _ : state) {
        last = marks->AddSkidMark({0, 0, z}, engine::Vec3::up, 0.5f, last);
        z += 1;
        marks->LateUpdate();
        benchmark::DoNotOptimize(marks->QuadCount());
    }
}
BENCHMARK(BM_SkidmarksFullRingRebuild);

}  // namespace
