// The frame loop's cost with N active behaviours (each with FixedUpdate, Update
// and LateUpdate, one fixed step per frame, optionally a coroutine waiting a
// frame), and the cost of instantiating a 200-object template with a behaviour
// and references on every object.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/core/routine.h"

namespace engine {
namespace {

class Ticker : public Behaviour {
public:
    int ticks = 0;
    float speed = 1;
    Ref<GameObject> owner;
    Ref<Ticker> next;

    void FixedUpdate() override { ticks += 1; }
    void Update() override { ticks += 2; }
    void LateUpdate() override { ticks += 3; }

    Routine Pulse() {
        for (;;) {
            ++ticks;
            co_await nullptr;
        }
    }
};

}  // namespace

ENGINE_REGISTER_COMPONENT(Ticker) {
    type.Field<&Ticker::ticks>("ticks")
        .Field<&Ticker::speed>("speed")
        .Field<&Ticker::owner>("owner")
        .Field<&Ticker::next>("next");
}

namespace {

EngineSettings FixedStepSettings() {
    EngineSettings settings;
    settings.fixedFrameTime = 0.02f;  // one fixed step per frame
    return settings;
}

void RunFrameLoop(benchmark::State& state, bool withCoroutines) {
    Engine engine(FixedStepSettings());
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto* ticker = GameObject::Create("Ticker")->AddComponent<Ticker>();
        if (withCoroutines) ticker->StartCoroutine(ticker->Pulse());
    }
    engine.RunFrames(2);  // every Start has run
    for (auto _ : state) engine.RunFrame();
    state.counters["behaviours"] = count;
    // Seconds of frame per 1,000 behaviours, shown in the time unit of the run.
    state.counters["per_1000"] = benchmark::Counter(count / 1000.0, benchmark::Counter::kIsIterationInvariantRate |
                                                                        benchmark::Counter::kInvert);
}

void BM_FrameLoop(benchmark::State& state) { RunFrameLoop(state, false); }
void BM_FrameLoopWithCoroutines(benchmark::State& state) { RunFrameLoop(state, true); }
BENCHMARK(BM_FrameLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameLoopWithCoroutines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Destroying N objects whose behaviours each run a coroutine, as a scene switch does.
void BM_DestroyWithCoroutines(benchmark::State& state) {
    Engine engine(FixedStepSettings());
    const int count = static_cast<int>(state.range(0));
    std::vector<GameObject*> objects;
    for (auto _ : state) {
        state.PauseTiming();
        objects.clear();
        for (int i = 0; i < count; ++i) {
            GameObject* go = GameObject::Create("Ticker");
            auto* ticker = go->AddComponent<Ticker>();
            ticker->StartCoroutine(ticker->Pulse());
            objects.push_back(go);
        }
        state.ResumeTiming();
        for (GameObject* go : objects) Object::DestroyImmediate(go);
    }
    state.counters["behaviours"] = count;
}
BENCHMARK(BM_DestroyWithCoroutines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A root with 18 children of 10 grandchildren each, and one more child: 200 objects. Every object
// has a Ticker that refers to its own object and to its parent's Ticker, so the
// copy remaps 400 references.
std::string RigTemplate() {
    auto ticker = [](const std::string& self, const std::string& parent) {
        std::string fields = R"("speed": 2, "owner": ")" + self + "\"";
        if (!parent.empty()) fields += R"(, "next": ")" + parent + "\"";
        return R"("components": [ { "type": "Ticker", "fields": { )" + fields + " } } ]";
    };
    std::string json = R"({ "object": { "name": "Rig", )" + ticker("Rig", "Rig") + R"(, "children": [)";
    for (int c = 0; c < 18; ++c) {
        const std::string child = "Rig/C" + std::to_string(c);
        json += std::string(c ? "," : "") + R"({ "name": "C)" + std::to_string(c) + R"(", "position": [1, 0, 0], )" +
                ticker(child, "Rig") + R"(, "children": [)";
        for (int g = 0; g < 10; ++g)
            json += std::string(g ? "," : "") + R"({ "name": "G)" + std::to_string(g) + R"(", )" +
                    ticker(child + "/G" + std::to_string(g), child) + "}";
        json += "] }";
    }
    json += R"(, { "name": "Tail", )" + ticker("Rig/Tail", "Rig") + "}";
    return json + "] } }";
}

void BM_Instantiate200(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("bench_core_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "resources");
    std::ofstream(dir / "resources" / "Rig.json") << RigTemplate();
    EngineSettings settings = FixedStepSettings();
    settings.contentDirectory = dir;
    {
        Engine engine(settings);
        GameObject* rig = Resources::Load("Rig");
        if (!rig || rig->GetComponentsInChildren<Ticker>(true).size() != 200) {
            state.SkipWithError("the template did not load");
        } else {
            for (auto _ : state) {
                GameObject* copy = Instantiate(rig);
                benchmark::DoNotOptimize(copy);
                state.PauseTiming();
                Object::DestroyImmediate(copy);
                state.ResumeTiming();
            }
            state.counters["objects"] = 200;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_Instantiate200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
