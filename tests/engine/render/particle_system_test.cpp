/*
 * Drives the particle system through whole engine frames and checks how many particles live, where
 * they start and when playing ends. The tests build a RenderFixture first, then make systems,
 * change their settings and let the engine run for a stretch of game time. MakeSmoke supplies the
 * common setup with a fixed seed, so runs repeat. Counts follow from rate, elapsed time and
 * lifetime, and most are compared within a small tolerance because births fall on frame
 * boundaries. Later tests cover how a stopped system comes back and how emitters follow a moving
 * parent.
 */
#include "engine/render/particle_system.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "tests/engine/render/render_fixture.h"

namespace engine::test {
namespace {

// The object is switched on last, so rate, lifetime and seed are already in place when play on
// awake starts the system. Settings a test changes on the returned pointer come after that
// activation, but still before the first frame if no RunFor has happened.
ParticleSystem* MakeSmoke(float rate, float lifetime, const char* name = "Smoke") {
    GameObject* go = GameObject::Create(name);
    go->SetActive(false);                                   // set up before it plays, as content is
    auto* p = go->AddComponent<ParticleSystem>();
    p->rateOverTime = rate;
    p->startLifetime = lifetime;
    p->randomSeed = 7;
    go->SetActive(true);
    return p;
}

TEST(ParticleSystem, LiveCountIsRateTimesTimeWithinLifetimeAndZeroAfterStop) {
    struct Case { float rate, lifetime, seconds; int expected; } cases[] = {
        {100, 5, 1, 100},
        {100, 0.5f, 1, 50},                                // lifetime permits only the last half second
        {20, 10, 2, 40},
    };
    // The expected count is rate times the shorter of elapsed time and lifetime: 100/s for 1 s
    // with a 0.5 s lifetime gives 100 x 0.5 = 50. Each case has its own engine, so no particles
    // carry over.
    for (auto c : cases) {
        RenderFixture f;
        ParticleSystem* p = MakeSmoke(c.rate, c.lifetime);
        f.engine.RunFor(c.seconds);
        SCOPED_TRACE(testing::Message() << c.rate << "/s, " << c.lifetime << " s lifetime, " << c.seconds << " s");
        EXPECT_TRUE(p->isPlaying());
        EXPECT_NEAR(p->particleCount(), c.expected, 2);
        p->Stop();
        // A tenth of a second is shorter than the shortest lifetime here, 0.5 s, so some particles
        // must still be alive.
        f.engine.RunFor(0.1f);
        EXPECT_GT(p->particleCount(), 0);                  // stopping lets the smoke live out
        EXPECT_FALSE(p->isEmitting());
        // With the 0.1 s above, more than a full lifetime has passed since the last birth, so even
        // the youngest particle is gone.
        f.engine.RunFor(c.lifetime);
        EXPECT_EQ(p->particleCount(), 0);
        EXPECT_FALSE(p->isPlaying());
    }
}

TEST(ParticleSystem, MaximumParticlesCapsTheSmoke) {
    RenderFixture f;
    ParticleSystem* p = MakeSmoke(1000, 10);
    p->maxParticles = 200;
    // Uncapped, this would give 1000 x 1 s = 1000 particles, and the 10 s lifetime lets none die.
    // The count therefore sits exactly on the cap and needs no tolerance.
    f.engine.RunFor(1);
    EXPECT_EQ(p->particleCount(), 200);
}

TEST(ParticleSystem, PlayOnAwakeAndActivation) {
    RenderFixture f;
    ParticleSystem* awake = MakeSmoke(100, 5, "Awake");
    GameObject* go = GameObject::Create("Idle");
    go->SetActive(false);
    auto* idle = go->AddComponent<ParticleSystem>();
    // Cleared while the object is still inactive, so activation finds it already false and leaves
    // the system idle.
    idle->playOnAwake = false;
    go->SetActive(true);
    f.engine.RunFor(0.5f);
    EXPECT_TRUE(awake->isPlaying());
    EXPECT_FALSE(idle->isPlaying());
    EXPECT_EQ(idle->particleCount(), 0);

    idle->Play();
    f.engine.RunFor(0.5f);
    EXPECT_TRUE(idle->isPlaying());
    EXPECT_GT(idle->particleCount(), 0);

    // Switching the object off clears its particles; on again plays afresh.
    awake->gameObject().SetActive(false);
    EXPECT_EQ(awake->particleCount(), 0);
    awake->gameObject().SetActive(true);
    f.engine.RunFor(0.2f);
    // A fresh start gives 100 x 0.2 s = 20. Had the first second's particles survived the switch,
    // the count would be near 120.
    EXPECT_NEAR(awake->particleCount(), 20, 2);
}

TEST(ParticleSystem, PlayAndStopReachTheSystemsBelow) {
    RenderFixture f;
    ParticleSystem* flame = MakeSmoke(100, 1, "Flame");
    flame->playOnAwake = false;
    ParticleSystem* sparks = MakeSmoke(100, 1, "Sparks");
    sparks->playOnAwake = false;
    sparks->transform().SetParent(&flame->transform());
    // No frame has run yet, so sparks holds no particles that could keep it playing after the
    // stop.
    sparks->Stop();

    // Passing false leaves the children out; the plain Play below includes them.
    flame->Play(false);
    EXPECT_TRUE(flame->isPlaying());
    EXPECT_FALSE(sparks->isPlaying());
    flame->Play();
    EXPECT_TRUE(sparks->isPlaying());
    f.engine.RunFor(0.5f);
    // The clearing stop takes effect within the call: no frame runs before the checks, though
    // particles with a 1 s lifetime would otherwise still be alive after 0.5 s.
    flame->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(flame->particleCount(), 0);
    EXPECT_EQ(sparks->particleCount(), 0);
    EXPECT_FALSE(sparks->isPlaying());
}

TEST(ParticleSystem, ScaledTimeStopsWithTheGameUnscaledDoesNot) {
    RenderFixture f;
    ParticleSystem* scaled = MakeSmoke(100, 5, "Scaled");
    ParticleSystem* unscaled = MakeSmoke(100, 5, "Unscaled");
    unscaled->useUnscaledTime = true;
    Time::SetTimeScale(0);
    // Frames still run at time scale zero. The unscaled system gets 100 x 0.5 s = 50 particles
    // while the scaled one sees no time pass.
    f.engine.RunFor(0.5f);
    EXPECT_EQ(scaled->particleCount(), 0);
    EXPECT_NEAR(unscaled->particleCount(), 50, 2);
}

TEST(ParticleSystem, SameSeedSameSmokeAndRandomLifetimes) {
    RenderFixture f;
    ParticleSystem* a = MakeSmoke(100, 2, "A");
    ParticleSystem* b = MakeSmoke(100, 2, "B");
    // A fraction of 0.5 on a 2 s lifetime spreads the lifetimes over 1 to 2 s, the range checked
    // at the end.
    for (ParticleSystem* p : {a, b}) p->startLifetimeMinFraction = 0.5f;
    f.engine.RunFor(1);
    // Equal counts are asserted, not just expected, because the later loop indexes both systems
    // with the same i.
    ASSERT_EQ(a->particleCount(), b->particleCount());

    // A seed given after the system was made and played applies from its next play.
    auto* late = GameObject::Create("Late")->AddComponent<ParticleSystem>();
    // This system was added to an active object, so it has already begun playing on its default
    // settings. Stopping and clearing makes the Play below a new start.
    late->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    ParticleSystem* fresh = MakeSmoke(100, 2, "Fresh");
    for (ParticleSystem* p : {late, fresh}) {
        p->rateOverTime = 100;
        p->startLifetime = 2;
        p->startLifetimeMinFraction = 0.5f;
        p->randomSeed = 7;
    }
    late->Play();
    f.engine.RunFor(0.2f);
    ASSERT_EQ(late->particleCount(), fresh->particleCount());
    for (std::size_t i = 0; i < late->particles().size(); ++i)
        EXPECT_EQ(late->particles()[i].startLifetime, fresh->particles()[i].startLifetime);
    // Guards against an empty success: if every lifetime were the same, the comparison between a
    // and b would prove nothing about the random draw.
    bool differ = false;
    for (std::size_t i = 0; i < a->particles().size(); ++i) {
        EXPECT_EQ(a->particles()[i].startLifetime, b->particles()[i].startLifetime);
        float life = a->particles()[i].startLifetime;
        EXPECT_GE(life, 1);
        EXPECT_LE(life, 2);
        differ = differ || life != a->particles()[0].startLifetime;
    }
    EXPECT_TRUE(differ);
}

TEST(ParticleSystem, ContentSmokePlaysOnAwakeAndIsListed) {
    RenderFixture f;
    SceneManager::LoadScene("Garage");
    GameObject* smoke = GameObject::Find("Smoke");
    ASSERT_NE(smoke, nullptr);
    auto* p = smoke->GetComponent<ParticleSystem>();
    ASSERT_NE(p, nullptr);
    f.engine.RunFor(1);
    EXPECT_NEAR(p->particleCount(), 100, 2);
    auto active = f.render().ActiveParticleSystems();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0], p);
}

