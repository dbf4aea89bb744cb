#pragma once
// Dropdown: a choice of one option from a list; the caption shows the chosen one.
// A tap opens (or closes) the list; choosing an option sets the value and closes it.
// Setting the value notifies only when it changes; SetValueWithoutNotify never does.

#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {

class Dropdown final : public Selectable {
public:
    Ref<Text> captionText;
    std::vector<std::string> options;
    Event<int> onValueChanged;

    void Start() override;
    void OnDisable() override;

    int value() const { return m_Value; }
    // Clamped to the options; ignored while there are none.
    void SetValue(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }
    // Caption from the option at the value (empty without options).
    void RefreshShownValue();
    void AddOptions(const std::vector<std::string>& more);
    // Also sets the value to 0, unnotified.
    void ClearOptions();

    bool isExpanded() const { return expanded_; }
    // A tap on the drop-down: opens or closes its list. Ignored (false) unless it accepts input.
    bool Press();
    void Show();
    void Hide();
    // A tap on an option of the open list: value := index, then the list closes.
    // Refused (false) when the drop-down does not accept input or the index is out of range.
    bool ChooseOption(int index);

    static void Describe(TypeRegistrar<Dropdown>& type);

private:
    void Set(int v, bool notify);
    int m_Value = 0;
    bool expanded_ = false;
};

}  // namespace engine
