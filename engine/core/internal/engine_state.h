#pragma once
// The state of one Engine run, shared by the core's source files. Not for other modules.

#include <coroutine>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/subsystem.h"

namespace engine {

class ObjectStore {
public:
    ObjectStore();
    void Register(Object& object);
    void Unregister(Object& object);  // ignores objects not in this store
    Object* Resolve(ObjectHandle handle) const {
        if (handle.index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[handle.index];
        return slot.serial == handle.serial ? slot.object : nullptr;
    }
    const std::vector<detail::HandleSlot>& slots() const { return slots_; }
    GameObject* NewGameObject(std::string name);
    // Frees a game object (its components go with it). Callbacks must have run.
    void FreeGameObject(GameObject& go);
    std::size_t liveCount() const { return slots_.size() - free_.size(); }
    std::vector<GameObject*> AllGameObjects() const;
    // The hierarchy version (detail::HierarchyVersion): every registration and
    // every change to the hierarchy's shape or activity takes a fresh one.
    std::uint64_t version() const { return version_; }
    void Touch();

private:
    // What every Ref read looks at, kept apart from ownership: sixteen bytes a slot.
    using Slot = detail::HandleSlot;
    std::vector<Slot> slots_{1};  // index 0 is never used
    std::vector<std::unique_ptr<GameObject>> owned_{1};   // by slot, beside slots_
    std::vector<std::uint32_t> free_;
    std::uint64_t version_;
};

struct SceneData {
    std::uint32_t id = 0;
    std::string name;
    std::vector<GameObject*> roots;
    bool running = false;  // objects receive callbacks
};

struct TimeState {
    double time = 0, unscaledTime = 0, fixedTime = 0;
    double levelLoadTime = 0, levelLoadUnscaledTime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;
    double accumulator = 0;
    int frameCount = 0;
    int targetFrameRate = -1;
    bool inFixedStep = false;
    std::uint64_t fixedStepCount = 0;
};

class CoroutineScheduler {
public:
    enum class Phase { Fixed, Update, EndOfFrame };

    Coroutine Start(Behaviour& owner, Routine routine, std::string invokeName = {});
    void Stop(std::uint64_t id);
    void StopAll(const Behaviour& owner);
    void StopInvokes(const Behaviour& owner, std::string_view name);  // empty name: all
    bool IsRunning(std::uint64_t id) const;
    bool IsInvoking(const Behaviour& owner, std::string_view name) const;
    void RunPhase(Phase phase);
    void Suspend(RoutineWait wait, std::coroutine_handle<> leaf);
    void SetLeaf(std::coroutine_handle<> leaf);
    void Clear();  // drops every routine (Engine shutdown)
    std::size_t count() const { return entries_.size(); }

private:
    struct Entry {
        std::uint64_t id = 0;
        ObjectHandle owner;
        Routine root;
        std::coroutine_handle<> leaf;
        RoutineWait wait;
        int suspendFrame = 0;
        std::uint64_t suspendSeq = 0;
        std::uint64_t suspendFixed = 0;
        bool running = false;
        bool dead = false;
        std::string invokeName;
    };
    bool Ready(const Entry& e, Phase phase, std::uint64_t seq) const;
    void Resume(Entry& e);
    void Kill(Entry& e);
    void MarkDead(Entry& e);
    void Compact();
    static std::uint64_t Key(ObjectHandle h) { return (std::uint64_t(h.serial) << 32) | h.index; }

    std::vector<std::unique_ptr<Entry>> entries_;
    // Live routines per owner: stopping a behaviour's routines happens for every
    // behaviour that is deactivated or destroyed, and must not walk all of them.
    std::unordered_map<std::uint64_t, std::vector<Entry*>> byOwner_;
    Entry* current_ = nullptr;
    std::uint64_t nextId_ = 0;
    std::uint64_t seq_ = 0;
    int depth_ = 0;
};

class EngineState {
public:
    explicit EngineState(Engine& engine);

    Engine& engine;
    ObjectStore store;
    TimeState time;
    CoroutineScheduler coroutines;

    std::vector<std::unique_ptr<SceneData>> scenes;
    SceneData* active = nullptr;
    SceneData* kept = nullptr;       // DontDestroyOnLoad
    SceneData* templates = nullptr;  // Resources; never running

    // Enabled behaviours on active objects, in the order they were enabled; null holes
    // are compacted at the end of the frame.
    std::vector<Behaviour*> updateList;
    bool updateListHoles = false;
    // The same order, per phase, holding only the behaviours whose class overrides
    // that phase's callback (see detail::FrameCallbacksOf).
    enum Phase { kFixedUpdatePhase, kUpdatePhase, kLateUpdatePhase, kPhaseCount };
    std::vector<Behaviour*> phaseLists[kPhaseCount];
    std::vector<ObjectHandle> pendingStart;

    struct PendingDestroy {
        ObjectHandle handle;
        double dueTime;
    };
    std::vector<PendingDestroy> destroyQueue;

