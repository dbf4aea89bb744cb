/*
 * Plays synthesized clips through a SoundManager and steps it by hand, so that a fade can be
 * checked at a known moment. RunFor supplies the time, since fades, playback position and the
 * removal of ended tracks advance in Update. The tests address a track by the id PlayMusic
 * returned, and FindMusic gives null once that track has gone.
 */
#include "engine/audio/sound_manager.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
void RunFor(SoundManager& sm, float seconds) {
    // Adding 0.5 rounds to the nearest step: 0.6 s is 60 updates even if the float product lands
    // just under 60.
    for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5f); ++i) sm.Update(0.01f);
}
}  // namespace

TEST(SoundManager, MusicFadesInOverOneSecond) {
    SoundManager sm;
    sm.globalMusicVolume = 0.5f;
    int id = sm.PlayMusic(AudioClip::Synthesize("Menu", 60, 0), 1, true, true, 1, 1);
    const MusicTrack* t = sm.FindMusic(id);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(sm.EffectiveVolume(*t), 0);
    RunFor(sm, 0.5f);
    // Half way through the fade, 0.5 times the music volume of 0.5 gives 0.25.
    EXPECT_NEAR(sm.EffectiveVolume(*t), 0.25f, 1e-3f);
    RunFor(sm, 0.6f);
    EXPECT_NEAR(sm.EffectiveVolume(*t), 0.5f, 1e-5f);
    // The global volume is applied on reading, so silence needs no further Update.
    sm.globalVolume = 0;
    EXPECT_FLOAT_EQ(sm.EffectiveVolume(*t), 0);
}

TEST(SoundManager, NewMusicFadesTheOldOutAndIsLastRegistered) {
    SoundManager sm;
    int first = sm.PlayMusic(AudioClip::Synthesize("Menu", 60, 0));
    RunFor(sm, 2);
    int second = sm.PlayMusic(AudioClip::Synthesize("Event", 60, 0));
    ASSERT_NE(sm.LastRegisteredMusic(), nullptr);
    EXPECT_EQ(sm.LastRegisteredMusic()->id, second);
    EXPECT_EQ(sm.LastRegisteredMusic()->source.clip->name, "Event");
    RunFor(sm, 0.5f);
    ASSERT_NE(sm.FindMusic(first), nullptr);
    EXPECT_NEAR(sm.FindMusic(first)->fade, 0.5f, 1e-3f);
    RunFor(sm, 0.6f);
    // By now 1.1 s have passed since the switch, more than the one-second fade-out.
    EXPECT_EQ(sm.FindMusic(first), nullptr);
    EXPECT_EQ(sm.music().size(), 1u);
}

TEST(SoundManager, PersistentMusicSurvivesSceneLoads) {
    SoundManager sm;
    int kept = sm.PlayMusic(AudioClip::Synthesize("Menu", 60, 0), 1, true, /*persist=*/true);
    sm.OnSceneLoaded();
    ASSERT_NE(sm.FindMusic(kept), nullptr);
    RunFor(sm, 1);
    EXPECT_NEAR(sm.FindMusic(kept)->source.time, 1, 1e-3f);
    int scene = sm.PlayMusic(AudioClip::Synthesize("Level", 60, 0), 1, true, /*persist=*/false);
    // No Update runs before the check, so the track has to leave inside OnSceneLoaded.
    sm.OnSceneLoaded();
    EXPECT_EQ(sm.FindMusic(scene), nullptr);
}

TEST(SoundManager, NoClipNoTrackAndShortTracksLeave) {
    SoundManager sm;
    EXPECT_EQ(sm.PlayMusic(nullptr), 0);
    EXPECT_EQ(sm.LastRegisteredMusic(), nullptr);
    int once = sm.PlayMusic(AudioClip::Synthesize("Sting", 0.5f, 0), 1, /*loop=*/false);
    RunFor(sm, 0.6f);
    EXPECT_EQ(sm.FindMusic(once), nullptr);
    sm.StopMusic(12345);                                   // unknown ids are ignored
}
