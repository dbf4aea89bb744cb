/*
 * Derives a widget's tint from its state and hands it to the target graphic. SetPressed and the
 * interactable field change the state, CurrentTint turns it into a colour, and nothing reaches the
 * graphic until ApplyTint is called.
 */
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_ENUM(Transition, {{"None", Transition::None}, {"ColorTint", Transition::ColorTint}});

ENGINE_REGISTER_COMPONENT(Selectable) { Selectable::Describe(type); }

void Selectable::Describe(TypeRegistrar<Selectable>& type) {
    type.Field<&Selectable::interactable>("interactable")
        .Field<&Selectable::transition>("transition")
        .Field<&Selectable::targetGraphic>("targetGraphic")
        .Field<&Selectable::normalColor>("normalColor")
        .Field<&Selectable::highlightedColor>("highlightedColor")
        .Field<&Selectable::pressedColor>("pressedColor")
        .Field<&Selectable::selectedColor>("selectedColor")
        .Field<&Selectable::disabledColor>("disabledColor")
        .Field<&Selectable::colorMultiplier>("colorMultiplier");
}

void Selectable::Awake() {
    // The graphic on the same object, unless content named another.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

// A widget disabled in mid-press would otherwise still show as pressed when enabled again.
void Selectable::OnDisable() { pressed_ = false; }

Color Selectable::CurrentTint() const {
    if (transition == Transition::None) return Color::white;
    // Being non-interactable outranks a press, so a held widget that is made non-interactable
    // takes the disabled colour at once.
    Color c = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
    return c * colorMultiplier;
}

void Selectable::ApplyTint() const {
    if (Graphic* g = targetGraphic.Get()) g->SetTintColor(CurrentTint());
}

RectTransform* Selectable::rectTransform() const { return RectTransform::Of(&transform()); }

}  // namespace engine
