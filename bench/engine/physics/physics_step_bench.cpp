// One 50 Hz physics step of N cars (body, box collider, four ray-cast wheels)
// on a ground plane, each on its own spot, rear wheels driving against front
// brakes (a brake stand: every tyre solves under load and slip), through the
// components in a running Engine as the game steps them.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_physics.h"

namespace engine {
namespace {

void BuildCar(int index) {
    GameObject* car = GameObject::Create("Car" + std::to_string(index));
    car->transform().SetPosition({float(index % 5) * 8.0f, 0.3f, float(index / 5) * 10.0f});
    auto* body = car->AddComponent<Rigidbody>();
    body->mass = 1500;
    body->canSleep = false;
    auto* box = car->AddComponent<BoxCollider>();
    box->center = {0, 0.75f, 0};
    box->size = {1.8f, 0.7f, 4.2f};
    const Vec3 mounts[4] = {{-0.8f, 0.5f, 1.3f}, {0.8f, 0.5f, 1.3f}, {-0.8f, 0.5f, -1.3f}, {0.8f, 0.5f, -1.3f}};
    for (int w = 0; w < 4; ++w) {
        GameObject* wheel = GameObject::Create("Wheel");
        wheel->transform().SetParent(&car->transform(), false);
        wheel->transform().SetLocalPosition(mounts[w]);
        auto* physics = wheel->AddComponent<WheelPhysics>();
        if (w < 2) physics->brakeTorque = 3000;
        else physics->motorTorque = 2500;
    }
}

void BM_PhysicsStep(benchmark::State& state) {
    EngineSettings settings;
    settings.fixedFrameTime = 0.02f;
    Engine engine(settings);
    GameObject::Create("Ground")->AddComponent<PlaneCollider>();
    for (int i = 0; i < state.range(0); ++i) BuildCar(i);
    PhysicsSystem& physics = PhysicsSystem::Get();
    for (int i = 0; i < 100; ++i) physics.Step(0.02f);   // settled and spinning
    for (auto _ : state) physics.Step(0.02f);
    state.counters["cars"] = double(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PhysicsStep)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
