// Twenty AI cars on the test pad, spread along one loop of way points with a
// brake zone, each with its speed limiter, for 60 simulated seconds at one
// physics step per frame, headless. "sim_s_per_wall_s" is simulated seconds
// per wall-clock second of the whole frame loop.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "game/car/driving/ai_simple_velocity_limiter.h"
#include "game/car/driving/ai_traffic_car.h"
#include "game/car/driving/brake_zone.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/driving/way_point.h"

namespace {

// A stadium loop: straights along z at x = 0 and x = -60, bends of radius 30.
std::vector<engine::Vec3> Loop() {
    // The loop closes without a doubled point: each straight stops 8 short of the bend's end, and
    // each bend supplies both of its own ends. That gives 5 + 13 + 9 + 13 + 4 = 44 points, about 8
    // apart all the way round, as a bend step is 30 * pi / 12 = 7.85.
    std::vector<engine::Vec3> points;
    const float kPi = 3.14159265f;
    for (float z = 0; z < 40; z += 8) points.push_back({0, 0, z});
    // Half a turn from angle 0: i = 0 gives (0, 40), i = 6 gives (-30, 70) and i = 12 gives (-60,
    // 40) in x and z.
    for (int i = 0; i <= 12; ++i)
        points.push_back({-30 + 30 * std::cos(kPi * float(i) / 12), 0, 40 + 30 * std::sin(kPi * float(i) / 12)});
    for (float z = 32; z > -40; z -= 8) points.push_back({-60, 0, z});
    // The added pi starts this bend on the far straight: (-60, -40), then (-30, -70) at i = 6, and
    // back to (0, -40).
    for (int i = 0; i <= 12; ++i)
        points.push_back(
            {-30 + 30 * std::cos(kPi + kPi * float(i) / 12), 0, -40 + 30 * std::sin(kPi + kPi * float(i) / 12)});
    for (float z = -32; z < 0; z += 8) points.push_back({0, 0, z});
    return points;
}

void BM_TrafficSixtySeconds(benchmark::State& state) {
    const int cars = int(state.range(0));
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        // Each iteration builds its own engine and scene, so no cars or markers carry over.
        engine::EngineSettings settings;
        settings.fixedFrameTime = 0.02f;
        engine::Engine engine(settings);
        engine::ScriptedInput input;
        engine::Input::Current().SetSource(&input);
        engine::SceneManager::LoadScene("ZZTestDrive");
        std::vector<WayPoint*> markers;
        for (engine::Vec3 p : Loop()) {
            auto* go = engine::GameObject::Create("WayPoint");
            go->transform().SetPosition(p);
            markers.push_back(go->AddComponent<WayPoint>());
        }
        // Linked in a second pass, once all markers exist; the modulo makes the last one, 43, lead
        // back to 0.
        for (std::size_t i = 0; i < markers.size(); ++i) markers[i]->next = markers[(i + 1) % markers.size()];
        auto* zone = engine::GameObject::Create("BrakeZone");
        zone->transform().SetPosition({-60, 1, 0});
        auto* box = zone->AddComponent<engine::BoxCollider>();
        // Set around the middle of the x = -60 straight, the box reaches from z = -12 to z = 12.
        // As a trigger it detects cars without blocking them.
        box->size = {12, 4, 24};
        box->isTrigger = true;
        zone->AddComponent<BrakeZone>();

        engine::GameObject* original = engine::GameObject::Find("Car");
        for (int c = 0; c < cars; ++c) {
            // Multiplying before dividing spreads the cars evenly: with 44 markers and 20 cars,
            // car 1 starts at marker 2, car 5 at 11 and car 19 at 41. The index stays below the
            // marker count because c is below cars.
            const std::size_t at = std::size_t(c) * markers.size() / std::size_t(cars);
            const engine::Vec3 p = markers[at]->transform().position();
            const engine::Vec3 ahead = markers[(at + 1) % markers.size()]->transform().position();
            engine::GameObject* car = c == 0 ? original : engine::Instantiate(original, p, engine::Quat::identity);
            // Each car starts 0.3 above its marker and faces the next one, so it sets off along
            // the loop.
            car->transform().SetPositionAndRotation(p + engine::Vec3{0, 0.3f, 0},
                                                    engine::Quat::LookRotation(ahead - p));
            for (engine::Collider* col : car->GetComponentsInChildren<engine::Collider>(true))
                col->gameObject().tag = "AI";
            car->AddComponent<AISimpleVelocityLimiter>()->Initialize(12, 15, 16, 1);
            auto* ai = car->AddComponent<AITrafficCar>();
            ai->firstWayPoint = markers[at];
        }
        // The clock starts after the scene is built, so the ratio covers the frames alone, while
        // the benchmark's own time also includes the set-up.
        const auto start = std::chrono::steady_clock::now();
        // 3000 frames of 0.02 s make the 60 s added to simulated below; a change to fixedFrameTime
        // must change this count too.
        engine.RunFrames(50 * 60);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += 60;
        // Counts the cars above speed 3 after the last frame, which shows whether the traffic was
        // still driving when the run ended; a jam would make the timing mean something else.
        int moving = 0;
        for (VehicleController* car : engine::FindObjectsOfType<VehicleController>())
            if (car->CurrentSpeed() > 3) ++moving;
        state.counters["cars_moving"] = moving;
    }
    state.counters["cars"] = cars;
    state.counters["sim_s_per_wall_s"] = simulated / wall;
}
BENCHMARK(BM_TrafficSixtySeconds)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
