// The driving-line guide's frame work: one chevron step and one strip step on
// a looping line of 2,000 samples (20 slots), the car moving round it. The
// strip refills one reused mesh each frame.

#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/events/driving_line_controller.h"

namespace {

constexpr int kSamples = 2000;
constexpr float kRadius = 30;

// A point on a flat circle round the origin: t = 0 gives (0, 0, 30), and a quarter turn gives (30,
// 0, 0).
engine::Vec3 OnCircle(float t) { return {kRadius * std::sin(t), 0, kRadius * std::cos(t)}; }

// Makes the guide with its markers already filled in, then calls Start() by hand once both lists
// are complete. The flag picks the chevron or the strip set-up, and has to match the step the
// benchmark calls.
DrivingLineController* Guide(bool chevrons) {
    auto* guide = engine::GameObject::Create("DrivingLine")->AddComponent<DrivingLineController>();
    guide->useTemplateMarkers = chevrons;
    guide->lineSettings.looping = true;
    for (int i = 0; i < kSamples; ++i) {
        driving_line::InternalPathMarkers s;
        s.center = OnCircle(6.2831853f * i / kSamples);
        // Ten samples out of thirty carry a ramp from 0 to 0.9 and the rest stay at 0: sample 34
        // gets 0.4, sample 45 gets 0.
        s.uvY = (i % 30) < 10 ? (i % 10) / 10.0f : 0;
        guide->pathMarkers.push_back(s);
        if ((i + 1) % 100 == 0) {
            driving_line::InternalChevronMarkers slot;
            slot.position = s.center;
            slot.up = engine::Vec3::up;
            // Points at the next sample. For the last slot, i = 1999, that is angle 2π, which
            // comes back round to sample 0.
            slot.forward = (OnCircle(6.2831853f * (i + 1) / kSamples) - s.center).normalized();
            guide->chevronMarkers.push_back(slot);
        }
    }
    guide->Start();
    return guide;
}

void BM_ChevronStep(benchmark::State& state) {
    engine::Engine engine{engine::EngineSettings{}};
    DrivingLineController* guide = Guide(true);
    int frame = 0;
    for (auto _ : state) {
        // One lap takes 3,142 frames: the largest t is 6.282, just short of a full turn, so the
        // wrap to 0 is no visible jump. A frame moves the car about 0.06 units along the circle.
        const float t = 0.002f * static_cast<float>(frame++ % 3142);
        // The second argument is the unit tangent of the circle at t, so the car faces the way it
        // travels.
        guide->ChevronStep(OnCircle(t), {std::cos(t), 0, -std::sin(t)}, false, 1.0f / 60);
        benchmark::DoNotOptimize(guide->pathIndex);
    }
}
BENCHMARK(BM_ChevronStep);

void BM_StripStep(benchmark::State& state) {
    engine::Engine engine{engine::EngineSettings{}};
    DrivingLineController* guide = Guide(false);
    int frame = 0;
    for (auto _ : state) {
        const float t = 0.002f * static_cast<float>(frame++ % 3142);
        guide->StripStep(OnCircle(t));
        benchmark::DoNotOptimize(guide->tris.size());
    }
}
BENCHMARK(BM_StripStep);

}  // namespace
