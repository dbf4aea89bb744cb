#pragma once
// Behaviour: the base of the game's components. The engine calls the callbacks
// below in the order written in engine/core/FRAME_ORDER.md. A callback that
// throws is logged as an error and the frame goes on.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace engine {

class Routine;

// Handle to a running coroutine; empty when the start failed.
class Coroutine {
public:
    Coroutine() = default;
    bool empty() const { return id_ == 0; }
    // True until it finishes or is stopped.
    bool IsRunning() const;
    std::uint64_t id() const { return id_; }
    friend bool operator==(Coroutine a, Coroutine b) = default;

private:
    friend class CoroutineScheduler;
    explicit Coroutine(std::uint64_t id) : id_(id) {}
    std::uint64_t id_ = 0;
};

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    // Disabling calls OnDisable (when the object is active) but does not stop coroutines.
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    // Callbacks, in the order the engine calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    // Contacts are delivered after a physics step, never inside it.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Runs `routine` now up to its first wait, then after each frame's Update
    // phase (see FRAME_ORDER.md). It belongs to this behaviour: it stops when the
    // behaviour is destroyed or its object deactivated. Fails (empty handle, warning)
    // when the object is inactive.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine coroutine);
    void StopAllCoroutines();

    // Calls the registered method `methodName` (no argument) after `delaySeconds`
    // of scaled time, and then every `repeatRate` seconds when repeating.
    void Invoke(std::string_view methodName, float delaySeconds);
    void InvokeRepeating(std::string_view methodName, float delaySeconds, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(std::string_view methodName);
    bool IsInvoking(std::string_view methodName) const;

protected:
    Behaviour() = default;

private:
    friend class EngineAccess;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable hasn't yet
    bool started_ = false;
    bool pendingStart_ = false;
    std::int32_t activeIndex_ = -1;  // slot in the engine's update list
};

}  // namespace engine