TEST(ParticleSystem, EveryWayOutOfAStopStepsTheSystemAgain) {
    // Stopped systems are not visited by the frame; whatever brings one back
    // must have it stepped, or its particles would hang where they were born.
    struct Case {
        const char* what;
        // Receives both the stopped system and its parent object, because one case wakes the child
        // only through the parent.
        void (*wake)(ParticleSystem& p, GameObject& holder);
    } cases[] = {
        {"emitted into", [](ParticleSystem& p, GameObject&) { p.Emit(10); }},
        {"played", [](ParticleSystem& p, GameObject&) { p.Play(); }},
        {"played as a child", [](ParticleSystem&, GameObject& holder) { holder.GetComponent<ParticleSystem>()->Play(); }},
        {"played while inactive, then shown", [](ParticleSystem& p, GameObject&) {
             p.gameObject().SetActive(false);
             p.Play();
             p.gameObject().SetActive(true);
         }},
    };
    for (const Case& c : cases) {
        RenderFixture f;
        GameObject* holder = GameObject::Create("Holder");
        auto* parent = holder->AddComponent<ParticleSystem>();
        parent->playOnAwake = false;
        // The parent emits nothing itself; it is there to pass Play on to its child.
        parent->emissionEnabled = false;
        ParticleSystem* p = MakeSmoke(100, 0.5f);
        p->transform().SetParent(&holder->transform());
        p->loop = false;
        p->duration = 0.2f;
        // Emission lasts 0.2 s and the last particle another 0.5 s, so all is over by about 0.7 s.
        f.engine.RunFor(1);                                // the cycle ends and the smoke dies out
        ASSERT_TRUE(p->isStopped()) << c.what;
        c.wake(*p, *holder);
        f.engine.RunFor(0.1f);
        ASSERT_GT(p->particleCount(), 0) << c.what;
        EXPECT_GT(p->particles()[0].position.magnitude(), 0.05f) << c.what << ": the particles move";
        f.engine.RunFor(1);
        EXPECT_EQ(p->particleCount(), 0) << c.what << ": and age out";
        EXPECT_TRUE(p->isStopped()) << c.what;
    }
}

