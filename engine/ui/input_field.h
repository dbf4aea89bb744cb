#pragma once
// InputField: an editable text. Typing appends characters up to characterLimit
// (0: no limit) and notifies onValueChanged per change; ending the edit notifies
// onEndEdit with the text. Setting the text notifies when it differs;
// SetTextWithoutNotify never does. The text component shows it, the placeholder
// shows while it is empty.

#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {

enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

class InputField final : public Selectable {
public:
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;             // in characters (code points)
    LineType lineType = LineType::SingleLine;
    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;

    void Start() override;
    void OnDisable() override;

    const std::string& text() const { return m_Text; }
    void SetText(std::string value) { Set(std::move(value), true); }
    void SetTextWithoutNotify(std::string value) { Set(std::move(value), false); }

    bool isFocused() const { return focused_; }
    // A tap on the field: starts editing. Ignored (false) unless it accepts input.
    bool ActivateInputField();
    // Keys while editing: characters are appended ('\b' deletes the last one; a
    // line break on a single-line field ends the edit). Ignored (false) when not editing.
    bool TypeCharacters(std::string_view characters);
    // Ends the edit, notifying onEndEdit; nothing when not editing.
    void DeactivateInputField();

    static void Describe(TypeRegistrar<InputField>& type);

private:
    void Set(std::string value, bool notify);
    void UpdateLabel();
    std::string m_Text;
    bool focused_ = false;
};

}  // namespace engine
