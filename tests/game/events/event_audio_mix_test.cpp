// The event's mix as the sound backend would play it: the engine note runs from the
// intro to the results and leads while the car is driven; the arena's ambience and
// crowd beds sit under it.

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "tests/game/events/event_fixture.h"

namespace {

struct Levels {
    float engine = 0;   // the engine note's layers together, in peak sample units
    float beds = 0;     // ambience and crowd together
    float loudestBed = 0;
};

float Peak(const engine::AudioClip& clip) {
    float p = 0;
    for (float s : clip.data()) p = std::max(p, std::fabs(s));
    return p;
}

Levels Measure() {
    Levels l;
    for (const engine::AudioVoice& v : engine::AudioSystem::Get().Voices()) {
        if (!v.playback || !v.playback->clip) continue;
        const std::string& name = v.playback->clip->name;
        const float level = v.volume * Peak(*v.playback->clip);
        if (name.starts_with("V8Big_")) l.engine += level;
        else if (name.starts_with("Ambient") || name.starts_with("Crowd")) {
            l.beds += level;
            l.loudestBed = std::max(l.loudestBed, level);
        }
    }
    return l;
}

TEST(EventAudioMix, TheEngineRunsThroughTheEventAndLeadsWhileDriven) {
    EventFixture event;
    ASSERT_TRUE(event.car());
    event.input.Hold(engine::Key::S);
    event.Frames(3 * 60);
    const Levels intro = Measure();
    event.Frames(6 * 60);
    event.input.Hold(engine::Key::W);
    event.Frames(21 * 60);
    const Levels burnout = Measure();
    event.Frames(45 * 60);
    event.input.Release(engine::Key::W);
    event.input.Release(engine::Key::S);
    event.Frames(7 * 60);
    ASSERT_TRUE(event.Shown("CarUI/FinishPanel")) << "the results are not up";
    const Levels results = Measure();

    struct Case {
        const char* phase;
        Levels l;
    } cases[] = {{"intro", intro}, {"burnout", burnout}, {"results", results}};
    for (const Case& c : cases) {
        EXPECT_GT(c.l.engine, 0.02f) << c.phase << ": the engine note is silent";
        EXPECT_GT(c.l.beds, 0.0f) << c.phase << ": no ambience or crowd";
    }
    // Driven, the note is louder than all the beds together; idling, at least as loud as the loudest one.
    EXPECT_GT(burnout.engine, burnout.beds) << "burnout: engine " << burnout.engine << ", beds " << burnout.beds;
    EXPECT_GT(burnout.engine, intro.engine) << "the note does not rise when driven";
    for (const Case& c : {cases[0], cases[2]})
        EXPECT_GE(c.l.engine, c.l.loudestBed) << c.phase << ": engine " << c.l.engine << ", loudest bed "
                                              << c.l.loudestBed;
}

}  // namespace
