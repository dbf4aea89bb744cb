#pragma once
// Component: a piece of state or behaviour attached to one GameObject. Owned by
// its object; created only through GameObject::AddComponent (or content).

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class TypeInfo;

class Component : public Object {
public:
    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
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
    GameObject* gameObject_ = nullptr;
};

}  // namespace engine
