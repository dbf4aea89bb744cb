/*
 * Switches a camera object's ambient occlusion and bloom to match two stored settings, with
 * exceptions by scene name for event cameras; an effect the object lacks is skipped.
 */
#include "game/camera/camera_effects.h"

#include "engine/core/game_object.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/image_effects.h"

namespace camera {

namespace {

// A missing setting counts as off, and any text other than exactly "False" as on.
bool SettingOn(const char* key) { return engine::Prefs::Current().GetString(key, "False") != "False"; }

void SetOcclusion(engine::GameObject& go, bool on) {
    if (auto* ao = go.GetComponent<engine::AmbientOcclusionEffect>()) ao->SetEnabled(on);
    if (!on)
        if (auto* cam = go.GetComponent<engine::Camera>()) cam->depthTextureMode = engine::DepthTextureMode::None;
}

void SetBloom(engine::GameObject& go, bool on) {
    if (auto* bloom = go.GetComponent<engine::BloomEffect>()) bloom->SetEnabled(on);
}

}  // namespace

void ApplyEventImageEffects(engine::GameObject& go, std::string_view scene) {
    // The setting wins when off, in every scene. When on, the two named scenes get no call at all,
    // so their effect stays as authored.
    const bool ao = SettingOn("EffectAO");
    if (!ao) SetOcclusion(go, false);
    else if (scene != "13 Event - BurnoutPad1" && scene != "08 - Customisation") SetOcclusion(go, true);
    SetBloom(go, SettingOn("EffectBloom") && scene != "20 Event - Practice Arena" && scene != "05 - Wrecking Yard");
}

void ApplyStreetCruiseImageEffects(engine::GameObject& go) {
    SetOcclusion(go, SettingOn("EffectAO"));
    SetBloom(go, SettingOn("EffectBloom"));
}

}  // namespace camera
