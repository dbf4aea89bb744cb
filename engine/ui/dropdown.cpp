/*
 * Keeps a chosen index inside a list of option strings and mirrors the chosen option into a
 * caption text. Both public setters go through Set, which clamps, compares, stores and refreshes
 * the caption before it notifies, so a handler already finds the new caption in place. Press and
 * ChooseOption are the touch side: they work the open flag and refuse while input is not accepted.
 * The option list is public, so code that edits it directly has to call RefreshShownValue
 * afterwards.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/reflection.h"
#include "engine/ui/text.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Dropdown) { Dropdown::Describe(type); }

void Dropdown::Describe(TypeRegistrar<Dropdown>& type) {
    type.Base<Selectable>()
        .Field<&Dropdown::captionText>("captionText")
        .Field<&Dropdown::options>("options")
        .Field<&Dropdown::m_Value>("value")
        .Field<&Dropdown::onValueChanged>("onValueChanged");
}

void Dropdown::Start() {
    // An authored value past the options is brought into range quietly.
    if (!options.empty()) m_Value = std::clamp(m_Value, 0, static_cast<int>(options.size()) - 1);
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    expanded_ = false;
    Selectable::OnDisable();
}

void Dropdown::Set(int v, bool notify) {
    if (options.empty()) return;
    // Clamped before the comparison: a value past the end that lands on the
    // current option is no change and notifies nobody.
    const int next = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    if (next == m_Value) return;
    m_Value = next;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(m_Value);
}

void Dropdown::RefreshShownValue() {
    Text* caption = captionText.Get();
    if (!caption) return;
    if (options.empty()) {
        caption->text.clear();
        return;
    }
    // Clamped again because the value may lie past a list that was shortened directly: with value
    // 5 and 3 options the caption shows option 2, while m_Value stays 5.
    caption->text = options[static_cast<std::size_t>(std::clamp(m_Value, 0, static_cast<int>(options.size()) - 1))];
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    m_Value = 0;
    RefreshShownValue();
}

bool Dropdown::Press() {
    if (!AcceptsInput()) return false;
    if (expanded_) Hide();
    else Show();
    return true;
}

void Dropdown::Show() {
    if (AcceptsInput()) expanded_ = true;
}

void Dropdown::Hide() { expanded_ = false; }

bool Dropdown::ChooseOption(int index) {
    if (!AcceptsInput() || !expanded_ || index < 0 || index >= static_cast<int>(options.size())) return false;
    // Handlers run while the list is still open. Picking the current option changes nothing and
    // notifies nobody, yet the list still closes.
    SetValue(index);
    Hide();
    return true;
}

}  // namespace engine
