#pragma once
// Timed sequences: C++20 coroutines returning engine::Routine, started on a
// behaviour with StartCoroutine. Awaitables say which clock they wait on.
//
//   engine::Routine Blink::Run() {
//       for (;;) {
//           light->SetEnabled(!light->enabled());
//           co_await engine::WaitForSeconds(0.5f);   // scaled: stalls at time scale 0
//       }
//   }
//
// A routine belongs to the behaviour that started it and dies with it, so
// capturing `this` is safe; take parameters by value. `co_await OtherRoutine()`
// runs a nested routine to its end; `co_await nullptr` waits one frame.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "engine/core/async_operation.h"
#include "engine/core/behaviour.h"

namespace engine {

// What a suspended routine waits for; set by the awaitables below.
struct RoutineWait {
    enum class Kind { NextFrame, ScaledTime, RealTime, FixedUpdate, EndOfFrame, Until, Operation, Coroutine };
    Kind kind = Kind::NextFrame;
    double until = 0;                  // ScaledTime / RealTime
    std::function<bool()> condition;   // Until: resume once true
    std::optional<AsyncOperation> operation;  // Operation; empty otherwise, as an operation allocates
    std::uint64_t coroutine = 0;       // Coroutine: the id waited on
};

namespace detail {
// Called by awaitables from await_suspend; valid only while a routine runs.
void SuspendCurrentRoutine(RoutineWait wait, std::coroutine_handle<> leaf);
void SetCurrentLeaf(std::coroutine_handle<> leaf);
}  // namespace detail

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() noexcept {}
    };

    struct NextFrameAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const { detail::SuspendCurrentRoutine({}, h); }
        void await_resume() const noexcept {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        template <class A>
        A&& await_transform(A&& awaitable) noexcept { return std::forward<A>(awaitable); }
        NextFrameAwaiter await_transform(std::nullptr_t) noexcept { return {}; }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool empty() const { return !handle_; }
    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }

    // Nested: the awaiting routine resumes when this one has finished; an
    // exception thrown inside it comes out of the co_await.
    bool await_ready() const noexcept { return done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
    void await_resume() const;

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// Scaled game time: stalls while the time scale is 0.
struct WaitForSeconds {
    explicit WaitForSeconds(float seconds) : seconds(seconds) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Real time: runs on while the game is paused.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float seconds) : seconds(seconds) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// One frame: resumes after the next frame's Update phase.
struct WaitForNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::SuspendCurrentRoutine({}, h); }
    void await_resume() const noexcept {}
};

// Resumes right after the next physics step (and its contact callbacks).
struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Resumes at the end of this frame, after LateUpdate and the draw.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Checked once per frame in the coroutine phase, from the next frame on.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> predicate) : predicate(std::move(predicate)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

struct WaitWhile {
    explicit WaitWhile(std::function<bool()> predicate) : predicate(std::move(predicate)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// co_await on a started coroutine: resumes once it has finished or was stopped.
struct WaitForCoroutine {
    explicit WaitForCoroutine(Coroutine coroutine) : coroutine(coroutine) {}
    Coroutine coroutine;
    bool await_ready() const noexcept { return !coroutine.IsRunning(); }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

}  // namespace engine
