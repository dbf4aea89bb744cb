// Water and wind: the rolling texture on game time, the circling global
// values, and the wind that faces the ripples.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "game/scenery/ocean_movement.h"
#include "game/scenery/water.h"
#include "game/scenery/wind_zone_rot.h"

namespace {

// Compares water and wind against formulas worked out again from the engine's clock after each run
// of frames. Water writes circling values to global shader floats, and the wind object takes its
// heading from two of them, so the link between the two runs through those globals and not through
// a pointer. The ocean test stands apart and looks only at a material's texture offset. Frames
// fixes the step so the clock advances by known amounts.
engine::EngineSettings Frames(float seconds) {
    engine::EngineSettings s;
    s.fixedFrameTime = seconds;
    return s;
}

// Degrees from +z towards +x, the same sense as yaw: (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
float Heading(engine::Vec3 v) { return std::atan2(v.x, v.z) * 180 / 3.14159265f; }

TEST(Water, TheOceanRollsItsOwnTextureOnGameTime) {
    engine::Engine engine(Frames(0.25f));
    auto shared = std::make_shared<engine::Material>();
    auto* sea = engine::GameObject::Create("Sea");
    sea->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(shared);
    sea->AddComponent<OceanMovement>();
    engine.RunFrames(9);                                     // frames start at 0, 0.25, ... 2.0 s
    // GetMaterial gives the renderer's own copy, which is the one that rolls. At t = 2 the
    // expected offset is about (-0.191, 0.050).
    const engine::Vec2 offset = sea->GetComponent<engine::MeshRenderer>()->GetMaterial()->mainTextureOffset();
    const float t = engine::Time::time();
    EXPECT_NEAR(offset.x, -0.1f * std::sin(t) - 0.05f * t, 1e-5f);
    EXPECT_NEAR(offset.y, 0.05f * std::sin(0.75f * t), 1e-5f);
    EXPECT_EQ(shared->mainTextureOffset(), engine::Vec2(0, 0)) << "the shared asset keeps still";

    engine::Time::SetTimeScale(0);
    engine.RunFrames(4);
    // The offset depends on game time alone, so with the clock held it must match exactly.
    EXPECT_EQ(sea->GetComponent<engine::MeshRenderer>()->GetMaterial()->mainTextureOffset(), offset) << "paused";
}

TEST(Water, CirclesItsGlobalValuesAndTheWindFacesTheRipples) {
    engine::Engine engine(Frames(0.5f));
    auto* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    auto* waterObject = engine::GameObject::Create("Water");
    // The camera is tagged and the fields are filled in before Water wakes, because the depth mode
    // is checked right after activation with no frame run.
    waterObject->SetActive(false);
    auto* water = waterObject->AddComponent<Water>();
    water->UvRotateSpeed = 10, water->UvRotateDistance = 2;
    water->UvBumpRotateSpeed = 30, water->UvBumpRotateDistance = 0.5f;
    water->depthTextureModeOn = true;
    waterObject->SetActive(true);
    EXPECT_EQ(camera->depthTextureMode, engine::DepthTextureMode::Depth);
    auto* sock = engine::GameObject::Create("Windsock")->AddComponent<WindZoneRot>();

    for (int frame = 0; frame < 6; ++frame) {
        engine.RunFrame();
        const float t = engine::Time::time();
        // Speeds are degrees a second: at t = 1 the first pair has turned 10 degrees and the bump
        // pair 30.
        const engine::Vec2 lw = Water::Circle(t * 10, 2), lwn = Water::Circle(t * 30, 0.5f);
        EXPECT_NEAR(engine::Shader::GetGlobalFloat("_WaterLocalUvX"), lw.x, 1e-5f) << t;
        EXPECT_NEAR(engine::Shader::GetGlobalFloat("_WaterLocalUvZ"), lw.y, 1e-5f) << t;
        EXPECT_NEAR(engine::Shader::GetGlobalFloat("_WaterLocalUvNX"), lwn.x, 1e-5f) << t;
        EXPECT_NEAR(engine::Shader::GetGlobalFloat("_WaterLocalUvNZ"), lwn.y, 1e-5f) << t;
        // The circle starts from the corner (distance, distance), so its radius is the distance
        // times the root of 2, here about 2.83.
        EXPECT_NEAR(std::hypot(lw.x, lw.y), 2 * std::sqrt(2.0f), 1e-4f) << "on a circle";
        // Facing (NX, 0, NZ), then 40 degrees further to the left.
        float expect = Heading({lwn.x, 0, lwn.y}) - 40;
        float got = Heading(sock->transform().forward());
        // Headings wrap, so the difference is brought into -180 to 180; 359.98 counts as -0.02.
        const float diff = std::remainder(got - expect, 360.0f);
        EXPECT_NEAR(diff, 0, 0.05f) << t;
        EXPECT_NEAR(sock->transform().forward().y, 0, 1e-5f) << "turned about the vertical only";
    }
    EXPECT_NEAR(Water::Circle(90, 1).x, -1, 1e-5f) << "(1, 1) a quarter turn on";
    EXPECT_NEAR(Water::Circle(90, 1).y, 1, 1e-5f);
}

TEST(Water, WithoutWaterTheWindKeepsOnlyItsOwnTurn) {
    engine::Engine engine(Frames(0.1f));
    auto* sock = engine::GameObject::Create("Windsock");
    // The starting yaw of 100 must be replaced, not added to: the result is -40, not 60. Three
    // frames also show that the turn does not build up to -120.
    sock->transform().SetEulerAngles({0, 100, 0});
    sock->AddComponent<WindZoneRot>();
    engine.RunFrames(3);
    EXPECT_NEAR(std::remainder(Heading(sock->transform().forward()) + 40, 360.0f), 0, 0.01f);
}

}  // namespace
