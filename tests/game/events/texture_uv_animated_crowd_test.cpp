// The crowd strip: its ranges by status, the turn from cheering to wild, its
// clock on game time, and a late start that does not race to catch up.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/events/game_status.h"
#include "game/events/texture_uv_animated_crowd.h"

namespace {

engine::EngineSettings Settings() {
    engine::EngineSettings s;
    s.fixedFrameTime = 0.02f;
    return s;
}

struct CrowdFixture {
    CrowdFixture() : engine(Settings()) {
        controller = engine::GameObject::Create("GameStatus")->AddComponent<GameStatus>();
        controller->SetEnabled(false);  // only its crowd status is read here
    }
    TextureUVAnimatedCrowd* MakeCrowd() {
        auto* go = engine::GameObject::Create("Crowd");
        go->SetActive(false);
        go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
        auto* crowd = go->AddComponent<TextureUVAnimatedCrowd>();
        go->SetActive(true);
        return crowd;
    }
    float Offset() const { return material->mainTextureOffset().y; }

    engine::Engine engine;
    std::shared_ptr<engine::Material> material = std::make_shared<engine::Material>();
    GameStatus* controller = nullptr;
};

TEST(TextureUVAnimatedCrowd, CheeringClimbsToItsTopThenTurnsWildAndStaysInTheWildRange) {
    CrowdFixture f;
    TextureUVAnimatedCrowd* crowd = f.MakeCrowd();
    f.engine.RunFor(1);
    EXPECT_LE(f.Offset(), 0.25f + 1e-4f) << "calm";
    f.controller->CrowdStatus = 1;
    while (crowd->status != 2 && engine::Time::time() < 10) f.engine.RunFrames(1);
    ASSERT_EQ(crowd->status, 2) << "turned wild";
    EXPECT_NEAR(f.Offset(), 0.5625f, 1e-4f) << "at the top of the cheering range";
    float lo = 1, hi = 0;
    for (int i = 0; i < 300; ++i) {
        f.engine.RunFrames(1);
        if (engine::Time::time() > 6) lo = std::min(lo, f.Offset()), hi = std::max(hi, f.Offset());
    }
    EXPECT_EQ(crowd->status, 2) << "wild while the controller cheers";
    EXPECT_NEAR(lo, 0.625f, 1e-4f);
    EXPECT_NEAR(hi, 0.875f, 1e-4f);
    f.controller->CrowdStatus = 0;
    f.engine.RunFrames(1);
    EXPECT_EQ(crowd->status, 0) << "calms with the controller";
}

TEST(TextureUVAnimatedCrowd, StepsOnGameTimeAndALateCrowdStartsFromNow) {
    CrowdFixture f;
    f.engine.RunFor(5);
    TextureUVAnimatedCrowd* crowd = f.MakeCrowd();
    EXPECT_NEAR(crowd->nextTime, engine::Time::time(), 1e-4f);
    // Calm steps are 0.25 s apart: over 0.2 s one step, not one per physics
    // step while it catches up on the five seconds before it was made.
    int changes = 0;
    for (int i = 0; i < 10; ++i) {
        const float before = f.Offset();
        f.engine.RunFrames(1);
        if (f.Offset() != before) ++changes;
    }
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(f.Offset(), 0.0625f, 1e-4f);
    engine::Time::SetTimeScale(0);
    const float paused = f.Offset();
    f.engine.RunFor(2);
    EXPECT_EQ(f.Offset(), paused) << "the crowd stops with the game";
    engine::Time::SetTimeScale(1);
}

}  // namespace
