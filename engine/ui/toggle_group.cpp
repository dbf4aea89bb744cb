/*
 * Keeps a list of toggles and switches the others off when one goes on. Toggles join and leave as
 * they are enabled and disabled, and Toggle::Set calls NotifyToggleOn, which calls Set on the
 * others in turn. Loops that switch toggles run over a copy of the list, so a handler that
 * registers or unregisters a toggle does not disturb them.
 */
#include "engine/ui/toggle_group.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/ui/toggle.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ToggleGroup) { ToggleGroup::Describe(type); }

void ToggleGroup::Describe(TypeRegistrar<ToggleGroup>& type) {
    type.Field<&ToggleGroup::allowSwitchOff>("allowSwitchOff");
}

void ToggleGroup::OnEnable() { EnsureValidState(); }

// Checked again because toggles may have registered since OnEnable.
void ToggleGroup::Start() { EnsureValidState(); }

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const auto& ref : m_Toggles)
        if (Toggle* t = ref.Get()) out.push_back(t);
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
    const auto members = toggles();
    if (std::find(members.begin(), members.end(), &toggle) == members.end()) {
        Log::Error("ToggleGroup '" + name() + "': toggle '" + toggle.name() + "' is not in this group");
        return;
    }
    for (Toggle* other : members) {
        if (other == &toggle) continue;
        // Toggle::Set marks the new toggle on before it calls here, so AnyTogglesOn() holds and
        // the others are allowed to go off.
        if (sendCallback) other->SetIsOn(false);
        else other->SetIsOnWithoutNotify(false);
    }
}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    std::erase_if(m_Toggles, [](const Ref<Toggle>& r) { return !r; });
    // Registering twice keeps the one entry and its place in the order.
    for (const auto& r : m_Toggles)
        if (r.Get() == &toggle) return;
    m_Toggles.emplace_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    std::erase_if(m_Toggles, [&](const Ref<Toggle>& r) { return !r || r.Get() == &toggle; });
}

bool ToggleGroup::AnyTogglesOn() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool saved = allowSwitchOff;
    // Without this, Toggle::Set would turn the last toggle of an active group straight back on.
    allowSwitchOff = true;
    for (Toggle* t : toggles()) {
        if (sendCallback) t->SetIsOn(false);
        else t->SetIsOnWithoutNotify(false);
    }
    allowSwitchOff = saved;
}

void ToggleGroup::EnsureValidState() {
    const auto members = toggles();
    if (!allowSwitchOff && !AnyTogglesOn() && !members.empty()) {
        members.front()->SetIsOn(true);
        NotifyToggleOn(*members.front());
    }
    // Read afresh, since the step above may have changed the states. Of several toggles on, the
    // earliest registered stays on.
    const auto on = ActiveToggles();
    if (on.size() > 1) {
        for (Toggle* t : on)
            if (t != on.front()) t->SetIsOn(false);
    }
}

}  // namespace engine
