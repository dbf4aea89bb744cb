// The sun: slow by day, quick through the night, the light easing by a tenth
// of the gap each frame, always facing the origin.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/light.h"
#include "game/scenery/sun.h"

namespace {

// Puts one sun with a directional light in its own engine and follows its arc, speed and
// brightness in frames of 0.1 s. The engine is the first member, so it exists before the
// constructor body creates the object, and moving it below the pointers or into the body would
// need care for that reason. The object wakes only after its position and light are set. Tests
// then step the engine and read the position and intensity back.
struct SunFixture {
    explicit SunFixture(engine::Vec3 start) : engine(Settings()) {
        auto* go = engine::GameObject::Create("Sun");
        go->SetActive(false);
        go->transform().SetPosition(start);
        light = go->AddComponent<engine::Light>();
        light->type = engine::LightType::Directional;
        light->intensity = 0.5f;
        sun = go->AddComponent<Sun>();
        go->SetActive(true);
    }
    static engine::EngineSettings Settings() {
        engine::EngineSettings s;
        s.fixedFrameTime = 0.1f;
        return s;
    }
    // Degrees of arc about the world x axis since `from`.
    float ArcFrom(engine::Vec3 from) const {
        // Dropping x leaves the angle in the plane of the orbit. It is unsigned and tops out at
        // 180, so it suits short arcs only.
        const engine::Vec3 now = sun->transform().position();
        return engine::Vec3::Angle({0, from.y, from.z}, {0, now.y, now.z});
    }
    engine::Engine engine;
    engine::Light* light = nullptr;
    Sun* sun = nullptr;
};

TEST(Sun, OrbitsAtDaySpeedAboveTheHorizonAndNightSpeedBelow) {
    const struct {
        engine::Vec3 start;
        bool day;
        float degreesPerSecond, target;
    } cases[] = {
        {{0, 100, 0}, true, 2, 1.4f},
        {{0, -1.4f, -100}, true, 2, 1.4f},     // the horizon itself still counts as day (rising)
        {{0, -100, 0}, false, 15, 0},
    };
    for (const auto& c : cases) {
        SunFixture f(c.start);
        EXPECT_EQ(f.sun->IsDay(), c.day) << c.start.y;
        f.engine.RunFrame();
        // From 0.5 one frame leads to 0.59 by day and 0.45 by night.
        EXPECT_NEAR(f.light->intensity, 0.5f + (c.target - 0.5f) * 0.1f, 1e-5f) << "a tenth of the gap, " << c.start.y;
        f.engine.RunFrames(4);
        EXPECT_NEAR(f.ArcFrom(c.start), c.degreesPerSecond * 0.5f, 1e-2f) << c.start.y;
        EXPECT_NEAR(f.sun->transform().position().magnitude(), c.start.magnitude(), 1e-2f) << "a circle";
        EXPECT_NEAR(f.sun->transform().position().x, 0, 1e-4f) << "about the world x axis";
        const engine::Vec3 toOrigin = (f.sun->transform().position() * -1.0f).normalized();
        EXPECT_NEAR(engine::Vec3::Angle(f.sun->transform().forward(), toOrigin), 0, 0.05f) << "facing the origin";
    }
}

TEST(Sun, CrossingTheHorizonSwitchesTheSpeedAndTheLightFollowsFrameByFrame) {
    // About 5.7 degrees up on the setting side, so night comes within a few seconds.
    SunFixture f({0, 10, 100});
    bool sawNight = false, sawDayAgain = false;
    float lowest = 2;
    // The frame limit only ends the loop if the sun never rises again.
    for (int frame = 0; frame < 4000 && !sawDayAgain; ++frame) {
        // Sampled before the step, so the lowest light is taken from frames that began at night.
        const bool before = f.sun->IsDay();
        f.engine.RunFrame();
        if (!before) sawNight = true, lowest = std::min(lowest, f.light->intensity);
        if (sawNight && f.sun->IsDay()) sawDayAgain = true;
    }
    EXPECT_TRUE(sawNight);
    EXPECT_TRUE(sawDayAgain) << "a whole day and night";
    EXPECT_LT(lowest, 0.01f) << "dark at night";
    // After 60 frames 0.9 to the 60th, about 0.002, of the gap is left, which puts the light near
    // 1.4.
    f.engine.RunFrames(60);
    EXPECT_GT(f.light->intensity, 1.3f) << "bright again by day";
}

}  // namespace
