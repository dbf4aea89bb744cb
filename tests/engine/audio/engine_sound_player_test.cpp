/*
 * Checks the component that plays the layered engine sound, from its public fields to the voices
 * in the mix. Speed, throttle and volume feed Mix(), whose weights and loudness set each layer's
 * volume, while the engine's frames load the clips and advance the layers. Volumes follow the
 * fields at once, but a clip change takes effect on the next frame.
 */
#include "engine/audio/engine_sound_player.h"

#include <gtest/gtest.h>

#include "tests/engine/audio/audio_fixture.h"

namespace engine::test {
namespace {

// All five layers share one looping clip, so differences between them come from the mix alone.
EngineSoundPlayer* MakeEngine() {
    GameObject* go = GameObject::Create("Car");
    auto* e = go->AddComponent<EngineSoundPlayer>();
    for (std::string* clip : {&e->idleClip, &e->lowOnClip, &e->medOnClip, &e->highOnClip, &e->maxRPMClip})
        *clip = "Audio/EngineLoop";
    return e;
}

TEST(EngineSoundPlayer, LayerVolumesSumToTheLoudnessAndMoveUpWithRpm) {
    AudioFixture f;
    EngineSoundPlayer* e = MakeEngine();
    e->throttle = 1;
    e->volume = 0.8f;
    float lastCentre = -1;
    for (float rpm : {900.0f, 1500.0f, 3000.0f, 5000.0f, 6500.0f, 6900.0f, 7000.0f, 8000.0f}) {
        e->engineCurrentRPM = rpm;
        float sum = 0, centre = 0;
        for (int i = 0; i < kEngineLayerCount; ++i) {
            sum += e->LayerVolume(i);
            centre += e->Mix().weight[static_cast<std::size_t>(i)] * static_cast<float>(i);
        }
        // The weights sum to 1, so the layers together must give the component's volume times the
        // loudness, whatever the split.
        EXPECT_NEAR(sum, 0.8f * e->Mix().loudness, 1e-5f) << rpm << " rpm";
        EXPECT_GE(centre, lastCentre) << rpm << " rpm";     // the weight moves to the higher loops
        lastCentre = centre;
    }
    EXPECT_FLOAT_EQ(e->LayerVolume(kEngineMax), 0.8f);      // at and above the limit the limiter owns it
}

TEST(EngineSoundPlayer, EveryLayerLoopsAtItsPitchAndStopsWhenSwitchedOff) {
    AudioFixture f;
    EngineSoundPlayer* e = MakeEngine();                    // clips given after it started
    EXPECT_FALSE(e->layer(kEngineIdle).playing);
    f.engine.RunFrame();
    EXPECT_TRUE(e->layer(kEngineIdle).playing);
    e->engineCurrentRPM = 2500;
    e->throttle = 0.5f;
    f.engine.RunFor(3);                                     // past the 2 s clip: it loops
    EngineSoundMix mix = e->Mix();
    for (int i = 0; i < kEngineLayerCount; ++i) {
        const AudioPlayback& p = e->layer(i);
        EXPECT_TRUE(p.playing) << "layer " << i;
        // Every layer has passed the clip's end or is still short of it; a time under 2 s shows
        // the position wraps.
        EXPECT_LT(p.time, 2) << "layer " << i;
    }
    EXPECT_FLOAT_EQ(mix.pitch[kEngineLow], 1);              // at its own reference rpm
    auto voices = f.audio().Voices();
    // The low layer carries the full weight at 2500 rpm, yet all five voices are listed: silent
    // layers keep running, ready to blend in.
    ASSERT_EQ(voices.size(), 5u);
    for (int i = 0; i < kEngineLayerCount; ++i)
        EXPECT_FLOAT_EQ(voices[static_cast<std::size_t>(i)].pitch, mix.pitch[static_cast<std::size_t>(i)]);

    e->engineCurrentRPM = 0;                                // a stopped engine is silent
    // Read without running a frame, so the silence comes from the current speed and not from a
    // later update.
    for (const AudioVoice& v : f.audio().Voices()) EXPECT_FLOAT_EQ(v.volume, 0);
    e->maxRPMClip = "Audio/Beep";                           // a new clip restarts its layer
    f.engine.RunFrame();
    ASSERT_NE(e->layer(kEngineMax).clip, nullptr);
    EXPECT_EQ(e->layer(kEngineMax).clip->name, "Beep");
    EXPECT_LT(e->layer(kEngineMax).time, 0.02f);
    e->SetEnabled(false);
    // Switching off takes effect immediately: the voices are gone and the layers stopped before
    // another frame.
    EXPECT_TRUE(f.audio().Voices().empty());
    EXPECT_FALSE(e->layer(kEngineIdle).playing);
}

TEST(EngineSoundPlayer, ContentFieldsAndTheirClips) {
    AudioFixture f;
    SceneManager::LoadScene("Street");
    auto* e = GameObject::Find("Car")->GetComponent<EngineSoundPlayer>();
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->maxRPMLimit, 7500);
    for (int i = 0; i < kEngineLayerCount; ++i) {
        ASSERT_NE(e->layer(i).clip, nullptr) << "layer " << i;
        EXPECT_EQ(e->layer(i).clip->name, "EngineLoop");
    }
}

}  // namespace
}  // namespace engine::test
