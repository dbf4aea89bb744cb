/*
 * Exercises the flame spawners and the intake flap by switching real objects on in a live engine
 * and looking at the scene afterwards. The flame tests share a fixture whose point stays inactive
 * while a component is added and given its template; activating the point is the step that makes
 * the flame. The flap test needs just one engine frame.
 */
#include "game/vehicle/engine_effects.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/particle_system.h"

namespace {

// A flame template and an inactive point whose component is set up before it wakes.
struct FlameFixture {
    FlameFixture() {
        flame = engine::GameObject::Create("Flame");
        flame->AddComponent<engine::ParticleSystem>();
        flame->SetActive(false);
        point = engine::GameObject::Create("FlamePoint");
        point->SetActive(false);
    }
    // As a member, the engine is constructed before the constructor body runs, so the objects are
    // created with an engine already in place.
    engine::Engine run;
    engine::GameObject* flame = nullptr;
    engine::GameObject* point = nullptr;
};

TEST(EngineEffects, AnEmptyFlamePointMakesItsFlameWhenCreated) {
    FlameFixture f;
    auto* placeholder = f.point->AddComponent<EngineParticlePlaceholder>();
    placeholder->particlesTemplate = f.flame;
    f.point->SetActive(true);
    ASSERT_TRUE(placeholder->createdParticles);
    EXPECT_EQ(f.point->transform().childCount(), 1);
    EXPECT_TRUE(placeholder->createdParticles->transform().IsChildOf(f.point->transform()));
}

TEST(EngineEffects, AFlamePointThatHasChildrenMakesNone) {
    FlameFixture f;
    // The child has to be there before activation. The count of 1 below is this child, not a
    // flame.
    engine::GameObject::Create("Existing")->transform().SetParent(&f.point->transform());
    auto* exhaust = f.point->AddComponent<Exhaust>();
    exhaust->particlesTemplate = f.flame;
    f.point->SetActive(true);
    EXPECT_FALSE(exhaust->createdParticles);
    EXPECT_EQ(f.point->transform().childCount(), 1);
}

TEST(EngineEffects, TheFlapOpensByItsAngle) {
    engine::Engine run;
    auto* flap = engine::GameObject::Create("Flap")->AddComponent<FlapRotateSimple>();
    flap->Angle = 30;
    run.RunFrame();
    // An Angle of 30 turns the flap by -30 degrees about x, written here as 360 - 30 = 330.
    engine::Quat expected = engine::Quat::Euler({330, 0, 0});
    engine::Quat actual = flap->transform().localRotation();
    // A quaternion and its negation are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(engine::Quat::Dot(expected, actual)), 1, 1e-5f);
}

}  // namespace
