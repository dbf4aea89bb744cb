/*
 * Applies profile data to small menu objects. GatePasses is the shared test for premium content,
 * and two components use it in opposite senses: TogglePremium hides its object when the gate
 * fails, TogglePremiumButton when it passes, so given the same three values exactly one of them
 * hides itself. PaintDiscount turns a price factor into a percentage badge, and ToggleAtCarLevel
 * keeps comparing the car level in Update.
 */
#include "game/menus/workshop/workshop_widgets.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/text/number_format.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/menus/workshop/scene_controller_customisation.h"
#include "game/profile/my_game_data.h"

ENGINE_REGISTER_COMPONENT(PaintDiscount) {
    type.Field<&PaintDiscount::discountText>("discountText")
        .Field<&PaintDiscount::icon>("icon")
        .Field<&PaintDiscount::discountType>("discountType");
}
ENGINE_REGISTER_COMPONENT(ToggleAtCarLevel) {
    type.Field<&ToggleAtCarLevel::Level>("Level").Field<&ToggleAtCarLevel::tgl>("tgl");
}
ENGINE_REGISTER_COMPONENT(TogglePremium) {
    type.Field<&TogglePremium::premiumCheckString>("premiumCheckString")
        .Field<&TogglePremium::premiumType>("premiumType")
        .Field<&TogglePremium::premiumValueCheck>("premiumValueCheck");
}
ENGINE_REGISTER_COMPONENT(TogglePremiumButton) {
    using T = TogglePremiumButton;
    type.Field<&T::premiumCheckString>("premiumCheckString")
        .Field<&T::premiumType>("premiumType")
        .Field<&T::premiumValueCheck>("premiumValueCheck")
        .Field<&T::unlockText>("unlockText")
        .Method<&T::ShowUnlock>("ShowUnlock");
}

namespace {

bool GatePasses(const std::string& type, const std::string& code, int valcheck) {
    const MyGameData* profile = MyGameData::control.Get();
    // Without a profile only an ungated object is offered.
    return profile ? profile->CheckPremiumContent(type, code, valcheck) : type.empty();
}

}  // namespace

std::string PaintDiscount::DiscountText(float adjustment) {
    // A factor of 1 or more is no discount; NaN and infinities are caught first, so they never
    // reach the formatter.
    if (!std::isfinite(adjustment) || adjustment >= 1) return {};
    // The percentage rounded as the "#%" pattern does: 0.6 gives 40%, never 39%.
    return engine::FormatNumber((1 - adjustment) * 100, "0") + "%";
}

void PaintDiscount::Start() {
    // Hidden first, so each early return below leaves no badge showing.
    if (engine::GameObject* g = icon.Get()) g->SetActive(false);
    const MyGameData* profile = MyGameData::control.Get();
    if (discountType != "Paint") return;
    // The badge promises what the workshop charges, so it reads the same clamped factor.
    const float adjustment = SceneControllerCustomisation::ClampPaintPriceAdjustment(
        profile ? profile->PaintPriceAdjustment : 1.0f);
    const std::string badge = DiscountText(adjustment);
    if (badge.empty()) return;
    if (engine::GameObject* g = icon.Get()) g->SetActive(true);
    if (engine::Text* t = discountText.Get()) t->text = badge;
}

void ToggleAtCarLevel::Start() { tgl = GetComponent<engine::Toggle>(); }

void ToggleAtCarLevel::Update() {
    engine::Toggle* toggle = tgl.Get();
    const MyGameData* profile = MyGameData::control.Get();
    if (!toggle) return;
    // Reaching Level is enough: with the default 5, car level 5 enables the toggle and 4 does not.
    // No profile disables it. As the check runs each frame, a level gained while the menu is open
    // takes effect.
    toggle->interactable = profile && profile->GetCarLevel() >= Level;
}

void TogglePremium::Start() {
    if (!GatePasses(premiumType, premiumCheckString, premiumValueCheck)) gameObject().SetActive(false);
}

void TogglePremiumButton::Start() {
    sceneController = engine::FindObjectOfType<SceneControllerCustomisation>();
    if (GatePasses(premiumType, premiumCheckString, premiumValueCheck)) gameObject().SetActive(false);
}

// Without a controller in the scene at Start, pressing the cover does nothing.
void TogglePremiumButton::ShowUnlock() {
    if (SceneControllerCustomisation* controller = sceneController.Get()) controller->ShowNotificationPanel(unlockText);
}
