// Tearing down a scene of many shown and sounding objects (a mesh renderer and
// an audio source on each, as on every car part), destroyed one by one as a
// scene unload does. "us_per_object" stays flat as the count grows when the
// render and audio systems drop each member in constant time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"

namespace {

using namespace engine;

void BM_DestroyShownObjects(benchmark::State& state) {
    const int count = int(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        Engine engine;
        std::vector<GameObject*> objects;
        objects.reserve(count);
        for (int i = 0; i < count; ++i) {
            GameObject* go = GameObject::Create("Part " + std::to_string(i));
            go->AddComponent<MeshRenderer>();
            go->AddComponent<AudioSource>();
            objects.push_back(go);
        }
        const auto start = std::chrono::steady_clock::now();
        for (GameObject* go : objects) Object::DestroyImmediate(go);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["objects"] = count;
    state.counters["us_per_object"] = seconds * 1e6 / (double(state.iterations()) * count);
}
BENCHMARK(BM_DestroyShownObjects)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
