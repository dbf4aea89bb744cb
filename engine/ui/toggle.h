#pragma once
// Toggle: an on/off switch, optionally one of a ToggleGroup. Switching a grouped
// toggle on switches the others of its group off first: their handlers run
// before the handler of the one switched on, as on the platform.

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/toggle_group.h"

namespace engine {


class Toggle final : public Selectable {
public:
    Ref<Graphic> graphic;                   // the check mark, faded in while on
    Event<bool> onValueChanged;

    void OnEnable() override;
    void OnDisable() override;

    bool isOn() const { return m_IsOn; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }

    ToggleGroup* group() const { return m_Group.Get(); }
    void SetGroup(ToggleGroup* newGroup);

    // A tap: flips it. Ignored (false) unless it accepts input.
    bool Press();

    static void Describe(TypeRegistrar<Toggle>& type);

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void SetToggleGroup(ToggleGroup* newGroup, bool setMember);
    void PlayEffect() const;

    bool m_IsOn = false;
    Ref<ToggleGroup> m_Group;
};

}  // namespace engine