TEST(ParticleSystem, WorldSmokeIsBornWhereItsEmitterIsInThatStep) {
    // The emitter's pose is worked out only in a step that needs it: carried by a
    // moving parent, every new particle must still start from where it is now.
    for (bool byCode : {false, true}) {
        SCOPED_TRACE(byCode ? "emitted by code" : "emitted by rate");
        RenderFixture f;
        GameObject* car = GameObject::Create("Car");
        // At 60 frames a second, a rate of 600 gives 10 births a frame; by code it is one. Twenty
        // frames last a third of a second, far below the 10 s lifetime, so nothing dies and the
        // last particle stays the newest.
        ParticleSystem* p = MakeSmoke(byCode ? 0 : 600, 10);
        p->transform().SetParent(&car->transform());
        p->transform().SetLocalPosition({0, 1, 0});
        p->simulationSpace = ParticleSimulationSpace::World;
        // Without speed, shape or gravity, a particle stays exactly at its birth point, so its
        // position shows the emitter's pose.
        p->startSpeed = 0;
        p->shapeEnabled = false;
        p->gravityModifier = 0;
        for (int frame = 0; frame < 20; ++frame) {
            // In frame 3 the car is at (6, 0, -3), and the local offset puts the newest particle
            // at (6, 1, -3). A pose one frame old would miss by 2 on x.
            const Vec3 at{2.0f * static_cast<float>(frame), 0, -static_cast<float>(frame)};
            car->transform().SetPosition(at);
            // Taken before Emit, so the growth check holds whether the particle is added by the
            // call or during the frame.
            const std::size_t before = p->particles().size();
            if (byCode) p->Emit(1);
            f.engine.RunFrame();
            const ParticleView view = p->particles();
            ASSERT_GT(view.size(), before) << "frame " << frame;
            const Vec3 newest = view.position(view.size() - 1);
            EXPECT_NEAR(newest.x, at.x, 1e-4f) << "frame " << frame;
            EXPECT_NEAR(newest.y, 1, 1e-4f) << "frame " << frame;
            EXPECT_NEAR(newest.z, at.z, 1e-4f) << "frame " << frame;
        }
    }
}

}  // namespace
}  // namespace engine::test
