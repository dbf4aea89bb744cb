/*
 * Holds an operation's progress, outcome and completion handlers in a shared State, so copies of
 * the handle see the same result. Fail stores its error and then goes through Complete, so the
 * change to done happens in one place and at most once.
 */
#include "engine/core/async_operation.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"

namespace engine {

struct AsyncOperation::State {
    bool done = false;
    float progress = 0;
    bool allowSceneActivation = true;
    std::string error;
    std::vector<std::function<void(const AsyncOperation&)>> handlers;
};

AsyncOperation::AsyncOperation() : state_(std::make_shared<State>()) {}

bool AsyncOperation::isDone() const { return state_->done; }
float AsyncOperation::progress() const { return state_->done ? 1.0f : state_->progress; }
bool AsyncOperation::failed() const { return state_->done && !state_->error.empty(); }
const std::string& AsyncOperation::error() const { return state_->error; }
bool AsyncOperation::allowSceneActivation() const { return state_->allowSceneActivation; }
void AsyncOperation::SetAllowSceneActivation(bool allow) { state_->allowSceneActivation = allow; }

void AsyncOperation::SetProgress(float value) {
    if (!state_->done) state_->progress = std::clamp(value, 0.0f, 1.0f);
}

void AsyncOperation::Complete() {
    if (state_->done) return;
    // Set before the handlers run, so one that calls Complete or Fail returns at once, and one
    // that calls OnCompleted runs its new handler directly instead of adding to the list.
    state_->done = true;
    state_->progress = 1;
    auto handlers = std::move(state_->handlers);
    state_->handlers.clear();
    for (auto& h : handlers) {
        try {
            h(*this);
        } catch (const std::exception& e) {
            Log::Error(std::string("AsyncOperation completion handler threw: ") + e.what());
        }
    }
}

void AsyncOperation::Fail(std::string error) {
    if (state_->done) return;
    // failed() tests for a non-empty error, so an empty one is replaced.
    state_->error = error.empty() ? std::string("failed") : std::move(error);
    Complete();
}

void AsyncOperation::OnCompleted(std::function<void(const AsyncOperation&)> handler) {
    if (!handler) return;
    if (state_->done) {
        handler(*this);
        return;
    }
    state_->handlers.push_back(std::move(handler));
}

}  // namespace engine
