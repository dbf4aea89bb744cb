/*
 * Checks whether ambient occlusion and bloom end up enabled on a camera for given saved settings,
 * scene name and authored state. Apply() stores or deletes both settings, builds a camera with the
 * two effects and runs the street cruise or the event function on it, and the test compares the
 * result with a table. The settings must be in place before that function runs. Both are written
 * or cleared for each case, so none inherits them from the case before.
 */
#include "game/camera/camera_effects.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/image_effects.h"
#include "tests/game/camera/camera_fixture.h"

namespace {

struct Effects { bool ao, bloom; };

// A null setting deletes its key, which tests the default rather than a stored "False". The scene
// name is not used for street cruise.
Effects Apply(bool streetCruise, const char* ao, const char* bloom, const char* scene, bool authoredAO) {
    if (ao) engine::Prefs::Current().SetString("EffectAO", ao);
    else engine::Prefs::Current().DeleteKey("EffectAO");
    if (bloom) engine::Prefs::Current().SetString("EffectBloom", bloom);
    else engine::Prefs::Current().DeleteKey("EffectBloom");
    engine::GameObject* go = engine::GameObject::Create("Cam");
    go->AddComponent<engine::Camera>();
    auto* occlusion = go->AddComponent<engine::AmbientOcclusionEffect>();
    auto* glow = go->AddComponent<engine::BloomEffect>();
    // Set before the effects are applied, because some scenes keep this state when the setting is
    // on.
    occlusion->SetEnabled(authoredAO);
    if (streetCruise) camera::ApplyStreetCruiseImageEffects(*go);
    else camera::ApplyEventImageEffects(*go, scene);
    return {occlusion->enabled(), glow->enabled()};
}

TEST(CameraImageEffects, FollowTheSettingsWithTheScenesExceptions) {
    struct Case {
        const char* label;
        bool streetCruise;
        const char* ao;
        const char* bloom;
        const char* scene;
        bool authoredAO;
        Effects expected;
    } cases[] = {
        {"defaults: both off", false, nullptr, nullptr, "21 Event - Burnout Pad", true, {false, false}},
        {"both on", false, "True", "True", "21 Event - Burnout Pad", false, {true, true}},
        {"occlusion kept as authored (on)", false, "True", "False", "13 Event - BurnoutPad1", true, {true, false}},
        {"occlusion kept as authored (off)", false, "True", "False", "08 - Customisation", false, {false, false}},
        {"settings off still switch it off there", false, "False", "False", "08 - Customisation", true, {false, false}},
        {"no bloom in the practice arena", false, "True", "True", "20 Event - Practice Arena", false, {true, false}},
        {"no bloom in the wrecking yard", false, "False", "True", "05 - Wrecking Yard", false, {false, false}},
        {"street cruise: the settings alone", true, "True", "True", "05 - Wrecking Yard", false, {true, true}},
        {"street cruise: defaults off", true, nullptr, nullptr, "", true, {false, false}},
    };
    // One world serves the whole table; each case adds a new camera object, so no effect component
    // is reused.
    CameraWorld world("Single");
    for (const Case& c : cases) {
        const Effects got = Apply(c.streetCruise, c.ao, c.bloom, c.scene, c.authoredAO);
        EXPECT_EQ(got.ao, c.expected.ao) << c.label;
        EXPECT_EQ(got.bloom, c.expected.bloom) << c.label;
    }
}

}  // namespace
