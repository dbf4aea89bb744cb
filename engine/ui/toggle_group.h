#pragma once
// ToggleGroup: at most one of its toggles is on; unless allowSwitchOff, exactly one
// once any toggle has registered.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {

template <class T> class TypeRegistrar;
class Toggle;

class ToggleGroup final : public Behaviour {
public:
    bool allowSwitchOff = false;

    void OnEnable() override;
    void Start() override;

    // Switches every other toggle of the group off, notifying them when asked.
    void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);
    // Registered toggles in registration order.
    std::vector<Toggle*> toggles() const;

    static void Describe(TypeRegistrar<ToggleGroup>& type);

private:
    void EnsureValidState();
    std::vector<Ref<Toggle>> m_Toggles;
};

}  // namespace engine
