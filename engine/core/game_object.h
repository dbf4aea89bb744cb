#pragma once
// GameObject: a named node of a scene with a Transform and an ordered list of
// components. Created with GameObject::Create, from content, or by Instantiate;
// destroyed with Object::Destroy. Include this header for the whole object API.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace engine {

class TypeInfo;

class GameObject final : public Object {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0..31

    // A new active object at the root of the active scene.
    static GameObject* Create(std::string name = "GameObject");

    Transform& transform() const { return *transform_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Activating runs Awake (first time) and OnEnable on the subtree's behaviours
    // that become active; deactivating runs OnDisable and stops their coroutines.
    void SetActive(bool value);
    bool CompareTag(std::string_view value) const { return tag == value; }
    Scene scene() const;

    // Adds a component. On an active object in a running scene its Awake and
    // OnEnable run before this returns. A Transform subclass replaces the plain
    // Transform, keeping the pose and the hierarchy.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    // By registered type name; null (and an error) when unknown.
    Component* AddComponent(std::string_view typeName);

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    // Registered type name, derived types included; null when none.
    Component* GetComponent(std::string_view typeName) const;
    // Self first, then children depth first in sibling order.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // Self first, then each parent up to the root.
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

    // Components in order, the Transform first. Valid until a component is added or removed.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Lookups over the running scenes (the active scene, then the kept objects), in
    // hierarchy order. Find takes a name or a path "Canvas/Panel/Button" (the first
    // name a root) and sees active objects only.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);  // active objects only
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // Every object of the running scenes in hierarchy order. The list is a copy.
    static std::vector<GameObject*> AllObjects(bool includeInactive);

    ~GameObject() override;

private:
    friend class EngineAccess;
    friend class ObjectStore;
    GameObject();
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    std::uint32_t sceneId_ = 0;  // meaningful on roots only
};

// Copies and search helpers; defined here because they need GameObject.

// Deep copy of `original` and its children with every registered field, named
// with the suffix "(Clone)", placed at the root of the active scene (or under
// `parent`). References that point inside the copied hierarchy are remapped to
// the copy; others are kept. Awake and OnEnable run on the copy before it returns.
GameObject* Instantiate(const GameObject* original);
GameObject* Instantiate(const GameObject* original, Transform* parent, bool instantiateInWorldSpace = false);
GameObject* Instantiate(const GameObject* original, Vec3 position, Quat rotation);
GameObject* Instantiate(const GameObject* original, Vec3 position, Quat rotation, Transform* parent);
// Copies the component's whole object and returns the matching component of the copy.
template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T* original) {
    if (!original) return Instantiate(static_cast<const GameObject*>(nullptr)), nullptr;
    const GameObject& source = original->gameObject();
    std::size_t index = 0;
    while (index < source.components().size() && source.components()[index].get() != original) ++index;
    GameObject* copy = Instantiate(&source);
    if (!copy || index >= copy->components().size()) return nullptr;
    return ComponentCast<T>(copy->components()[index].get());
}

namespace detail {
// Changes whenever an object or component of the current Engine is created or
// freed, or the hierarchy, the sibling order, an active flag or the active scene
// changes; never repeats, across Engines too. 0 without an Engine.
std::uint64_t HierarchyVersion();

// The components of type T in the running scenes, in hierarchy order: a registry
// per type, rebuilt only after the hierarchy changed. Valid until it changes.
template <class T>
const std::vector<T*>& ObjectsOfType(bool includeInactive) {
    struct Registry {
        std::uint64_t version = 0;
        std::vector<T*> items;
    };
    thread_local Registry registries[2];
    Registry& r = registries[includeInactive ? 1 : 0];
    const std::uint64_t version = HierarchyVersion();
    if (version == 0 || version != r.version) {
        r.items.clear();
        for (GameObject* go : GameObject::AllObjects(includeInactive))
            for (const auto& c : go->components())
                if (auto* t = ComponentCast<T>(c.get())) r.items.push_back(t);
        r.version = version;
    }
    return r.items;
}
}  // namespace detail

// First component of type T on an object of the running scenes, in hierarchy
// order; disabled components count, inactive objects only when asked.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    const std::vector<T*>& all = detail::ObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return detail::ObjectsOfType<T>(includeInactive);
}

// ---- template definitions ----

namespace detail {
// Registers a component created in code with the engine and runs its lifecycle.
Component* AttachComponent(GameObject& owner, std::unique_ptr<Component> component);
void ReplaceTransform(GameObject& owner, std::unique_ptr<Transform> transform);
}  // namespace detail

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T> needs a component type");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    detail::NoteFrameCallbacks(*raw);
    if constexpr (std::is_base_of_v<Transform, T>) {
        detail::ReplaceTransform(*this, std::move(component));
    } else {
        detail::AttachComponent(*this, std::move(component));
    }
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy()) return;
    // Explicit stack: deep hierarchies must not overflow the call stack.
    std::vector<const GameObject*> stack{this};
    while (!stack.empty()) {
        const GameObject* go = stack.back();
        stack.pop_back();
        if (!includeInactive && !go->activeSelf_) continue;
        for (const auto& c : go->components_)
            if (auto* t = ComponentCast<T>(c.get())) {
                out.push_back(t);
                if (firstOnly) return;
            }
        const auto& kids = go->transform_->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (Transform* t = transform_; t; t = t->parent()) {
        GameObject& go = t->gameObject();
        if (!includeInactive && !go.activeInHierarchy()) continue;
        if (T* found = go.GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInParent(bool includeInactive) const {
    std::vector<T*> out;
    for (Transform* t = transform_; t; t = t->parent()) {
        GameObject& go = t->gameObject();
        if (!includeInactive && !go.activeInHierarchy()) continue;
        for (T* found : go.GetComponents<T>()) out.push_back(found);
    }
    return out;
}

template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const { return gameObject_->GetComponents<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponentsInParent(bool includeInactive) const {
    return gameObject_->GetComponentsInParent<T>(includeInactive);
}

}  // namespace engine
