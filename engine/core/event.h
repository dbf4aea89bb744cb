#pragma once
// Event: a list of handlers that widgets (buttons, sliders, toggles) invoke.
// Persistent calls come from content and name a target object, a registered
// component type, a method and a fixed argument (or, with `dynamic`, the event's
// own value); runtime listeners are added from code.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/argument.h"
#include "engine/core/object.h"

namespace engine {

struct PersistentCall {
    Ref<GameObject> target;
    std::string component;  // registered type name, e.g. "GameStatus"
    std::string method;     // registered method name
    Argument argument;      // the fixed argument; none for a method without one
    bool dynamic = false;   // pass the event's value instead of `argument`

    // Calls the method on the first matching component of the target. Logs an
    // error (and does nothing) when the target is gone or nothing matches;
    // exceptions from the method are logged, never thrown.
    void Invoke(const Argument& eventValue = {}) const;
};

class EventBase {
public:
    std::vector<PersistentCall> persistentCalls;

    int GetPersistentEventCount() const { return static_cast<int>(persistentCalls.size()); }
    // The kind of value Invoke passes; None for Event<>.
    virtual ArgKind valueKind() const = 0;

protected:
    ~EventBase() = default;
    void InvokePersistent(const Argument& value) const;
};

template <class... Args>
class Event final : public EventBase {
    static_assert(sizeof...(Args) <= 1, "an Event passes at most one value");

public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener listener) {
        listeners_.emplace_back(++nextId_, std::move(listener));
        return nextId_;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
    }
    // Runtime listeners only; persistent calls stay, as authored.
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    // Persistent calls first, then listeners in the order added. Listeners added
    // or removed during the call take effect from the next Invoke.
    void Invoke(Args... args) const {
        if constexpr (sizeof...(Args) == 0) InvokePersistent({});
        else InvokePersistent(Argument(args...));
        auto snapshot = listeners_;
        for (auto& entry : snapshot) entry.second(args...);
    }

    ArgKind valueKind() const override {
        if constexpr (sizeof...(Args) == 0) return ArgKind::None;
        else return ArgKindOf<Args...>();
    }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 0;
};

}  // namespace engine
