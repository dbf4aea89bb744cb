// The sound backend on SDL's dummy audio driver: the engine note and sources are
// mixed and queued each frame.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/engine_sound_player.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/sound/sdl_sound.h"

namespace engine::test {
namespace {

struct SoundFixture : ::testing::Test {
    void SetUp() override {
        // Must be set before the subsystem is added, because SDL reads the variable when it picks
        // an audio driver.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine = std::make_unique<Engine>(EngineSettings{.fixedFrameTime = 1.0f / 60.0f});
        sound = &engine->AddSubsystem<sound::SdlSound>(sound::SdlSound::kSubsystemOrder);
        // A skip here also keeps the test body from running, so the tests can use the device
        // without asking again.
        if (!sound->ok()) GTEST_SKIP() << "SDL's dummy audio driver did not open: " << sound->error();
        const char* keys[] = {"T/Idle", "T/Low", "T/Med", "T/High", "T/Max"};
        // Each clip is half as high again as the one before: 80, 120, 180, 270 and 405.
        float hz = 80;
        for (const char* k : keys) {
            AudioSystem::Get().clips().Add(k, AudioClip::Synthesize(k, 1, hz));
            hz *= 1.5f;
        }
    }
    void TearDown() override { engine.reset(); }

    EngineSoundPlayer* Car(float rpm, float throttle) {
        auto* e = GameObject::Create("Car")->AddComponent<EngineSoundPlayer>();
        e->idleClip = "T/Idle";
        e->lowOnClip = "T/Low";
        e->medOnClip = "T/Med";
        e->highOnClip = "T/High";
        e->maxRPMClip = "T/Max";
        // Takes position out of the mix, so the measured peak does not depend on where the car or
        // a listener stands.
        e->spatialBlend = 0;
        e->engineCurrentRPM = rpm;
        e->throttle = throttle;
        return e;
    }

    std::unique_ptr<Engine> engine;
    // Owned by the engine and invalid once TearDown has reset it.
    sound::SdlSound* sound = nullptr;
};

TEST_F(SoundFixture, QueuesOneFramesWorthOfSoundPerFrame) {
    engine->RunFrames(6);
    // Six frames of 1/60 s at 44100 Hz make 4410 sample frames; the margin of 2 allows for
    // rounding.
    EXPECT_NEAR(static_cast<double>(sound->framesQueued()), 6 * 44100.0 / 60, 2);
    EXPECT_EQ(sound->lastPeak(), 0) << "nothing plays";
}

TEST_F(SoundFixture, TheEngineNoteIsHeardWhileItRuns) {
    struct Case {
        float rpm, throttle;
        bool audible;
    } cases[] = {{0, 0, false}, {900, 0, true}, {4000, 1, true}, {7200, 1, true}};
    for (const Case& c : cases) {
        EngineSoundPlayer* car = Car(c.rpm, c.throttle);
        engine->RunFrames(3);
        EXPECT_EQ(sound->lastPeak() > 0.01f, c.audible) << c.rpm << " rpm, peak " << sound->lastPeak();
        // The car must be gone before the next case, or its note would add to the next peak. The
        // two extra frames let the removal take effect.
        Object::Destroy(&car->gameObject());
        engine->RunFrames(2);
    }
}

TEST_F(SoundFixture, ListenerPauseSilencesEverything) {
    Car(3000, 1);
    engine->RunFrames(2);
    // Proves that the car was audible first; without it, the zero below could come from a car that
    // never sounded.
    ASSERT_GT(sound->lastPeak(), 0.01f);
    AudioSystem::Get().SetListenerPaused(true);
    engine->RunFrames(2);
    EXPECT_EQ(sound->lastPeak(), 0);
}

}  // namespace
}  // namespace engine::test
