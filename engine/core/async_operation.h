#pragma once
// AsyncOperation: something that finishes on a later frame (a scene load, a
// service request). Shared handle: copies see the same state. The producer
// calls SetProgress and then Complete or Fail, on the main thread.

#include <coroutine>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class AsyncOperation {
public:
    // A new pending operation.
    AsyncOperation();

    bool isDone() const;
    float progress() const;          // 0..1; 1 once done
    bool failed() const;
    const std::string& error() const;  // empty unless failed

    // Scene loads hold at progress 0.9 until activation is allowed. Default true.
    bool allowSceneActivation() const;
    void SetAllowSceneActivation(bool allow);

    void SetProgress(float value);     // ignored once done
    void Complete();                   // runs the completion handlers once
    void Fail(std::string error);      // done, with an error
    // Runs `handler` when the operation is done, or at once when it already is.
    void OnCompleted(std::function<void(const AsyncOperation&)> handler);

    friend bool operator==(const AsyncOperation& a, const AsyncOperation& b) { return a.state_ == b.state_; }

    // co_await op: resumes in the coroutine phase of the frame in which it is done.
    bool await_ready() const { return isDone(); }
    void await_suspend(std::coroutine_handle<> handle) const;
    void await_resume() const {}

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace engine
