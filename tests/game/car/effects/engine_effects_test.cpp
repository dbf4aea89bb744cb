/*
 * Checks the small moving and glowing parts around the engine by setting their public fields,
 * running whole frames and reading back rotations, texture offsets or light. Parts that follow the
 * engine are placed under a car without wheels, whose engine speed keeps the value a test gives
 * it. Where a component takes its settings as it wakes, it is added to an inactive object and
 * activation comes last, so that order must be kept. Rotations are compared by the size of the
 * quaternion dot product, because a quaternion and its negative describe the same turn.
 */
#include "game/car/effects/engine_effects.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/car/driving/vehicle_controller.h"

#include <algorithm>
#include <cmath>

namespace {

// A flame template and an inactive point whose component is set up before it wakes.
struct FlameFixture {
    // The template is switched off so that only copies made from it can be live. The engine is the
    // first member and therefore exists before these objects are created.
    FlameFixture() {
        flame = engine::GameObject::Create("Flame");
        flame->AddComponent<engine::ParticleSystem>();
        flame->SetActive(false);
        point = engine::GameObject::Create("FlamePoint");
        point->SetActive(false);
    }
    engine::Engine run;
    engine::GameObject* flame = nullptr;
    engine::GameObject* point = nullptr;
};

TEST(EngineEffects, AnEmptyFlamePointMakesItsFlameWhenCreated) {
    FlameFixture f;
    auto* placeholder = f.point->AddComponent<EngineParticlePlaceholder>();
    placeholder->particlesTemplate = f.flame;
    // Activation is the trigger: the point looks at its template and its children now, so both
    // have to be set before this line.
    f.point->SetActive(true);
    ASSERT_TRUE(placeholder->createdParticles);
    EXPECT_EQ(f.point->transform().childCount(), 1);
    EXPECT_TRUE(placeholder->createdParticles->transform().IsChildOf(f.point->transform()));
}

TEST(EngineEffects, AFlamePointThatHasChildrenMakesNone) {
    FlameFixture f;
    // One child of any kind is enough to count as occupied. The count of 1 at the end is this
    // object, with no flame added beside it.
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
    // The flap turns backwards about x: an opening of 30 is the pose 360 - 30 = 330.
    engine::Quat expected = engine::Quat::Euler({330, 0, 0});
    engine::Quat actual = flap->transform().localRotation();
    EXPECT_NEAR(std::abs(engine::Quat::Dot(expected, actual)), 1, 1e-5f);
    // An unchanged opening is not set again; a flap turned by other code or a new angle is.
    struct Case { int angle; bool turnedAway; } cases[] = {{30, false}, {30, true}, {45, false}, {45, true}, {0, false}};
    // The cases run one after another on the same flap, starting from the 30 set above. In the
    // second the angle has not changed but the pose has, so a check of the angle alone would leave
    // the flap turned away. In the last, 360 degrees has to count as the same pose as 0.
    for (const Case& c : cases) {
        if (c.turnedAway) flap->transform().SetLocalEulerAngles({0, 90, 0});
        flap->Angle = c.angle;
        run.RunFrame();
        const engine::Quat want = engine::Quat::Euler({360.0f - static_cast<float>(c.angle), 0, 0});
        EXPECT_NEAR(std::abs(engine::Quat::Dot(want, flap->transform().localRotation())), 1, 1e-5f)
            << c.angle << (c.turnedAway ? " after being turned" : "");
    }
}


namespace engine_side {

using engine::GameObject;

// Degrees between the part's rotation and the engine's upright pose (-90, 0, 0).
float RockAngle(const engine::Transform& t) {
    // The dot is the cosine of half the angle: for 2 degrees it is cos 1, about 0.99985, and the
    // doubled arc cosine gives 2 back. Rounding can lift it slightly above 1, where acos returns
    // no number, hence the limit.
    const float dot = std::min(1.0f, std::abs(engine::Quat::Dot(engine::Quat::Euler({-90, 0, 0}), t.localRotation())));
    return 2 * std::acos(dot) * 180 / 3.14159265f;
}

// A driving model with an engine part under it; the engine speed is held (no wheels).
struct CarWithPart {
    CarWithPart() {
        root = GameObject::Create("Car");
        car = root->AddComponent<VehicleController>();
        part = GameObject::Create("Part");
        // The parent is set before a test adds its component, so the component finds the car above
        // it from the start.
        part->transform().SetParent(&root->transform());
    }
    engine::Engine run;
    GameObject* root = nullptr;
    VehicleController* car = nullptr;
    GameObject* part = nullptr;
};

TEST(EngineShakeRock, ByEngineSpeed) {
    struct Case {
        float rpm;
        float bound;
    };
    // 1200 still belongs to the gentle range and 1201 to the strong one, which fixes the side on
    // which the limit falls. A standing engine must not move its part.
    for (const Case& c : {Case{0, 0}, Case{800, 0.5f}, Case{1200, 0.5f}, Case{1201, 2}, Case{6000, 2}}) {
        CarWithPart f;
        auto* shake = f.part->AddComponent<EngineShake>();
        f.car->engineRPM = c.rpm;
        float most = 0;
        for (int i = 0; i < 120; ++i) {
            f.run.RunFrame();
            // The pose changes from frame to frame, so the largest angle over the run is kept.
            // Ending within 0.1 of the bound shows both that it is reached and that it is not
            // passed.
            most = std::max(most, RockAngle(f.part->transform()));
        }
        EXPECT_FLOAT_EQ(shake->amount, c.bound) << c.rpm;
        EXPECT_NEAR(most, c.bound, 0.1f) << c.rpm;
    }
}

TEST(BlowerBelt, ScrollsByEngineSpeedOrTheDefaultWithoutACar) {
    struct Case {
        bool withCar;
        float rpm;
        float perFrame;
    };
    // Without a car the belt runs as if at 500 rpm, 0.025 a frame. The loose belt's row still has
    // a car at 3000 rpm elsewhere in the scene, so a belt that picked up that one would scroll six
    // times too far.
    for (const Case& c : {Case{false, 3000, 500 * 0.00005f}, Case{true, 3000, 3000 * 0.00005f}, Case{true, 0, 0}}) {
        CarWithPart f;
        GameObject* beltObject = c.withCar ? f.part : GameObject::Create("LooseBelt");
        beltObject->AddComponent<engine::MeshRenderer>()->sharedMaterials = {"Materials/BlowerBelt"};
        auto* belt = beltObject->AddComponent<TextureUVAnimatedBlowerBelt>();
        f.car->engineRPM = c.rpm;
        // The belt has its material only after a first frame. Measuring from there leaves the
        // start-up out of the ten frames counted.
        f.run.RunFrame();
        ASSERT_TRUE(belt->mat);
        const float start = belt->mat->mainTextureOffset().x;
        f.run.RunFrames(10);
        // At 3000 rpm ten frames add 1.5, more than one full repeat of the texture, so this also
        // requires that the offset is not wrapped back at 1.
        EXPECT_NEAR(belt->mat->mainTextureOffset().x - start, 10 * c.perFrame, 1e-4f) << c.withCar << " " << c.rpm;
        EXPECT_FLOAT_EQ(belt->mat->mainTextureOffset().y, 0);
    }
}

TEST(BlowerBolts, TurnAboutTheirNamedAxis) {
    struct Case {
        const char* axis;
        engine::Vec3 expected;   // local euler angles after 10 frames at 1200 rpm
    };
    // At 1200 rpm ten frames make 100 degrees. The axis must match exactly: an unknown letter or a
    // lower-case one leaves the bolts still, though the engine speed is taken over in those rows
    // too.
    for (const Case& c : {Case{"X", {100, 0, 0}}, Case{"Y", {0, 100, 0}}, Case{"Z", {0, 0, 100}},
                          Case{"W", {0, 0, 0}}, Case{"y", {0, 0, 0}}}) {
        CarWithPart f;
        auto* bolts = f.part->AddComponent<TextureUVAnimatedBlowerBolts>();
        bolts->axis = c.axis;
        f.car->engineRPM = 1200;
        f.run.RunFrames(10);
        const engine::Quat expected = engine::Quat::Euler(c.expected);
        EXPECT_NEAR(std::abs(engine::Quat::Dot(expected, f.part->transform().localRotation())), 1, 1e-4f) << c.axis;
        EXPECT_FLOAT_EQ(bolts->RPM, 1200);
    }
}

struct FlameLight {
    FlameLight() {
        flame = GameObject::Create("Flame");
        flame->SetActive(false);
        particles = flame->AddComponent<engine::ParticleSystem>();
        light = flame->AddComponent<engine::Light>();
        // The intensity has to be set before activation, since the flicker takes it as the middle
        // of its range.
        light->intensity = 2;
        stream = flame->AddComponent<FlameStream>();
        flame->SetActive(true);
    }
    engine::Engine run;
    GameObject* flame = nullptr;
    engine::ParticleSystem* particles = nullptr;
    engine::Light* light = nullptr;
    FlameStream* stream = nullptr;
};

TEST(FlameStreamLight, FlickersWithinItsRangeWhileTheFlameEmits) {
    FlameLight f;
    f.particles->rateOverTime = 60;
    f.run.RunFrame();
    EXPECT_FLOAT_EQ(f.stream->baseIntensity, 2);
    EXPECT_TRUE(f.light->enabled());
    EXPECT_FALSE(f.stream->StopFlickering);
    // Both start outside the expected range, so the first frame replaces them.
    float low = 10, high = 0;
    for (int i = 0; i < 300; ++i) {
        f.run.RunFrame();
        low = std::min(low, f.light->intensity);
        high = std::max(high, f.light->intensity);
    }
    // The range is the base of 2 with 0.2 either way, 1.8 to 2.2, using the default reduction and
    // increase.
    EXPECT_GE(low, 2 - 0.2f - 1e-5f);
    EXPECT_LE(high, 2 + 0.2f + 1e-5f);
    EXPECT_GT(high - low, 0.05f) << "it flickers";
    EXPECT_TRUE(f.stream->flickering);

    // When the flame stops emitting, the light goes off and the flicker ends within 20 frames. The
    // second 20 show that nothing writes to the intensity any more.
    f.particles->rateOverTime = 0;
    f.run.RunFrames(20);
    EXPECT_FALSE(f.light->enabled());
    EXPECT_TRUE(f.stream->StopFlickering);
    EXPECT_FALSE(f.stream->flickering) << "the sequence ended";
    const float held = f.light->intensity;
    f.run.RunFrames(20);
    EXPECT_FLOAT_EQ(f.light->intensity, held);
}

TEST(FlameStreamLight, WithoutALightItLogsAndStaysIdle) {
    engine::Engine run;
    GameObject* flame = GameObject::Create("Flame");
    flame->SetActive(false);
    auto* particles = flame->AddComponent<engine::ParticleSystem>();
    particles->rateOverTime = 60;
    auto* stream = flame->AddComponent<FlameStream>();
    // A flicker that starts sets this to false, as the test above shows. Beginning with true makes
    // its survival proof that none was started.
    stream->StopFlickering = true;
    flame->SetActive(true);
    run.RunFrames(5);
    EXPECT_FALSE(stream->flameLight);
    EXPECT_TRUE(stream->StopFlickering) << "nothing runs";
    EXPECT_FALSE(stream->flickering);
}

TEST(FlameStreamLight, ResetRestoresTheAuthoringValues) {
    engine::Engine run;
    auto* stream = GameObject::Create("Flame")->AddComponent<FlameStream>();
    // Each field is moved off its default first, so a value that Reset forgets would show.
    stream->MaxReduction = 1;
    stream->MaxIncrease = 2;
    stream->RateDamping = 3;
    stream->Strength = 4;
    stream->StopFlickering = false;
    stream->Reset();
    EXPECT_FLOAT_EQ(stream->MaxReduction, 0.2f);
    EXPECT_FLOAT_EQ(stream->MaxIncrease, 0.2f);
    EXPECT_FLOAT_EQ(stream->RateDamping, 0.1f);
    EXPECT_FLOAT_EQ(stream->Strength, 300);
    EXPECT_TRUE(stream->StopFlickering);
}

}  // namespace engine_side

}  // namespace
