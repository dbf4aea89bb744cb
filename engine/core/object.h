#pragma once
// Base of everything the engine owns in a scene (game objects and components),
// and the weak handle Ref<T> that game code keeps instead of raw pointers.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class Component;
class Behaviour;
class Collider;   // defined by engine/physics
class Collision;  // defined by engine/physics
struct Vec3;
struct Quat;

// Slot index plus a serial that is unique in the process, so a handle kept past
// its object (or past its Engine) never resolves to a newer object.
struct ObjectHandle {
    std::uint32_t index = 0;
    std::uint32_t serial = 0;

    constexpr bool empty() const { return serial == 0; }
    friend constexpr bool operator==(ObjectHandle a, ObjectHandle b) = default;
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    ObjectHandle handle() const { return handle_; }
    // Stable for the object's life and unique in the process; never 0.
    std::int64_t GetInstanceID() const { return (std::int64_t(handle_.serial) << 32) | handle_.index; }
    // True once Destroy was requested; the object stays usable until the end of the frame.
    bool destroyRequested() const { return destroyRequested_; }

    // Destroys a game object (with its children) or a component at the end of the
    // frame, or after `delaySeconds` of scaled time. Null and repeated calls are ignored.
    static void Destroy(Object* obj, float delaySeconds = 0);
    // Destroys now: OnDisable and OnDestroy run inside this call. Never call it on the
    // object whose callback is running; use Destroy.
    static void DestroyImmediate(Object* obj);
    // Moves the root of `obj`'s hierarchy out of the scene so that scene loads keep it.
    static void DontDestroyOnLoad(Object* obj);

protected:
    Object() = default;

private:
    friend class ObjectStore;
    friend class EngineAccess;
    ObjectHandle handle_;
    bool destroyRequested_ = false;
};

namespace detail {
// One slot of the current Engine's object table: what every Ref read looks at.
// A free slot has serial 0 and no object.
struct HandleSlot {
    Object* object = nullptr;
    std::uint32_t serial = 0;
};
// The current Engine's slots; null without one. Set with the current Engine.
extern const std::vector<HandleSlot>* g_handleSlots;
}  // namespace detail

// The live object behind a handle, or null when it was destroyed, never existed or
// belongs to an Engine that is gone. Inline: game code reads references everywhere.
inline Object* ResolveHandle(ObjectHandle handle) {
    const std::vector<detail::HandleSlot>* slots = detail::g_handleSlots;
    if (handle.empty() || !slots || handle.index >= slots->size()) return nullptr;
    const detail::HandleSlot& slot = (*slots)[handle.index];
    return slot.serial == handle.serial ? slot.object : nullptr;
}

// Weak reference: reads as empty once its target is destroyed. Check it on use;
// anything in a scene can be destroyed between two frames.
template <class T>
class Ref {
public:
    using element_type = T;

    constexpr Ref() = default;
    constexpr Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->handle() : ObjectHandle{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : handle_(other.handle()) {}

    T* Get() const {
        static_assert(std::is_base_of_v<Object, T>, "Ref<T> needs a GameObject or component type");
        return static_cast<T*>(ResolveHandle(handle_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    // Null when the target is not a U.
    template <class U>
    Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(Get())); }

    ObjectHandle handle() const { return handle_; }
    void Reset() { handle_ = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    ObjectHandle handle_;
};

}  // namespace engine
