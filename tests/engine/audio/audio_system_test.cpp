/*
 * Follows music through scene loads, fades and volume settings, and looks up clips by their
 * content key. SoundManager::Get() is the audio system's own manager, so a change made through it
 * shows up in the system's Voices(). Fades and track times move only as the engine runs frames,
 * which is why the tests step the engine between calls.
 */
#include "engine/audio/audio_system.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/audio/audio_fixture.h"

namespace engine::test {
namespace {

TEST(AudioSystem, MusicThatPersistsKeepsPlayingAcrossSceneLoads) {
    AudioFixture f;
    SoundManager& sm = SoundManager::Get();
    EXPECT_EQ(&sm, &f.audio().soundManager());
    SceneManager::LoadScene("Street");
    int menu = sm.PlayMusic(f.audio().clips().Find("Audio/Menu"), 1, true, true, 1, 1);
    f.engine.RunFor(1.5f);
    SceneManager::LoadScene("Quiet");
    f.engine.RunFrame();
    const MusicTrack* t = sm.LastRegisteredMusic();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->id, menu);
    EXPECT_EQ(t->source.clip->name, "Menu");
    // 1.5 s before the load plus one 0.01 s frame after it.
    EXPECT_NEAR(t->source.time, 1.51f, 0.011f);             // carried on, not restarted
    EXPECT_FLOAT_EQ(t->fade, 1);

    int jingle = sm.PlayMusic(f.audio().clips().Find("Audio/Beep"), 1, true, false, 0, 1);
    SceneManager::LoadScene("Street");
    EXPECT_EQ(sm.FindMusic(jingle), nullptr);               // not kept across the load
    ASSERT_NE(sm.LastRegisteredMusic(), nullptr);           // the menu music still fades out for it
    EXPECT_EQ(sm.LastRegisteredMusic()->id, menu);
    EXPECT_TRUE(sm.LastRegisteredMusic()->stopping);
    // One frame more than the menu track's 1 s fade-out, after which the track is dropped from the
    // manager.
    f.engine.RunFor(1.01f);
    EXPECT_EQ(sm.LastRegisteredMusic(), nullptr);
}

TEST(AudioSystem, MusicVolumesAndFadesReachTheMix) {
    AudioFixture f;
    SoundManager& sm = SoundManager::Get();
    sm.globalMusicVolume = 0.5f;
    sm.PlayMusic(f.audio().clips().Find("Audio/Menu"));
    f.engine.RunFor(0.5f);
    auto voices = f.audio().Voices();
    ASSERT_EQ(voices.size(), 1u);
    // The music volume of 0.5 times a fade of 0.5 gives 0.25.
    EXPECT_NEAR(voices[0].volume, 0.25f, 0.01f);           // half way through the 1 s fade-in
    f.engine.RunFor(1);
    EXPECT_NEAR(f.audio().Voices()[0].volume, 0.5f, 1e-5f);
    sm.globalVolume = 0.5f;
    // No frame runs after the change: Voices() works out the volume from the current settings each
    // time it is called.
    EXPECT_NEAR(f.audio().Voices()[0].volume, 0.25f, 1e-5f);
}

TEST(AudioSystem, ClipsByKeyFromContent) {
    AudioFixture f;
    LogCapture log;
    struct Case { const char* key; bool found; float length; } cases[] = {
        {"Audio/Menu", true, 60}, {"Audio/Beep", true, 0.5f}, {"Audio/Broken", false, 0}, {"Audio/Endless", false, 0},
        {"Audio/Missing", false, 0},
        {"", false, 0},
    };
    for (auto c : cases) {
        auto clip = f.audio().clips().Find(c.key);
        EXPECT_EQ(clip != nullptr, c.found) << c.key;
        if (clip) {
            EXPECT_NEAR(clip->length(), c.length, 1e-3f) << c.key;
        }
    }
    // Four of the six keys give null but exactly three errors are expected, so one kind of miss is
    // not logged.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
}

}  // namespace
}  // namespace engine::test
