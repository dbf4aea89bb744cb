#include "engine/ui/toggle.h"

#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/toggle_group.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Toggle) { Toggle::Describe(type); }

void Toggle::Describe(TypeRegistrar<Toggle>& type) {
    type.Base<Selectable>()
        .Field<&Toggle::graphic>("graphic")
        .Field<&Toggle::m_Group>("group")
        .Field<&Toggle::m_IsOn>("isOn")
        .Field<&Toggle::onValueChanged>("onValueChanged");
}

void Toggle::OnEnable() {
    SetToggleGroup(m_Group.Get(), false);
    PlayEffect();
}

void Toggle::OnDisable() {
    // Leaves the group's list but keeps the reference, to rejoin when enabled.
    if (ToggleGroup* g = m_Group.Get()) g->UnregisterToggle(*this);
    Selectable::OnDisable();
}

void Toggle::SetGroup(ToggleGroup* newGroup) {
    SetToggleGroup(newGroup, true);
    PlayEffect();
}

void Toggle::SetToggleGroup(ToggleGroup* newGroup, bool setMember) {
    if (ToggleGroup* old = m_Group.Get()) old->UnregisterToggle(*this);
    if (setMember) m_Group = newGroup;
    if (newGroup && IsActive()) newGroup->RegisterToggle(*this);
    if (newGroup && m_IsOn && IsActive()) newGroup->NotifyToggleOn(*this);
}

void Toggle::Set(bool value, bool notify) {
    if (m_IsOn == value) return;
    m_IsOn = value;
    ToggleGroup* g = m_Group.Get();
    if (g && g->isActiveAndEnabled() && IsActive()) {
        // A group that may not be all off keeps this one on. Either way the others
        // go off (and are told) before this one's handlers run.
        if (m_IsOn || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            m_IsOn = true;
            g->NotifyToggleOn(*this, notify);
        }
    }
    PlayEffect();
    if (notify) onValueChanged.Invoke(m_IsOn);
}

bool Toggle::Press() {
    if (!AcceptsInput()) return false;
    SetIsOn(!m_IsOn);
    return true;
}

void Toggle::PlayEffect() const {
    if (Graphic* check = graphic.Get()) check->SetFadeAlpha(m_IsOn ? 1.0f : 0.0f);
}

}  // namespace engine
