// A frame of a burnout's effects: 20 smoke systems held at 200 live particles
// each, stepped by whole engine frames and on their own, and stepped then read
// back as a window's drawing reads them (colours and sizes are worked out on reading).

#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"

namespace {

using namespace engine;

constexpr int kSystems = 20;
constexpr int kParticles = 200;

std::vector<ParticleSystem*> MakeSmoke() {
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < kSystems; ++i) {
        GameObject* go = GameObject::Create("Smoke " + std::to_string(i));
        go->SetActive(false);
        go->transform().SetPosition({static_cast<float>(i), 0, 0});
        auto* p = go->AddComponent<ParticleSystem>();
        p->rateOverTime = 400;                              // more than the cap refills
        p->startLifetime = 1;
        p->startLifetimeMinFraction = 0.5f;
        p->startSpeedMinFraction = 0.2f;
        p->maxParticles = kParticles;
        p->colorOverLifetimeEnabled = true;
        p->velocityOverLifetimeEnabled = true;
        p->randomSeed = i + 1;
        go->SetActive(true);
        systems.push_back(p);
    }
    return systems;
}

void BM_ParticleFrame(benchmark::State& state) {
    Engine engine;
    auto systems = MakeSmoke();
    engine.RunFor(1);                                       // reach the steady count
    for (auto _ : state) {
        engine.RunFrame();
        benchmark::DoNotOptimize(systems[0]->particleCount());
    }
    int live = 0;
    for (ParticleSystem* p : systems) live += p->particleCount();
    state.counters["live_particles"] = live;
    state.SetItemsProcessed(state.iterations() * live);
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

void BM_ParticleStepOnly(benchmark::State& state) {
    Engine engine;
    auto systems = MakeSmoke();
    engine.RunFor(1);
    for (auto _ : state)
        for (ParticleSystem* p : systems) p->Simulate(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * kSystems * kParticles);
}
BENCHMARK(BM_ParticleStepOnly)->Unit(benchmark::kMicrosecond);

void BM_ParticleStepAndRead(benchmark::State& state) {
    Engine engine;
    auto systems = MakeSmoke();
    engine.RunFor(1);
    float sum = 0;
    for (auto _ : state)
        for (ParticleSystem* p : systems) {
            p->Simulate(1.0f / 60);
            const ParticleView view = p->particles();
            for (std::size_t i = 0; i < view.size(); ++i) sum += view.color(i).a + view.particleSize(i);
        }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kSystems * kParticles);
}
BENCHMARK(BM_ParticleStepAndRead)->Unit(benchmark::kMicrosecond);

}  // namespace
