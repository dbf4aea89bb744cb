#pragma once
// Selectable: the base of the widgets a player acts on (button, slider, toggle,
// drop-down, input field). It can be made non-interactable, and tints its target
// graphic by state: normal, pressed or disabled colour, times the multiplier.
// A press, a drag or a typed text reaches a selectable only while it is active
// and enabled and interactable, as a touch would.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/ui/graphic.h"

namespace engine {

template <class T> class TypeRegistrar;
class RectTransform;

enum class Transition { None, ColorTint };

class Selectable : public Behaviour {
public:
    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5f};
    float colorMultiplier = 1;

    void Awake() override;
    void OnDisable() override;

    bool IsActive() const { return isActiveAndEnabled(); }
    bool IsInteractable() const { return interactable; }
    // Active, enabled and interactable: a touch would act on it.
    bool AcceptsInput() const { return IsActive() && IsInteractable(); }
    bool isPressed() const { return pressed_; }
    void SetPressed(bool pressed) { pressed_ = pressed; }

    // The state colour its target graphic is tinted with now.
    Color CurrentTint() const;
    // Tints the target graphic (the interface pass does it every frame).
    void ApplyTint() const;

    RectTransform* rectTransform() const;

    static void Describe(TypeRegistrar<Selectable>& type);

protected:
    Selectable() = default;

private:
    bool pressed_ = false;
};

}  // namespace engine
