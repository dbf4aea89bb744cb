/*
 * Runs the engine frame by frame with chosen frame lengths and compares the clocks and callback
 * counts with what those lengths and the time scale add up to. Each test, and each case of the
 * first one, builds its own CoreFixture, so a scale or a leftover part of a step from one run is
 * not carried into the next.
 */
#include "engine/core/time.h"

#include <gtest/gtest.h>

#include "tests/engine/core/test_behaviours.h"

namespace engine::test {
namespace {

struct StepCounter : Behaviour {
    int fixed = 0, updates = 0;
    float fixedDelta = 0;
    void FixedUpdate() override {
        ++fixed;
        fixedDelta = Time::deltaTime();
    }
    void Update() override { ++updates; }
};

TEST(Time, FixedStepsAccumulateScaledTime) {
    struct Case { float frame; float scale; int frames; int expectedSteps; } cases[] = {
        {0.02f, 1, 10, 10},   // one step a frame
        {0.01f, 1, 10, 5},    // one every other frame
        {0.05f, 1, 4, 10},    // 2.5 a frame, carried over
        {0.02f, 0.5f, 10, 5}, // slow motion
        {0.02f, 0, 10, 0},    // paused: no steps
        {1.0f, 1, 1, 16},     // a long frame is capped at the maximum delta (1/3 s)
    };
    // A case checks total time divided by the 0.02 s step: four frames of 0.05 s are 0.2 s, so 10
    // steps, and 1/3 s holds 16 whole steps with the rest left over.
    for (const auto& c : cases) {
        CoreFixture f;
        auto* counter = GameObject::Create("C")->AddComponent<StepCounter>();
        Time::SetTimeScale(c.scale);
        for (int i = 0; i < c.frames; ++i) f.engine.RunFrame(c.frame);
        EXPECT_EQ(counter->fixed, c.expectedSteps) << c.frame << " s frames at scale " << c.scale;
        EXPECT_EQ(counter->updates, c.frames);
        if (counter->fixed) {
            // Inside FixedUpdate the delta is the fixed step, whatever the frame length or the
            // scale.
            EXPECT_FLOAT_EQ(counter->fixedDelta, 0.02f);
        }
    }
}

TEST(Time, ClocksAndCounters) {
    CoreFixture f;
    f.engine.RunFrames(10);
    EXPECT_EQ(Time::frameCount(), 10);
    EXPECT_NEAR(Time::time(), 0.2f, 1e-5f);
    Time::SetTimeScale(0);
    f.engine.RunFrames(5);
    EXPECT_NEAR(Time::time(), 0.2f, 1e-5f);
    // Fifteen frames of 0.02 s in all; the last five ran at scale 0 and count only here.
    EXPECT_NEAR(Time::unscaledTime(), 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.02f, 1e-6f);
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.2f, 1e-5f);
}

TEST(Time, BadSettingsAreRefused) {
    CoreFixture f;
    Time::SetTimeScale(-1);
    Time::SetFixedDeltaTime(0);
    // A refused value leaves the setting as it was.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    Time::SetTargetFrameRate(30);
    EXPECT_EQ(Time::targetFrameRate(), 30);
}

}  // namespace
}  // namespace engine::test
