#pragma once
// UiDriver: plays the interface by object path, for tests and scripted runs. A
// path names a root object of the running scenes (the active scene, then the kept
// objects) and then children by name: "CarUI/RaceUI/Tachometer/Gear"; inactive
// objects are found too, so that the error can say why an action did not happen.
//
// Each action goes where a touch on that object would go (the object's own
// widget, else the nearest one above it) and is refused with an error exactly
// when a touch would be ignored: the object is inactive in the hierarchy, the
// widget is disabled or not interactable, or no enabled canvas holds it. It does
// not test whether something covers the widget; Tap does, through the ray cast.
// Handlers run inside the call; an exception from a handler is reported as the error.

#include <optional>
#include <string>
#include <string_view>

#include "engine/math/color.h"

namespace engine {

class GameObject;

struct UiResult {
    bool ok = false;
    std::string error;                  // empty when ok
    explicit operator bool() const { return ok; }
};

struct TextState {
    std::string text;                   // as written, markup included
    std::string plainText;              // markup removed
    Color color;
    int fontSize = 0;                   // as shown (best fit applied)
    bool visible = false;               // active in the hierarchy and enabled
};

struct ImageState {
    std::string sprite;                 // the sprite shown (override first)
    Color color;
    float fillAmount = 1;
    bool enabled = false;
    bool visible = false;               // active in the hierarchy and enabled
};

class UiDriver {
public:
    // The object at the path, or null.
    static GameObject* Find(std::string_view path);

    // A click on a button, a toggle (flips it) or a drop-down (opens its list).
    static UiResult Press(std::string_view path);
    // A touch at the centre of the object's rectangle, through the ray cast: what
    // is on top there gets it. Screen-space canvases only.
    static UiResult Tap(std::string_view path);
    // Puts a finger down at the centre of the object's rectangle, through the ray
    // cast as Tap, and keeps it there: a held control (a throttle pedal) acts until
    // Release lifts it. A finger already held elsewhere is lifted first, without a click.
    static UiResult Hold(std::string_view path);
    // Lifts the held finger at the centre of the object's rectangle: the up handlers
    // run, and the click when the press began on it. Fails when nothing is held.
    static UiResult Release(std::string_view path);
    // Drags a slider to the value (clamped to its range, rounded for whole numbers).
    static UiResult SetSlider(std::string_view path, float value);
    // Taps the toggle when it is not already in that state.
    static UiResult SetToggle(std::string_view path, bool on);
    // Opens the drop-down and chooses an option, by index or by its text.
    static UiResult PickOption(std::string_view path, int index);
    static UiResult PickOption(std::string_view path, std::string_view optionText);
    // Taps the field, deletes its text, types `text` a character at a time (up to
    // its limit) and ends the edit.
    static UiResult Type(std::string_view path, std::string_view text);

    // Read back. Empty (with `error` set when given) when the path or widget is missing.
    static std::optional<TextState> ReadText(std::string_view path, std::string* error = nullptr);
    static std::optional<ImageState> ReadImage(std::string_view path, std::string* error = nullptr);
    static std::optional<float> ReadSlider(std::string_view path, std::string* error = nullptr);
    static std::optional<bool> ReadToggle(std::string_view path, std::string* error = nullptr);
    static std::optional<int> ReadDropdown(std::string_view path, std::string* error = nullptr);
    static std::optional<std::string> ReadInput(std::string_view path, std::string* error = nullptr);
};

}  // namespace engine
