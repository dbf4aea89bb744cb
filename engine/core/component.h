#pragma once
// Component: a piece of state or behaviour attached to one GameObject. Owned by
// its object; created only through GameObject::AddComponent (or content).

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class TypeInfo;
class Component;

namespace detail {
// A small dense number per dynamic type, from 1; the key of the cast caches.
std::uint32_t TypeSlot(const std::type_info& type);
// Offsets of one target type's part in each dynamic type, by slot.
struct CastTable {
    std::int32_t* offsets;
    std::uint32_t size;
};
// Makes room for `slot`, new entries set to `fill`.
void GrowCastTable(CastTable& table, std::uint32_t slot, std::int32_t fill);
}  // namespace detail

// dynamic_cast<T*> for components, answered from a per-type table after the first
// cast of each concrete type: the platform's dynamic_cast compares type names as
// strings on every miss, and the engine asks "is this a T" in every lookup.
template <class T>
T* ComponentCast(const Component* c);

class Component : public Object {
public:
    GameObject& gameObject() const { return *gameObject_; }
    // Kept on the component: the object's transform is read on every hot path,
    // and going through the object costs a second dependent load.
    Transform& transform() const { return *transform_; }
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    // The registered reflection type of this component, or null when its type
    // was never registered (such a component is skipped by Instantiate's copy).
    const TypeInfo* typeInfo() const;

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

protected:
    Component() = default;
    bool attached() const { return gameObject_ != nullptr; }

private:
    friend class GameObject;
    friend class EngineAccess;
    template <class T>
    friend T* ComponentCast(const Component* c);
    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;       // the object's, updated when a subclass replaces it
    mutable std::uint32_t typeSlot_ = 0;   // 0 until the first cast
};

template <class T>
T* ComponentCast(const Component* c) {
    using U = std::remove_cv_t<T>;
    if (!c) return nullptr;
    constexpr std::int32_t kUnknown = INT32_MIN, kNone = INT32_MIN + 1;
    // Per thread (engines on other threads fill their own), and of trivial
    // types, so that reading it needs no initialisation check.
    thread_local detail::CastTable table;
    std::uint32_t slot = c->typeSlot_;
    if (!slot) slot = c->typeSlot_ = detail::TypeSlot(typeid(*c));
    if (slot >= table.size) detail::GrowCastTable(table, slot, kUnknown);
    std::int32_t& offset = table.offsets[slot];
    auto* base = const_cast<char*>(reinterpret_cast<const char*>(c));
    if (offset == kUnknown) {
        // One concrete type always puts its T part at the same place.
        U* cast = dynamic_cast<U*>(const_cast<Component*>(c));
        offset = cast ? std::int32_t(reinterpret_cast<char*>(cast) - base) : kNone;
    }
    return offset == kNone ? nullptr : reinterpret_cast<U*>(base + offset);
}

}  // namespace engine
