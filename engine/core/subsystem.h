#pragma once
// Subsystem: how modules that core doesn't know (input, physics, ui, render,
// audio, services) join the frame loop of an Engine. Each hook has a place in
// the frame given in engine/core/FRAME_ORDER.md. Hooks are called in order of
// registration `order` (lower first), then registration; a hook that throws is logged.

namespace engine {

class Object;
class Scene;

class Subsystem {
public:
    virtual ~Subsystem() = default;

    // Start of a frame, before Start and the fixed steps: roll input states, drain
    // queues of results from other threads.
    virtual void BeginFrame() {}
    // Around each fixed step. AfterFixedUpdate is where physics steps the world by
    // `fixedDeltaTime` and then delivers trigger and collision callbacks.
    virtual void BeforeFixedUpdate(float fixedDeltaTime) { (void)fixedDeltaTime; }
    virtual void AfterFixedUpdate(float fixedDeltaTime) { (void)fixedDeltaTime; }
    // After Update and the coroutines, before LateUpdate.
    virtual void AfterUpdate() {}
    // After LateUpdate: the frame's final state (draw, play sound).
    virtual void AfterLateUpdate() {}
    // Last in the frame, after destruction and scene switches.
    virtual void EndFrame() {}

    // A game object or component is about to be freed (its OnDestroy has run).
    // Drop every pointer to it.
    virtual void OnObjectDestroyed(Object& object) { (void)object; }
    // The active scene's objects are about to be destroyed for a load.
    virtual void OnSceneUnloading(const Scene& scene) { (void)scene; }
    virtual void OnSceneLoaded(const Scene& scene) { (void)scene; }
    virtual void OnApplicationPause(bool paused) { (void)paused; }
};

}  // namespace engine
