#pragma once
// Engine: one run of the engine — the object store, the scenes, the clocks,
// coroutines and the registered subsystems. Its constructor makes it the current
// Engine, which the static accessors (Time, SceneManager, GameObject::Find,
// Resources) use; its destructor destroys every object and restores the
// previous current Engine. Tests make one per test.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include "engine/core/subsystem.h"

#ifndef GAME_CONTENT_DIR
#define GAME_CONTENT_DIR "content"
#endif

namespace engine {

struct EngineSettings {
    std::filesystem::path contentDirectory = GAME_CONTENT_DIR;
    float fixedFrameTime = 1.0f / 60.0f;  // seconds per RunFrame() in headless runs
};

class EngineState;

class Engine {
public:
    explicit Engine(EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The current Engine. Current() asserts that one exists.
    static Engine& Current();
    static Engine* CurrentOrNull();

    // One frame of `deltaSeconds` real time (see FRAME_ORDER.md). Not reentrant.
    void RunFrame(float deltaSeconds);
    // One frame of the fixed frame time.
    void RunFrame() { RunFrame(settings_.fixedFrameTime); }
    void RunFrames(int count);
    // Runs fixed-time frames until `seconds` of real time have passed.
    void RunFor(float seconds);
    bool inFrame() const;

    float fixedFrameTime() const { return settings_.fixedFrameTime; }
    void SetFixedFrameTime(float seconds);
    const std::filesystem::path& contentDirectory() const { return settings_.contentDirectory; }

    // The app was sent to the background (true) or came back: OnApplicationPause
    // on every active behaviour, and on the subsystems.
    void SetApplicationPaused(bool paused);

    // Subsystems. The Engine owns them and destroys them after every object.
    template <class T, class... Args>
    T& AddSubsystem(int order, Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        AddSubsystemImpl(std::move(owned), typeid(T), SubsystemSlot<T>(), order);
        return ref;
    }
    template <class T>
    T* FindSubsystem() const { return static_cast<T*>(FindSubsystemImpl(typeid(T), SubsystemSlot<T>())); }
    // The subsystem of type T, created with `order` on first use.
    template <class T>
    T& GetOrAddSubsystem(int order = 0) {
        if (T* found = FindSubsystem<T>()) return *found;
        return AddSubsystem<T>(order);
    }

    EngineState& state() { return *state_; }

private:
    // A small number per subsystem type, handed out on first use, so that the
    // lookups every frame makes (physics, input, render) are one index.
    static std::size_t NewSubsystemSlot();
    template <class T>
    static std::size_t SubsystemSlot() {
        static const std::size_t slot = NewSubsystemSlot();
        return slot;
    }
    void AddSubsystemImpl(std::unique_ptr<Subsystem> subsystem, const std::type_info& type, std::size_t slot,
                          int order);
    Subsystem* FindSubsystemImpl(const std::type_info& type, std::size_t slot) const;

    EngineSettings settings_;
    std::unique_ptr<EngineState> state_;
    Engine* previous_ = nullptr;
};

}  // namespace engine
