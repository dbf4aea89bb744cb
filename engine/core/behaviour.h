#pragma once
// Behaviour: the base of the game's components. The engine calls the callbacks
// below in the order written in engine/core/FRAME_ORDER.md. A callback that
// throws is logged as an error and the frame goes on.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/component.h"

namespace engine {

class Routine;
class Behaviour;

namespace detail {
// The per-frame callbacks a behaviour's class overrides. The frame loop visits a
// behaviour only in those phases: the base ones are empty, and calling every
// behaviour in every phase was a real part of the frame.
enum FrameCallback : std::uint8_t {
    kFixedUpdateCallback = 1,
    kUpdateCallback = 2,
    kLateUpdateCallback = 4,
    kEveryFrameCallback = 7,
};
template <class T>
constexpr std::uint8_t FrameCallbacksOf();
// Set before the behaviour is attached; unset ones are visited in every phase.
void SetFrameCallbacks(Behaviour& b, std::uint8_t callbacks);
}  // namespace detail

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
    friend void detail::SetFrameCallbacks(Behaviour& b, std::uint8_t callbacks);
    std::uint8_t frameCallbacks_ = detail::kEveryFrameCallback;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable hasn't yet
    bool started_ = false;
    bool pendingStart_ = false;
    std::int32_t activeIndex_ = -1;  // slot in the engine's update list
    std::int32_t phaseIndex_[3] = {-1, -1, -1};  // slots in the per-phase lists
};

namespace detail {

inline void SetFrameCallbacks(Behaviour& b, std::uint8_t callbacks) { b.frameCallbacks_ = callbacks; }

// `&T::Update` names Behaviour's own only when no class from T up overrides it. A
// name that cannot be taken (private, overloaded) counts as overridden, which
// only costs the visit.
template <class T>
constexpr std::uint8_t FrameCallbacksOf() {
    using Base = void (Behaviour::*)();
    std::uint8_t out = 0;
    if constexpr (!requires { &T::FixedUpdate; }) out |= kFixedUpdateCallback;
    else if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Base>) out |= kFixedUpdateCallback;
    if constexpr (!requires { &T::Update; }) out |= kUpdateCallback;
    else if constexpr (!std::is_same_v<decltype(&T::Update), Base>) out |= kUpdateCallback;
    if constexpr (!requires { &T::LateUpdate; }) out |= kLateUpdateCallback;
    else if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Base>) out |= kLateUpdateCallback;
    return out;
}

// Marks a freshly made T (still unattached) with the callbacks its class overrides.
template <class T>
void NoteFrameCallbacks(T& made) {
    if constexpr (std::is_base_of_v<Behaviour, T>) SetFrameCallbacks(made, FrameCallbacksOf<T>());
}

}  // namespace detail

}  // namespace engine
