/*
 * Edits a UTF-8 string by two routes: Set replaces it whole after filtering and cutting, while
 * TypeCharacters changes it in place, one code point at a time. On both routes the label and
 * placeholder are updated before onValueChanged runs. Typing needs the focus, which
 * ActivateInputField takes and DeactivateInputField gives up, both keeping UiSystem's focused
 * input in step with focused_. Disabling a field in mid-edit ends the edit and so fires onEndEdit.
 */
#include "engine/ui/input_field.h"

#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {

ENGINE_REGISTER_ENUM(LineType, {{"SingleLine", LineType::SingleLine},
                                {"MultiLineSubmit", LineType::MultiLineSubmit},
                                {"MultiLineNewline", LineType::MultiLineNewline}});

ENGINE_REGISTER_COMPONENT(InputField) { InputField::Describe(type); }

void InputField::Describe(TypeRegistrar<InputField>& type) {
    type.Base<Selectable>()
        .Field<&InputField::textComponent>("textComponent")
        .Field<&InputField::placeholder>("placeholder")
        .Field<&InputField::characterLimit>("characterLimit")
        .Field<&InputField::lineType>("lineType")
        .Field<&InputField::m_Text>("text")
        .Field<&InputField::onValueChanged>("onValueChanged")
        .Field<&InputField::onEndEdit>("onEndEdit");
}

namespace {

// True for each byte except a UTF-8 continuation byte (10xxxxxx): 'é' is C3 A9, so C3 counts and
// A9 does not.
bool IsLead(unsigned char c) { return (c & 0xC0) != 0x80; }

std::size_t CodePoints(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += IsLead(c);
    return n;
}

// The first `limit` code points of `s`.
std::string Truncate(std::string s, std::size_t limit) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Cuts at the lead byte of the first code point too many, so no character is split: "aéb"
        // with limit 2 reaches 'b' at byte 3 with seen at 2 and keeps 3 bytes.
        if (IsLead(static_cast<unsigned char>(s[i])) && seen++ == limit) {
            s.resize(i);
            break;
        }
    }
    return s;
}

void EraseLast(std::string& s) {
    // Continuation bytes sit at the end, so popping goes on until the lead byte has gone too; 'é'
    // takes two passes.
    while (!s.empty()) {
        const bool lead = IsLead(static_cast<unsigned char>(s.back()));
        s.pop_back();
        if (lead) break;
    }
}

}  // namespace

void InputField::Start() { UpdateLabel(); }

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::Set(std::string value, bool notify) {
    std::erase(value, '\0');
    if (lineType == LineType::SingleLine) {
        std::erase(value, '\n');
        std::erase(value, '\t');
    }
    if (characterLimit > 0) value = Truncate(std::move(value), static_cast<std::size_t>(characterLimit));
    // Compared as it would be stored: a longer text cut back to the current one is no change.
    if (value == m_Text) return;
    m_Text = std::move(value);
    UpdateLabel();
    if (notify) onValueChanged.Invoke(m_Text);
}

void InputField::UpdateLabel() {
    if (Text* label = textComponent.Get()) label->text = m_Text;
    if (Graphic* hint = placeholder.Get()) hint->SetEnabled(m_Text.empty());
}

bool InputField::ActivateInputField() {
    if (!AcceptsInput()) return false;
    if (!focused_) {
        focused_ = true;
        UiSystem::Get().SetFocusedInput(this);
    }
    return true;
}

bool InputField::TypeCharacters(std::string_view characters) {
    if (!focused_ || !AcceptsInput()) return false;
    std::size_t i = 0;
    // A handler of onValueChanged may end the edit, so the focus is tested on each pass; the
    // characters left over are dropped and the result is still true.
    while (i < characters.size() && focused_) {
        // One code point at a time.
        std::size_t end = i + 1;
        while (end < characters.size() && !IsLead(static_cast<unsigned char>(characters[end]))) ++end;
        const std::string_view ch = characters.substr(i, end - i);
        i = end;
        if (ch == "\b") {
            if (m_Text.empty()) continue;
            EraseLast(m_Text);
        } else if (ch == "\n" || ch == "\r") {
            if (lineType != LineType::MultiLineNewline) {
                DeactivateInputField();
                break;
            }
            // A full field skips the character without notifying, but goes on reading: with limit
            // 3, typing "abcd\bx" into an empty field gives "abx".
            if (characterLimit > 0 && CodePoints(m_Text) >= static_cast<std::size_t>(characterLimit)) continue;
            m_Text += '\n';
        } else if (ch == std::string_view("\0", 1) || (ch == "\t" && lineType == LineType::SingleLine)) {
            // Set strips these same characters. The view needs its explicit length of 1, since a
            // bare "\0" literal would make an empty view.
            continue;
        } else {
            if (characterLimit > 0 && CodePoints(m_Text) >= static_cast<std::size_t>(characterLimit)) continue;
            m_Text += ch;
        }
        UpdateLabel();
        onValueChanged.Invoke(m_Text);
    }
    return true;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before anything is called, so a nested call from a handler returns at once and
    // onEndEdit is not repeated for this edit.
    focused_ = false;
    if (UiSystem* ui = UiSystem::Find())
        if (ui->focusedInput() == this) ui->SetFocusedInput(nullptr);
    onEndEdit.Invoke(m_Text);
}

}  // namespace engine
