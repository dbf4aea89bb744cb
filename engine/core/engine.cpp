/*
 * Runs the engine's life cycle: it tracks which Engine is current, owns scenes and subsystems
 * through EngineState, and drives frames. Making an Engine current also publishes its object
 * store's slots, so handle reads and EngineAccess::State() follow the same engine. RunFrame
 * advances the clocks, runs starts, fixed steps, updates and coroutines, and leaves queued
 * destruction, scene loads and list compaction to the end, when no phase is walking the lists.
 * Subsystems hook in between those stages in ascending order value. The destructor tears down
 * objects first and subsystems last, with the dying engine current throughout.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

#include "engine/core/internal/engine_state.h"
#include "engine/core/internal/scene_loading.h"

namespace engine {

// Null while there is no live current Engine; MakeCurrent is what sets it.
const std::vector<detail::HandleSlot>* detail::g_handleSlots = nullptr;

namespace {
Engine* g_current = nullptr;
// Shared by all Engines, so two engines do not hand out the same scene id.
std::uint32_t g_nextSceneId = 1;

// Engines alive now: one destroyed out of order may still be named as an earlier current.
std::vector<Engine*> g_live;

// Every change of the current Engine goes through here, so Ref reads see its slots.
void MakeCurrent(Engine* engine) {
    g_current = engine;
    // The pointer is looked up in g_live before it is dereferenced, because a stale one must not
    // be asked for its state.
    const bool live = engine && std::find(g_live.begin(), g_live.end(), engine) != g_live.end();
    detail::g_handleSlots = live ? &engine->state().store.slots() : nullptr;
}
}  // namespace

EngineState::EngineState(Engine& e) : engine(e) {}

// The returned pointer stays valid as the list grows, because the list holds unique_ptrs and only
// those move.
SceneData* EngineState::NewScene(std::string name, bool running) {
    auto scene = std::make_unique<SceneData>();
    scene->id = g_nextSceneId++;
    scene->name = std::move(name);
    scene->running = running;
    scenes.push_back(std::move(scene));
    store.Touch();
    return scenes.back().get();
}

SceneData* EngineState::FindScene(std::uint32_t id) const {
    for (const auto& s : scenes)
        if (s->id == id) return s.get();
    return nullptr;
}

// Frees the SceneData, so copies of the pointer are dead afterwards. A pointer that is not in the
// list removes nothing.
void EngineState::DeleteScene(SceneData* scene) {
    std::erase_if(scenes, [scene](const auto& s) { return s.get() == scene; });
    store.Touch();
}

EngineState& EngineAccess::State() {
    assert(g_current && "no engine::Engine exists; create one first");
    return g_current->state();
}

EngineState* EngineAccess::StateOrNull() { return g_current ? &g_current->state() : nullptr; }

Engine::Engine(EngineSettings settings) : settings_(std::move(settings)), state_(std::make_unique<EngineState>(*this)) {
    // Must be read before MakeCurrent overwrites g_current. Likewise the engine has to be in
    // g_live first, or MakeCurrent would publish null slots.
    previous_ = g_current;
    g_live.push_back(this);
    MakeCurrent(this);
    state_->active = state_->NewScene("", true);
    state_->kept = state_->NewScene("DontDestroyOnLoad", true);
    state_->templates = state_->NewScene("Resources", false);
}

Engine::~Engine() {
    Engine* outer = g_current;
    // Callbacks and handle lookups during teardown must reach this engine, even if another one is
    // current.
    MakeCurrent(this);
    state_->shuttingDown = true;
    state_->coroutines.Clear();
    // Running scenes first, with callbacks, then templates and any scratch scenes.
    for (SceneData* scene : {state_->active, state_->kept}) {
        auto roots = scene->roots;
        for (GameObject* go : roots)
            if (state_->store.Resolve(go->handle()) == go) EngineAccess::DestroyNow(*go);
    }
    // By handle: destroying a root frees its children, which the list also holds.
    std::vector<ObjectHandle> rest;
    for (GameObject* go : state_->store.AllGameObjects()) rest.push_back(go->handle());
    for (ObjectHandle h : rest)
        if (auto* go = static_cast<GameObject*>(state_->store.Resolve(h)); go && !go->transform().parent())
            EngineAccess::DestroyNow(*go);
    // Teardown callbacks may have started new coroutines; drop them while the subsystems still
    // exist.
    state_->coroutines.Clear();
    // A subsystem's destructor may look up one destroyed before it: the search
    // over the entries then answers with null, where a slot would dangle.
    state_->subsystemBySlot.clear();
    // Highest order goes first. Resetting in place keeps the entries, so a search made by a
    // destructor stays valid and finds null for those already gone.
    for (auto it = state_->subsystems.rbegin(); it != state_->subsystems.rend(); ++it) it->subsystem.reset();
    state_->subsystems.clear();
    std::erase(g_live, this);
    // If another engine was current when destruction began, it becomes current again; otherwise
    // control falls back to the one that was current when this engine was created.
    MakeCurrent((outer == this) ? previous_ : outer);
}

Engine& Engine::Current() {
    assert(g_current && "no engine::Engine exists; create one first");
    return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

bool Engine::inFrame() const { return state_->inFrame; }

void Engine::SetFixedFrameTime(float seconds) {
    // Written as a negation so that NaN is refused along with zero and negatives.
    if (!(seconds > 0)) {
        Log::Error("Engine::SetFixedFrameTime needs a positive time; kept " + std::to_string(settings_.fixedFrameTime));
        return;
    }
    settings_.fixedFrameTime = seconds;
}

// Each call takes a fresh number. Relaxed order is enough, since only uniqueness matters and no
// other data is published with it.
std::size_t Engine::NewSubsystemSlot() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

namespace {

Subsystem* SearchSubsystems(const std::vector<EngineState::SubsystemEntry>& list, const std::type_info& type) {
    // By address first: type_info equality falls back to comparing the names' text.
    for (const auto& e : list)
        if (e.type == &type) return e.subsystem.get();
    for (const auto& e : list)
        if (*e.type == type) return e.subsystem.get();
    return nullptr;
}

}  // namespace

void Engine::AddSubsystemImpl(std::unique_ptr<Subsystem> subsystem, const std::type_info& type, std::size_t slot,
                              int order) {
    auto& list = state_->subsystems;
    // Inserts before the first larger order, so equal orders keep the order they were added in:
    // adding 0 to {0, 10} lands between them.
    auto pos = std::find_if(list.begin(), list.end(), [order](const auto& e) { return e.order > order; });
    list.insert(pos, EngineState::SubsystemEntry{std::move(subsystem), &type, order});
    // The destructor empties the slot table on purpose; caching here would bring back pointers
    // that can dangle.
    if (state_->shuttingDown) return;
    auto& bySlot = state_->subsystemBySlot;
    if (bySlot.size() <= slot) bySlot.resize(slot + 1, nullptr);
    bySlot[slot] = SearchSubsystems(list, type);  // a second of a type may sort before the first
}

Subsystem* Engine::FindSubsystemImpl(const std::type_info& type, std::size_t slot) const {
    const auto& bySlot = state_->subsystemBySlot;
    // An empty slot is not proof of absence, so it falls through to the search, which returns null
    // if there is no match.
    if (slot < bySlot.size() && bySlot[slot]) return bySlot[slot];
    return SearchSubsystems(state_->subsystems, type);
}

// Behaviours in updateList hear first, started or not, then subsystems.
void Engine::SetApplicationPaused(bool paused) {
    EngineState& s = *state_;
    auto list = s.updateList;
    for (Behaviour* b : list) {
        if (!b || s.store.Resolve(b->handle()) != b) continue;
        EngineAccess::Guarded(*b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
    }
    s.ForEachSubsystem("OnApplicationPause", [&](Subsystem& sub) { sub.OnApplicationPause(paused); });
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunFrame();
}

void Engine::RunFor(float seconds) {
    // Rounds up, less a small tolerance for float error: with a frame time of 0.02, 0.1 seconds
    // gives 5 frames and 0.11 gives 6. Negative times give none.
    int frames = static_cast<int>(std::ceil(seconds / settings_.fixedFrameTime - 1e-4));
    RunFrames(std::max(0, frames));
}

namespace {

// Calls `callback` on every started behaviour in the phase's list as it was when
// the phase began; ones enabled during the phase wait for the next.
template <class F>
void ForEachUpdating(EngineState& s, EngineState::Phase phase, const char* name, F&& callback) {
    // A reference walked by index, because callbacks may append and reallocate the list. Entries
    // cleared meanwhile read as null and are skipped.
    const auto& list = s.phaseLists[phase];
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = list[i];
        if (!b || !EngineAccess::started(*b)) continue;
        EngineAccess::Guarded(*b, name, [&] { callback(*b); });
    }
}

// Squeezes out null entries, keeping order, and rewrites the index each behaviour stores: {A,
// null, B} becomes {A, B} with B at 1. Must not run while a phase is walking the lists.
void CompactUpdateList(EngineState& s) {
    if (!s.updateListHoles) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < s.updateList.size(); ++i) {
        Behaviour* b = s.updateList[i];
        if (!b) continue;
        EngineAccess::activeIndex(*b) = static_cast<std::int32_t>(out);
        s.updateList[out++] = b;
    }
    s.updateList.resize(out);
    for (int phase = 0; phase < EngineState::kPhaseCount; ++phase) {
        auto& list = s.phaseLists[phase];
        out = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            Behaviour* b = list[i];
            if (!b) continue;
            EngineAccess::phaseIndex(*b, phase) = static_cast<std::int32_t>(out);
            list[out++] = b;
        }
        list.resize(out);
    }
    s.updateListHoles = false;
}

// Stops after 64 rounds, so objects that keep queueing others cannot hang the frame; what is left
// waits for the next call.
void RunDestroyQueue(EngineState& s) {
    // Destroying can queue more (OnDestroy destroying others); those due now go too.
    for (int round = 0; round < 64 && !s.destroyQueue.empty(); ++round) {
        std::vector<EngineState::PendingDestroy> due;
        std::vector<EngineState::PendingDestroy> later;
        // At time 5, entries due at 4 and 5 go now and one due at 6 stays.
        for (const auto& p : s.destroyQueue) (p.dueTime <= s.time.time ? due : later).push_back(p);
        if (due.empty()) break;
        // Put back before destroying, so entries queued by callbacks are added to it instead of
        // being overwritten.
        s.destroyQueue = std::move(later);
        for (const auto& p : due)
            if (Object* o = s.store.Resolve(p.handle)) EngineAccess::DestroyNow(*o);
    }
}

}  // namespace

void Engine::RunFrame(float deltaSeconds) {
    EngineState& s = *state_;
    if (s.inFrame) {
        Log::Error("Engine::RunFrame called from inside a frame; ignored");
        return;
    }
    Engine* outer = g_current;
    MakeCurrent(this);
    s.inFrame = true;
    TimeState& t = s.time;

    // The negated test catches NaN as well as negatives. Such a frame still runs, with zero time.
    if (!(deltaSeconds >= 0) || !std::isfinite(deltaSeconds)) deltaSeconds = 0;
    t.frameCount += 1;
    t.unscaledDeltaTime = deltaSeconds;
    t.unscaledTime += deltaSeconds;
    // Clamped first, then scaled: 0.5 s with a maximum of 0.1 and a scale of 2 gives 0.2, while
    // unscaledTime still gains 0.5.
    t.deltaTime = std::min(deltaSeconds, t.maximumDeltaTime) * t.timeScale;
    t.time += t.deltaTime;

    s.ForEachSubsystem("BeginFrame", [](Subsystem& sub) { sub.BeginFrame(); });
    EngineAccess::RunStarts();

    // Fixed steps on scaled time; at most one frame's worth of catch-up.
    t.accumulator += t.deltaTime;
    // A maximum of 0.1 and a step of 0.02 allow 5 steps. The tolerance stops rounding from adding
    // a sixth, and at least one is allowed.
    const int maxSteps = std::max(1, static_cast<int>(std::ceil(t.maximumDeltaTime / t.fixedDeltaTime - 1e-4)));
    int steps = 0;
    // The tolerance lets a step run when rounding leaves the accumulator a hair short, which can
    // leave it slightly negative.
    while (t.accumulator + 1e-6 >= t.fixedDeltaTime && steps < maxSteps) {
        t.accumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        ++steps;
        // Copied so both subsystem hooks of this step get the same value even if a callback
        // changes fixedDeltaTime.
        const float fixedDt = t.fixedDeltaTime;
        t.inFixedStep = true;
        s.ForEachSubsystem("BeforeFixedUpdate", [&](Subsystem& sub) { sub.BeforeFixedUpdate(fixedDt); });
        ForEachUpdating(s, EngineState::kFixedUpdatePhase, "FixedUpdate", [](Behaviour& b) { b.FixedUpdate(); });
        s.ForEachSubsystem("AfterFixedUpdate", [&](Subsystem& sub) { sub.AfterFixedUpdate(fixedDt); });
        t.fixedStepCount += 1;
        s.coroutines.RunPhase(CoroutineScheduler::Phase::Fixed);
        t.inFixedStep = false;
    }
    // After 5 steps of 0.02 from 0.2, the remaining 0.1 is discarded. A remainder shorter than a
    // step is kept for the next frame.
    if (steps == maxSteps && t.accumulator >= t.fixedDeltaTime) t.accumulator = 0;  // drop the backlog

    // Starts behaviours that became ready during the fixed steps, since ForEachUpdating skips
    // unstarted ones.
    EngineAccess::RunStarts();
    ForEachUpdating(s, EngineState::kUpdatePhase, "Update", [](Behaviour& b) { b.Update(); });
    s.coroutines.RunPhase(CoroutineScheduler::Phase::Update);
    s.ForEachSubsystem("AfterUpdate", [](Subsystem& sub) { sub.AfterUpdate(); });
    ForEachUpdating(s, EngineState::kLateUpdatePhase, "LateUpdate", [](Behaviour& b) { b.LateUpdate(); });
    s.ForEachSubsystem("AfterLateUpdate", [](Subsystem& sub) { sub.AfterLateUpdate(); });
    s.coroutines.RunPhase(CoroutineScheduler::Phase::EndOfFrame);

    RunDestroyQueue(s);
    RunSceneLoads(s);
    CompactUpdateList(s);
    s.ForEachSubsystem("EndFrame", [](Subsystem& sub) { sub.EndFrame(); });

    // Cleared only after EndFrame, so a RunFrame call from that hook is refused too.
    s.inFrame = false;
    MakeCurrent(outer);
}

}  // namespace engine
