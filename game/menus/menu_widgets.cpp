/*
 * Gives menu objects small behaviours that each work alone on their own game object or on the
 * widgets assigned to them. Start methods make one-time choices from the profile or preferences,
 * such as hiding an object, while Update methods recompute colour, position or rotation from the
 * engine clock or a camera. References are resolved through Get and tested, so an unassigned one
 * skips its step. Where the profile decides whether an object shows, a missing profile hides it.
 */
#include "game/menus/menu_widgets.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/profile/my_game_data.h"

ENGINE_REGISTER_COMPONENT(Version) {}
ENGINE_REGISTER_COMPONENT(ActivateOnStart) { type.Field<&ActivateOnStart::timeLeft>("timeLeft"); }
ENGINE_REGISTER_COMPONENT(CheckEnginePanel) {}
ENGINE_REGISTER_COMPONENT(GaragePartToggle) { type.Field<&GaragePartToggle::PartVisibleAtLevel>("PartVisibleAtLevel"); }
ENGINE_REGISTER_COMPONENT(ImageBlinkEffect) {
    type.Field<&ImageBlinkEffect::startColor>("startColor")
        .Field<&ImageBlinkEffect::endColor>("endColor")
        .Field<&ImageBlinkEffect::speed>("speed");
}
ENGINE_REGISTER_COMPONENT(MyProgressBar) {
    type.Field<&MyProgressBar::background>("background")
        .Field<&MyProgressBar::foreground>("foreground")
        .Method<&MyProgressBar::SetProgress>("SetProgress");
}
ENGINE_REGISTER_COMPONENT(SelectionMovement) {}
ENGINE_REGISTER_COMPONENT(ShowUI) { type.Field<&ShowUI::LevelToHide>("LevelToHide"); }
ENGINE_REGISTER_COMPONENT(SocialButton) {
    type.Field<&SocialButton::valueCheck>("valueCheck")
        .Field<&SocialButton::icon>("icon")
        .Field<&SocialButton::url>("url")
        .Field<&SocialButton::subscribeText>("subscribeText")
        .Field<&SocialButton::reward>("reward")
        .Field<&SocialButton::subscriptionText>("subscriptionText")
        .Field<&SocialButton::rewardText>("rewardText")
        .Field<&SocialButton::iconObject>("iconObject")
        .Method<&SocialButton::Claim>("Claim");
}
ENGINE_REGISTER_COMPONENT(UIObjectSpin) {}
ENGINE_REGISTER_COMPONENT(UIWorldspaceLookatCamera) {
    type.Field<&UIWorldspaceLookatCamera::cameraToLookAt>("cameraToLookAt");
}

void Version::Start() {
    if (auto* text = GetComponent<engine::Text>())
        text->text = "Version: " + engine::Platform::Current().application().version();
}

// The time is taken off before the test, so with timeLeft 1 and frames of 0.25 s the object is
// switched at 0.75, 0.5 and 0.25, and no longer once 0 is reached.
void ActivateOnStart::LateUpdate() {
    timeLeft -= engine::Time::deltaTime();
    if (timeLeft <= 0) return;
    // Switching the object off and on rebuilds the layout under it.
    gameObject().SetActive(false);
    gameObject().SetActive(true);
}

// The level is read once, at start. With PartVisibleAtLevel 5, level 4 hides the object and level
// 5 shows it.
void GaragePartToggle::Start() {
    const MyGameData* profile = MyGameData::control.Get();
    gameObject().SetActive(profile && profile->GetPlayerLevel() >= PartVisibleAtLevel);
}

void ImageBlinkEffect::Awake() { imgComp = GetComponent<engine::Image>(); }

// Expects time * speed to be zero or more, which keeps the result within 0 to 1. At speed 1, time
// 0 gives 0, 0.5 gives 0.5, 1 gives 1 and 1.5 gives 0.5 again.
float ImageBlinkEffect::Blend(float time, float speed) {
    return 1 - std::abs(std::fmod(time * speed, 2.0f) - 1);
}

