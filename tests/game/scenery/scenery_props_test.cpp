// Props: glass a car body breaks, loose props that go once knocked, and
// detail thinned by quality.

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/platform.h"
#include "engine/random/random.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/scenery/breaking_glass.h"
#include "game/scenery/quality_toggle.h"
#include "game/scenery/rigid_body_manager.h"

namespace {

// Runs small physics and quality scenes and checks what remains visible, playing or alive
// afterwards. Frames sets the fixed step: 0.02 s where bodies fall or slide, 0.1 s where only
// waking matters. Objects whose parts read their fields on waking are built inactive and switched
// on last. Each case in a table gets a fresh engine, so no object or quality level carries over to
// the next case.
engine::EngineSettings Frames(float seconds) {
    engine::EngineSettings s;
    s.fixedFrameTime = seconds;
    return s;
}

// A pane of glass with the parts it needs to break, built in whichever engine is running, so an
// engine must exist first. The pointers are plain views of components and Pane has no destructor,
// so the object stays in the engine when a Pane goes out of scope.
struct Pane {
    Pane() {
        auto* go = engine::GameObject::Create("Glass");
        go->SetActive(false);                       // fields set before the parts wake
        go->transform().SetPosition({0, 1, 0});
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->size = {3, 2, 0.2f};
        // As a trigger the pane reports the body without stopping it, so the body falls on
        // through.
        box->isTrigger = true;
        renderer = go->AddComponent<engine::MeshRenderer>();
        shards = go->AddComponent<engine::ParticleSystem>();
        // Shards that started by themselves would make the playing check pass without a break.
        shards->playOnAwake = false;
        shards->loop = false;
        crash = go->AddComponent<engine::AudioSource>();
        crash->clip = "Audio/HardCrash";
        glass = go->AddComponent<BreakingGlass>();
        go->SetActive(true);
    }
    engine::MeshRenderer* renderer;
    engine::ParticleSystem* shards;
    engine::AudioSource* crash;
    BreakingGlass* glass;
};

// A falling body of the given name that passes through the pane.
engine::GameObject* Dropped(const char* name) {
    auto* body = engine::GameObject::Create(name);
    body->transform().SetPosition({0, 4, 0});
    body->AddComponent<engine::BoxCollider>()->size = {1, 0.5f, 1};
    body->AddComponent<engine::Rigidbody>();
    return body;
}

TEST(SceneryProps, ACarBodyThroughTheGlassBreaksItAndNothingElseDoes) {
    const struct {
        const char* name;
        // Both bodies have the same shape and path, so only the name can decide the result.
        bool breaks;
    } cases[] = {{"Collider1", true}, {"Wheel", false}};
    for (const auto& c : cases) {
        engine::Engine engine(Frames(0.02f));
        Pane pane;
        Dropped(c.name);
        // The body's underside starts at 3.75 and the pane's top is at 2. Under earth gravity that
        // drop takes about 0.6 s, which leaves time for the break while the effects are still
        // playing at 1 s.
        engine.RunFor(1.0f);
        EXPECT_EQ(!pane.renderer->enabled(), c.breaks) << c.name << ": pane hidden";
        EXPECT_EQ(pane.shards->isPlaying(), c.breaks) << c.name << ": shards";
        EXPECT_EQ(pane.crash->isPlaying(), c.breaks) << c.name << ": crash";
    }
}

TEST(SceneryProps, APropGoesTwoSecondsAfterItsFirstKnockAndAnUntouchedOneStays) {
    engine::Engine engine(Frames(0.02f));
    auto* ground = engine::GameObject::Create("Ground");
    ground->AddComponent<engine::PlaneCollider>();
    auto prop = [](const char* name, float x) {
        auto* go = engine::GameObject::Create(name);
        go->transform().SetPosition({x, 0.5f, 0});
        go->AddComponent<engine::BoxCollider>();
        // Drag slows the knocked prop to rest before its removal, so the later speed check shows
        // that removal doesn't wait on movement.
        go->AddComponent<engine::Rigidbody>()->drag = 2;
        return go->AddComponent<RigidBodyManager>();
    };
    RigidBodyManager* still = prop("Still", -5);
    RigidBodyManager* knocked = prop("Knocked", 5);
    // A Ref gives null once its component is gone, while the plain pointer would dangle. Each
    // later use of a plain pointer comes after an assertion on its Ref.
    engine::Ref<RigidBodyManager> stillRef = still, knockedRef = knocked;
    // Both props settle on the ground first. Resting contact must not count as a knock, or the
    // still one would be gone by the end.
    engine.RunFor(1.0f);
    ASSERT_TRUE(knockedRef.Get());
    knocked->rb.Get()->SetVelocity({6, 0, 0});
    engine.RunFor(0.1f);
    ASSERT_TRUE(knockedRef.Get());
    EXPECT_TRUE(knocked->ImpactHappened);
    // 0.1 + 1.8 puts this at 1.9 s after the knock, and the 0.2 s further on makes 2.1, so the two
    // checks close in on two seconds from both sides.
    engine.RunFor(1.8f);
    ASSERT_TRUE(knockedRef.Get()) << "still there before two seconds";
    EXPECT_LT(knocked->rb.Get()->velocity().magnitude(), 1.0f) << "come to rest by now";
    engine.RunFor(0.2f);
    EXPECT_FALSE(knockedRef.Get()) << "gone two seconds after the knock, at rest or not";
    engine.RunFor(30);
    ASSERT_TRUE(stillRef.Get()) << "never disturbed, never removed";
    EXPECT_FALSE(still->ImpactHappened);
}

TEST(SceneryProps, QualityToggleSwitchesByLevelAndThinsDetailAtTheLowLevels) {
    // RandomRate 0: a switch either side of its level.
    const struct {
        int level, threshold;
        bool setStatus, shown;
    } switches[] = {
        {3, 2, false, true}, {3, 2, true, false}, {2, 2, false, false}, {2, 2, true, true}, {0, 0, true, true},
    };
    for (const auto& c : switches) {
        engine::Engine engine(Frames(0.1f));
        engine::Platform::Current().quality().SetLevel(c.level, false);
        auto* go = engine::GameObject::Create("Detail");
        go->SetActive(false);
        auto* toggle = go->AddComponent<QualityToggle>();
        toggle->QualityLevel = c.threshold, toggle->SetStatus = c.setStatus;
        go->SetActive(true);
        engine.RunFrame();
        EXPECT_EQ(go->activeSelf(), c.shown) << "level " << c.level << " over " << c.threshold << " status " << c.setStatus;
    }
    // RandomRate 10: about 8 in 10 kept at level 0, 9 in 10 at level 1, all above.
    const struct {
        int level;
        double keptShare;
    } thinning[] = {{0, 0.8}, {1, 0.9}, {2, 1.0}, {5, 1.0}};
    for (const auto& c : thinning) {
        engine::Engine engine(Frames(0.1f));
        engine::Platform::Current().quality().SetLevel(c.level, false);
        // A fixed seed makes the draws, and so the kept share, the same on each run.
        engine::Random::Current().InitState(7);
        // With 2000 draws at a share of 0.8 the standard deviation is about 0.009, so the
        // tolerance of 0.03 is more than three of them.
        const int n = 2000;
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            auto* go = engine::GameObject::Create("Tuft");
            go->SetActive(false);
            go->AddComponent<QualityToggle>()->RandomRate = 10;
            go->SetActive(true);
            // Read straight after activation with no frame run, so the thinning has to happen on
            // waking.
            kept += go->activeSelf();
        }
        EXPECT_NEAR(static_cast<double>(kept) / n, c.keptShare, 0.03) << "level " << c.level;
    }
}

}  // namespace
