/*
 * Drives a single playback clock by hand, without an engine, using one-second silent-pitch clips.
 * Start sets it going, Advance moves it by elapsed time multiplied by pitch, and the clip's end
 * either stops it and resets the time or wraps it.
 */
#include "engine/audio/audio_playback.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(AudioPlayback, RunsOutOrLoops) {
    // At pitch 2, 0.4 s moves the clock to 0.8, while 0.6 s reaches 1.2 and passes the end.
    // Looped, 1.25 wraps to 0.25.
    struct Case { bool loop; float pitch; float after; bool playing; float time; } cases[] = {
        {false, 1, 0.5f, true, 0.5f},
        {false, 1, 1.2f, false, 0},
        {true, 1, 1.25f, true, 0.25f},
        {false, 2, 0.4f, true, 0.8f},
        {false, 2, 0.6f, false, 0},
    };
    for (auto c : cases) {
        AudioPlayback p;
        p.clip = AudioClip::Synthesize("one", 1, 0, 1000);
        p.Start();
        p.Advance(c.after, c.pitch, c.loop);
        EXPECT_EQ(p.playing, c.playing) << c.loop << " " << c.pitch << " " << c.after;
        EXPECT_NEAR(p.time, c.time, 1e-4f) << c.loop << " " << c.pitch << " " << c.after;
    }
}

TEST(AudioPlayback, DelayedStartCountsOnlyTheTimeAfterIt) {
    AudioPlayback p;
    p.clip = AudioClip::Synthesize("one", 1, 0, 1000);
    p.Start(0.3f);
    EXPECT_TRUE(p.playing);
    EXPECT_FALSE(p.audible());
    p.Advance(0.2f, 1, false);
    EXPECT_FLOAT_EQ(p.time, 0);
    // The first step leaves 0.1 s of delay; this one uses that up and plays the remaining 0.1 s.
    p.Advance(0.2f, 1, false);
    EXPECT_TRUE(p.audible());
    EXPECT_NEAR(p.time, 0.1f, 1e-5f);
}

TEST(AudioPlayback, NoClipNeverPlaysAndPauseHoldsTheClock) {
    AudioPlayback none;
    none.Start();
    EXPECT_FALSE(none.playing);
    AudioPlayback p;
    p.clip = AudioClip::Synthesize("one", 1, 0, 1000);
    p.Start();
    p.Pause();
    p.Advance(0.5f, 1, false);
    EXPECT_FLOAT_EQ(p.time, 0);
    p.Resume();
    p.Advance(0.5f, 1, false);
    EXPECT_FLOAT_EQ(p.time, 0.5f);
}