void ImageBlinkEffect::Update() {
    engine::Image* image = imgComp.Get();
    if (!image) return;
    const float f = Blend(engine::Time::time(), speed);
    // The phase comes from the shared clock, so images with the same speed blink in step.
    image->color = engine::Color::Lerp(startColor, endColor, f);
}

void MyProgressBar::SetProgress(float amt) {
    if (engine::Image* fg = foreground.Get()) fg->SetFillAmount(amt);
}

// Reads the fill back from the image itself, as no separate copy is kept; without a foreground it
// is 0.
float MyProgressBar::GetProgress(float /*amt*/) const {
    const engine::Image* fg = foreground.Get();
    return fg ? fg->fillAmount() : 0;
}

void MyProgressBar::SetProgressColor(engine::Color colour) {
    if (engine::Image* fg = foreground.Get()) fg->color = colour;
}

void SelectionMovement::Start() { startY = transform().position().y; }

// Height is computed from the stored startY, not added to the current one, so the bobbing cannot
// drift. It stays within 5 units either way and repeats about every 3.14 s; x and z keep whatever
// other code gave them.
void SelectionMovement::Update() {
    engine::Vec3 p = transform().position();
    p.y = startY + 5 * std::sin(2 * engine::Time::time());
    transform().SetPosition(p);
}

void ShowUI::Start() {
    // With LevelToHide 2, a stored level of 1 leaves the object alone and 2 hides it.
    // PlayerStatusUI::SetUILevel writes this key, and a change counts only for components that
    // start afterwards.
    if (engine::Prefs::Current().GetInt("UIDisplayLevel", 0) < LevelToHide) return;
    for (engine::Image* image : gameObject().GetComponentsInChildren<engine::Image>())
        image->color = engine::Color(0, 0, 0, 0);
    for (engine::Text* text : gameObject().GetComponentsInChildren<engine::Text>()) text->SetEnabled(false);
}

bool SocialButton::Claimed() const {
    const MyGameData* profile = MyGameData::control.Get();
    return profile && profile->CheckPremiumContent("social", valueCheck, 1);
}

void SocialButton::Start() {
    if (engine::Image* image = iconObject.Get()) image->sprite = icon;
    if (engine::Text* t = subscriptionText.Get()) t->text = subscribeText;
    if (engine::Text* t = rewardText.Get()) t->text = "+" + std::to_string(reward);
    const MyGameData* profile = MyGameData::control.Get();
    // The null test comes first because the later checks use the profile. The button stays only
    // for a player who passes the driver check and has not claimed yet.
    if (!profile || !profile->CheckPremiumContent("driver", "", 1) || Claimed()) gameObject().SetActive(false);
}

void SocialButton::Claim() {
    MyGameData* profile = MyGameData::control.Get();
    if (!profile || Claimed()) return;
    gameObject().SetActive(false);
    profile->SetInventoryCount("Social", valueCheck, 1);
    // Cash is added before Save so that the reward is part of what is stored, and the link opens
    // last, once the profile has been written.
    profile->AddCash(reward);
    profile->Save();
    engine::Platform::Current().application().OpenLink(url);
}

// Scaling by frame time keeps the speed independent of frame rate: a 0.02 s frame turns the object
// by -3.
void UIObjectSpin::Update() { transform().Rotate(engine::Vec3(0, 0, -150 * engine::Time::deltaTime())); }

void UIWorldspaceLookatCamera::Update() {
    const engine::Camera* camera = cameraToLookAt.Get();
    if (!camera) return;
    const engine::Vec3 target = camera->transform().position();
    // The target takes the panel's own height, so the panel turns about the vertical axis only and
    // stays upright when the camera is above or below it.
    transform().LookAt(engine::Vec3(target.x, transform().position().y, target.z));
    // LookAt points the forward axis at the camera; the half turn puts the opposite side towards
    // it.
    transform().Rotate(engine::Vec3(0, 180, 0));
}