    struct LoadRequest {
        std::string name;
        AsyncOperation operation;
        int requestFrame = 0;
        bool async = false;
    };
    std::deque<LoadRequest> loadRequests;
    std::vector<std::pair<int, SceneManager::SceneLoadedHandler>> sceneLoaded;
    int nextSceneLoadedId = 0;

    std::map<std::string, ObjectHandle, std::less<>> resourceCache;

    struct SubsystemEntry {
        std::unique_ptr<Subsystem> subsystem;
        const std::type_info* type;
        int order;
    };
    std::vector<SubsystemEntry> subsystems;
    // By type slot, the entry FindSubsystem answers with (the first of its type
    // in `subsystems`); empty from the start of teardown on.
    std::vector<Subsystem*> subsystemBySlot;

    bool inFrame = false;
    bool shuttingDown = false;

    SceneData* NewScene(std::string name, bool running);
    SceneData* FindScene(std::uint32_t id) const;
    void DeleteScene(SceneData* scene);
    template <class F>
    void ForEachSubsystem(const char* hook, F&& f);
};

// Core-internal operations on objects, kept out of the public headers.
class EngineAccess {
public:
    static EngineState& State();           // asserts a current Engine
    static EngineState* StateOrNull();

    static SceneData* SceneOf(const GameObject& go);
    static bool IsRunning(const GameObject& go);
    static void SetSceneId(GameObject& go, std::uint32_t id) {
        Touch();
        go.sceneId_ = id;
    }
    static Scene MakeScene(const SceneData& data) { return Scene(data.id, data.name); }

    // Lifecycle.
    static Component* Attach(GameObject& go, std::unique_ptr<Component> component);
    static void ReplaceTransform(GameObject& go, std::unique_ptr<Transform> transform);
    static void Activate(GameObject& go);    // go became active in a running scene
    static void Deactivate(GameObject& go);  // go stops being active
    static void EnableBehaviour(Behaviour& b);
    static void DisableBehaviour(Behaviour& b);
    static void DestroyNow(Object& object);
    static void RunStarts();
    static void Detach(GameObject& go);  // out of its parent or scene roots
    static void AttachRoot(GameObject& go, SceneData& scene);

    // Calls f (a callback of b) and logs anything it throws.
    template <class F>
    static void Guarded(Behaviour& b, const char* callback, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            ReportThrow(b, callback, e.what());
        } catch (...) {
            ReportThrow(b, callback, "unknown exception");
        }
    }
    static void ReportThrow(Behaviour& b, const char* callback, const char* what);
    static std::string TypeNameOf(const Component& c);

    static Behaviour* AsBehaviour(Component* c) { return dynamic_cast<Behaviour*>(c); }
    static bool& awoken(Behaviour& b) { return b.awoken_; }
    static bool& enabledCalled(Behaviour& b) { return b.enabledCalled_; }
    static bool& started(Behaviour& b) { return b.started_; }
    static bool& pendingStart(Behaviour& b) { return b.pendingStart_; }
    static std::int32_t& activeIndex(Behaviour& b) { return b.activeIndex_; }
    static std::int32_t& phaseIndex(Behaviour& b, int phase) { return b.phaseIndex_[phase]; }
    static bool& enabledFlag(Behaviour& b) { return b.enabled_; }
    static bool& activeSelf(GameObject& go) { return Touch(), go.activeSelf_; }
    static bool& destroyRequested(Object& o) { return o.destroyRequested_; }
    static void SetOwner(Component& c, GameObject* go) {
        c.gameObject_ = go;
        c.transform_ = go ? go->transform_ : nullptr;
    }
    // These hand out the hierarchy itself, so they count as changing it.
    static std::vector<std::unique_ptr<Component>>& components(GameObject& go) { return Touch(), go.components_; }
    // The object's transform, told to every component it holds.
    static void SetTransform(GameObject& go, Transform* t) {
        Touch();
        go.transform_ = t;
        for (const auto& c : go.components_) c->transform_ = t;
    }
    static Transform*& parentPtr(Transform& t) { return Touch(), t.ParentChanged(), t.parent_; }
    static std::vector<Transform*>& childrenOf(Transform& t) { return Touch(), t.children_; }
    // The current Engine's hierarchy changed (no-op without one).
    static void Touch() {
        if (EngineState* s = StateOrNull()) s->store.Touch();
    }
    static void SetHandle(Object& o, ObjectHandle h) { o.handle_ = h; }
};

template <class F>
void EngineState::ForEachSubsystem(const char* hook, F&& f) {
    for (std::size_t i = 0; i < subsystems.size(); ++i) {
        Subsystem* s = subsystems[i].subsystem.get();
        try {
            f(*s);
        } catch (const std::exception& e) {
            Log::Error(std::string("Subsystem ") + subsystems[i].type->name() + " threw in " + hook + ": " + e.what());
        } catch (...) {
            Log::Error(std::string("Subsystem ") + subsystems[i].type->name() + " threw in " + hook);
        }
    }
}

}  // namespace engine
