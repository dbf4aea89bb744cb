/*
 * Exercises sound sources inside a running engine, from the source's own calls through to the
 * volume and pitch the audio system works out for the mix. Each test builds an AudioFixture, whose
 * frames last 0.01 s, then makes sources or loads the Street scene and runs the engine for a set
 * time. Listener volume and pause act on every voice at once, which the tests compare voice by
 * voice. Times are compared within 0.011 s, one frame plus rounding.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_listener.h"
#include "engine/audio/engine_sound_player.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "tests/engine/audio/audio_fixture.h"

namespace engine::test {
namespace {

// The clip is given as a content key and nothing is started here; callers build their AudioFixture
// first and call Play themselves.
AudioSource* MakeSource(const char* clip, bool loop = false, const char* name = "Source") {
    GameObject* go = GameObject::Create(name);
    auto* s = go->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = loop;
    return s;
}

TEST(AudioSource, PlaysRunsOutOrLoops) {
    AudioFixture f;
    AudioSource* once = MakeSource("Audio/Beep", false, "Once");
    AudioSource* looped = MakeSource("Audio/Beep", true, "Looped");
    for (AudioSource* s : {once, looped}) s->Play();
    ASSERT_NE(once->GetClip(), nullptr);
    EXPECT_FLOAT_EQ(once->GetClip()->length(), 0.5f);
    f.engine.RunFor(0.3f);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_NEAR(once->time(), 0.3f, 0.011f);
    // At 0.6 s in all, the half-second clip has run out for one source and wrapped to 0.1 s for
    // the other.
    f.engine.RunFor(0.3f);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_TRUE(looped->isPlaying());
    EXPECT_NEAR(looped->time(), 0.1f, 0.011f);
}

TEST(AudioSource, PauseDelayStopAndTime) {
    AudioFixture f;
    AudioSource* s = MakeSource("Audio/Menu");
    s->Play();
    f.engine.RunFor(1);
    s->Pause();
    f.engine.RunFor(1);
    EXPECT_TRUE(s->isPlaying());                            // paused still counts as playing
    // The second that passed while paused is not counted, so the time is still 1 and not 2.
    EXPECT_NEAR(s->time(), 1, 0.011f);
    EXPECT_FLOAT_EQ(f.audio().EffectiveVolume(*s), 0);
    s->UnPause();
    s->SetTime(100);
    EXPECT_FLOAT_EQ(s->time(), 60);                        // clamped to the clip
    s->Stop();
    EXPECT_FALSE(s->isPlaying());

    s->PlayDelayed(0.5f);
    f.engine.RunFor(0.4f);
    EXPECT_FLOAT_EQ(s->time(), 0);
    EXPECT_FLOAT_EQ(f.audio().EffectiveVolume(*s), 0);
    // Of 0.7 s since the call, 0.5 s were delay, which leaves 0.2 s played.
    f.engine.RunFor(0.3f);
    EXPECT_NEAR(s->time(), 0.2f, 0.011f);
    EXPECT_FLOAT_EQ(f.audio().EffectiveVolume(*s), 1);
}

// Covers an empty key, a clip that fails to load, a disabled component and an inactive object. In
// each case isPlaying() must be false; only the failed load is checked for a logged error.
TEST(AudioSource, PlaysOnlyWhileEnabledAndWithAClip) {
    AudioFixture f;
    LogCapture log;
    AudioSource* none = MakeSource("", false, "None");
    none->Play();
    EXPECT_FALSE(none->isPlaying());
    AudioSource* broken = MakeSource("Audio/Broken", false, "Broken");
    broken->Play();
    EXPECT_FALSE(broken->isPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Audio/Broken.clip"));

    AudioSource* off = MakeSource("Audio/Menu", false, "Off");
    off->SetEnabled(false);
    off->Play();
    EXPECT_FALSE(off->isPlaying());
    AudioSource* on = MakeSource("Audio/Menu", true, "On");
    on->Play();
    on->gameObject().SetActive(false);                      // switched off, the sound ends
    EXPECT_FALSE(on->isPlaying());
}

TEST(AudioSource, KeepsAClipMadeAtRunTimeAndCopiesDoToo) {
    AudioFixture f;
    AudioSource* s = MakeSource("");
    s->SetClip(AudioClip::Synthesize("Horn", 2, 400));      // held by nothing else
    // A frame passes before Play to show that updating a source with an empty clip key does not
    // drop the clip set by hand.
    f.engine.RunFrame();
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    ASSERT_NE(s->GetClip(), nullptr);
    EXPECT_EQ(s->GetClip()->name, "Horn");
    GameObject* copy = Instantiate(&s->gameObject());
    // The original goes before the copy is examined, so the copy must be keeping the clip alive
    // itself.
    Object::DestroyImmediate(&s->gameObject());
    ASSERT_NE(copy->GetComponent<AudioSource>()->GetClip(), nullptr);
    EXPECT_FLOAT_EQ(copy->GetComponent<AudioSource>()->GetClip()->length(), 2);
}

TEST(AudioSource, PlayOnAwakeFromContent) {
    AudioFixture f;
    SceneManager::LoadScene("Street");
    auto* radio = GameObject::Find("Radio")->GetComponent<AudioSource>();
    ASSERT_NE(radio, nullptr);
    EXPECT_TRUE(radio->isPlaying());
    EXPECT_FLOAT_EQ(radio->volume, 0.8f);
    f.engine.RunFor(0.2f);
    // In 0.2 s of real time the clip moves 0.2 * 1.5 = 0.3 s.
    EXPECT_NEAR(radio->time(), 0.3f, 0.02f);                // pitch 1.5 runs the clip faster
}

TEST(AudioSource, ListenerVolumeScalesEverySourceAndZeroSilencesAll) {
    AudioFixture f;
    SceneManager::LoadScene("Street");
    auto* car = GameObject::Find("Car")->GetComponent<EngineSoundPlayer>();
    // The engine needs revs and throttle, since a stopped one is silent and zero times any
    // listener volume would prove nothing.
    car->engineCurrentRPM = 3000;
    car->throttle = 1;
    AudioSource* flat = MakeSource("Audio/Menu", true, "Flat");
    AudioSource* far = MakeSource("Audio/Menu", true, "Far");
    far->spatialBlend = 1;
    far->transform().SetPosition({0, 0, 40});
    for (AudioSource* s : {flat, far}) s->Play();
    f.audio().soundManager().PlayMusic(f.audio().clips().Find("Audio/Menu"), 1, true, false, 0, 1);
    f.engine.RunFor(0.1f);

    // Levels at full listener volume, the reference for the loop below. No frame runs after this,
    // so order and levels hold still and voices can be matched by index. The count must stay the
    // same at volume 0 too: silenced voices are still listed.
    std::vector<float> full;
    for (const AudioVoice& v : f.audio().Voices()) full.push_back(v.volume);
    ASSERT_EQ(full.size(), 3u + 5u + 1u);                   // radio, flat, far, five engine layers, music
    EXPECT_GT(f.audio().EffectiveVolume(*flat), f.audio().EffectiveVolume(*far));
    for (float volume : {1.0f, 0.5f, 0.0f}) {
        AudioListener::SetVolume(volume);
        EXPECT_FLOAT_EQ(AudioListener::volume(), volume);
        auto voices = f.audio().Voices();
        ASSERT_EQ(voices.size(), full.size());
        for (std::size_t i = 0; i < voices.size(); ++i)
            EXPECT_FLOAT_EQ(voices[i].volume, full[i] * volume) << "voice " << i << " at listener volume " << volume;
    }
    EXPECT_FLOAT_EQ(f.audio().EffectiveVolume(*flat), 0);
    EXPECT_FLOAT_EQ(f.audio().EffectiveVolume(*far), 0);
    AudioListener::SetVolume(-3);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
}

TEST(AudioSource, ListenerPauseHoldsSoundsAndTimeScaleDoesNot) {
    AudioFixture f;
    AudioSource* s = MakeSource("Audio/Menu", true);
    s->Play();
    int music = f.audio().soundManager().PlayMusic(f.audio().clips().Find("Audio/Menu"));
    // Audio runs on real frame time: with game time stopped, a full second still passes for the
    // source and the music.
    Time::SetTimeScale(0);
    f.engine.RunFor(1);
    EXPECT_NEAR(s->time(), 1, 0.011f);
    AudioListener::SetPause(true);
    f.engine.RunFor(1);
    EXPECT_NEAR(s->time(), 1, 0.011f);
    EXPECT_NEAR(f.audio().soundManager().FindMusic(music)->source.time, 1, 0.011f);
    for (const AudioVoice& v : f.audio().Voices()) EXPECT_FLOAT_EQ(v.volume, 0);
    AudioListener::SetPause(false);
    // Playback resumes from the held position, so half a second more gives 1.5 and the paused
    // second is lost to neither side.
    f.engine.RunFor(0.5f);
    EXPECT_NEAR(s->time(), 1.5f, 0.011f);
}

TEST(AudioSource, SpatialSoundFadesWithDistanceAndShiftsWhenClosing) {
    AudioFixture f;
    GameObject::Create("Ears")->AddComponent<AudioListener>();
    // The distance part is 1/distance, with distance held between 1 and 500, and spatialBlend
    // mixes it with a flat 1. Half blend at 4 m gives 0.5 * 1 + 0.5 * 0.25 = 0.625; at 1000 m the
    // volume stays at 1/500.
    struct Case { float blend; float distance; float volume; } cases[] = {
        {0, 100, 1}, {1, 0.5f, 1}, {1, 1, 1}, {1, 4, 0.25f}, {0.5f, 4, 0.625f}, {1, 1000, 1.0f / 500},
    };
    for (auto c : cases) {
        AudioSource* s = MakeSource("Audio/Menu", true);
        s->spatialBlend = c.blend;
        s->transform().SetPosition({0, 0, c.distance});
        s->Play();
        EXPECT_NEAR(f.audio().EffectiveVolume(*s), c.volume, 1e-4f) << c.blend << " at " << c.distance << " m";
        Object::DestroyImmediate(&s->gameObject());
    }

    AudioSource* horn = MakeSource("Audio/Menu", true, "Horn");
    horn->spatialBlend = 1;
    horn->transform().SetPosition({0, 0, 100});
    horn->Play();
    // One frame at rest comes first, so that the steps that follow are measured from the horn's
    // starting place and not as a jump to it.
    f.engine.RunFrame();
    for (int i = 0; i < 10; ++i) {                          // 30 m/s towards the listener
        // 0.3 m in each 0.01 s frame is 30 m/s. Closing at that speed raises the pitch to c / (c -
        // 30), c being the speed of sound.
        horn->transform().SetPosition(horn->transform().position() - Vec3(0, 0, 0.3f));
        f.engine.RunFrame();
    }
    EXPECT_NEAR(f.audio().EffectivePitch(*horn), AudioSystem::kSpeedOfSound / (AudioSystem::kSpeedOfSound - 30), 1e-3f);
    horn->dopplerLevel = 0;
    EXPECT_FLOAT_EQ(f.audio().EffectivePitch(*horn), 1);
}

TEST(AudioSource, ClipAtAPointPlaysOnceFromAnObjectThatGoes) {
    AudioFixture f;
    AudioSource::PlayClipAtPoint("Audio/Beep", {1, 2, 3}, 0.5f);
    GameObject* shot = GameObject::Find("One shot audio");
    ASSERT_NE(shot, nullptr);
    auto* s = shot->GetComponent<AudioSource>();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(s->transform().position() == Vec3(1, 2, 3));
    // The clip lasts 0.5 s, so by 0.6 s it has ended and its object must be gone.
    f.engine.RunFor(0.6f);
    EXPECT_EQ(GameObject::Find("One shot audio"), nullptr);
    LogCapture log;
    AudioSource::PlayClipAtPoint("Audio/Nothing", {}, 1);
    // A clip that can't be found leaves no object behind, only the logged error.
    EXPECT_EQ(GameObject::Find("One shot audio"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Audio/Nothing"));
}

}  // namespace
}  // namespace engine::test
