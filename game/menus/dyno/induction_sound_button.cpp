/*
 * Plays a sound on click and records it as the dyno's pending choice. The dyno controller copies a
 * template, sets scencontroller and calls Setup; a click then writes Description into the
 * controller, whose ApplyInductionSound stores it. Description is therefore both the label and the
 * stored value.
 */
#include "game/menus/dyno/induction_sound_button.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/menus/dyno/scene_controller_dyno.h"

ENGINE_REGISTER_COMPONENT(InductionSoundButton) {
    using M = InductionSoundButton;
    type.Field<&M::Description>("Description").Field<&M::audioClip>("audioClip")
        .Field<&M::txtDescription>("txtDescription").Method<&M::OnClick>("OnClick");
}

void InductionSoundButton::Start() {
    // A controller handed over before Start is kept; the search serves buttons without one.
    if (!scencontroller) scencontroller = engine::FindObjectOfType<SceneControllerDyno>();
}

void InductionSoundButton::Setup(std::string indescription, std::string inaudioClip) {
    Description = std::move(indescription);
    audioClip = std::move(inaudioClip);
    // A copy placed in a list shows its text on its own label, whatever the template named.
    if (auto* own = GetComponentInChildren<engine::Text>(true)) txtDescription = own;
    if (engine::Text* t = txtDescription.Get()) t->text = Description;
}

void InductionSoundButton::OnClick() {
    if (!audioClip.empty()) engine::AudioSource::PlayClipAtPoint(audioClip, kPreviewPoint);
    SceneControllerDyno* dyno = scencontroller.Get();
    if (!dyno) dyno = engine::FindObjectOfType<SceneControllerDyno>();
    if (!dyno) return;
    // Both lists are reset to white, hidden entries included, because the button does not know
    // which one it sits in. The reset has to come before this button's own label is coloured, or
    // it would wipe the mark again.
    for (const auto& holder : {dyno->pnlInductionSoundTurboHolder, dyno->pnlInductionSoundSuperchargerHolder})
        if (engine::GameObject* h = holder.Get())
            for (InductionSoundButton* b : h->GetComponentsInChildren<InductionSoundButton>(true))
                if (engine::Text* t = b->txtDescription.Get()) t->color = engine::Color::white;
    if (engine::Text* t = txtDescription.Get()) t->color = engine::Color{1, 0.92156863f, 0.015686275f, 1};
    dyno->InductionSoundTypeSelected = Description;
    for (const auto& apply : {dyno->btnInductionSoundTurboApply, dyno->btnInductionSoundSuperchargerApply})
        if (engine::Button* b = apply.Get()) b->interactable = true;
}
