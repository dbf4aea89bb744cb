/*
 * Steps a particle simulation at a fixed 60 steps a second and checks counts, motion, colour and
 * size against values worked out by hand or against a second simulation. The modules are handed to
 * the simulation at each step, so a test can change them between steps and the next step uses the
 * new values. Play starts emission by rate and bursts, while Emit adds particles directly. The
 * later tests rest on the fixed seed: two emitters driven alike must hold the same particles,
 * however often they are read.
 */
#include "engine/render/particle_simulation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

constexpr float kStep = 1.0f / 60;

// Modules and a simulation seeded with 42, so two emitters with equal modules that are stepped
// alike make the same random draws.
struct Emitter {
    ParticleModules m;
    ParticleSimulation sim{42};

    Emitter(float rate, float lifetime) {
        m.emission.rateOverTime = rate;
        m.main.startLifetime = lifetime;
    }
    void Run(float seconds) {
        // Adds a half before truncating, so a quotient that lands just under a whole number, such
        // as 53.9999 for 0.9 s, still gives 54 steps.
        int steps = static_cast<int>(seconds / kStep + 0.5f);
        for (int i = 0; i < steps; ++i) sim.Step(m, kStep, Mat4::identity);
    }
};

}  // namespace

TEST(ParticleSimulation, RateTimesTimeIsTheLiveCountWhileLifetimeAllows) {
    // The expected count is the rate times the shorter of run time and lifetime: 100 * 0.5 = 50 in
    // the second case, 50 * 2 = 100 in the third. The tolerance of 2 allows for births and deaths
    // that fall on step boundaries.
    struct Case { float rate, lifetime, seconds; int expected; } cases[] = {
        {100, 5, 1, 100},
        {100, 0.5f, 1, 50},                                // only the last half second is alive
        {50, 20, 2, 100},
        {0, 5, 1, 0},
    };
    for (auto c : cases) {
        Emitter e(c.rate, c.lifetime);
        e.sim.Play();
        e.Run(c.seconds);
        EXPECT_NEAR(e.sim.particleCount(), c.expected, 2) << c.rate << "/s for " << c.seconds << " s, life " << c.lifetime;
    }
}

TEST(ParticleSimulation, StopLetsParticlesLiveOutTheirLifetime) {
    Emitter e(100, 2);
    e.sim.Play();
    e.Run(1);
    // Births are spread over the first second and each particle lives 2 s. At 2.5 s those born
    // before 0.5 s are dead, which leaves about 50; the last ones die at 3 s.
    e.sim.Stop();
    EXPECT_FALSE(e.sim.isPlaying());
    EXPECT_FALSE(e.sim.isEmitting());
    EXPECT_NEAR(e.sim.particleCount(), 100, 2);
    e.Run(1.5f);                                           // those born in the first half second are gone
    EXPECT_NEAR(e.sim.particleCount(), 50, 2);
    // Ends at 3.05 s, a few steps past the last death, so the count can be checked without a
    // tolerance. isStopped is asked only now that no particle is left.
    e.Run(0.55f);
    EXPECT_EQ(e.sim.particleCount(), 0);
    EXPECT_TRUE(e.sim.isStopped());
}

TEST(ParticleSimulation, StopAndClearEmptiesAtOnce) {
    Emitter e(100, 2);
    e.sim.Play();
    e.Run(0.5f);
    // About 50 particles are alive here with more than a second to go, so only the clearing can
    // bring the count to 0 without a step.
    e.sim.Stop(ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(e.sim.particleCount(), 0);
}

TEST(ParticleSimulation, MaxParticlesCapsTheCount) {
    Emitter e(1000, 10);
    // At 1000 a second for one second the cap is reached early, and with a life of 10 s nothing
    // dies to make room, so the count is exact.
    e.m.main.maxParticles = 120;
    e.sim.Play();
    e.Run(1);
    EXPECT_EQ(e.sim.particleCount(), 120);
}

TEST(ParticleSimulation, LifetimeMultiplierOfAConstantIsTheLifetime) {
    Emitter e(10, 5);
    e.m.main.startLifetime.multiplier = 0.25f;             // as the engine: the constant becomes 0.25 s
    e.sim.Play();
    e.Run(1);
    for (const Particle& p : e.sim.particles()) EXPECT_FLOAT_EQ(p.startLifetime, 0.25f);
    // At 10 a second with 0.25 s of life, 2 or 3 are alive at a time. Had the multiplier scaled
    // the 5 s to 1.25 s, all 10 born would still be here.
    EXPECT_NEAR(e.sim.particleCount(), 2, 1);
}

TEST(ParticleSimulation, NonLoopingCycleEndsAndBurstsFireOncePerCycle) {
    Emitter e(0, 0.5f);
    e.m.main.loop = false;
    e.m.main.duration = 1;
    // A burst is a time within the cycle and a count. This one is due at time 0, so the single
    // step below must already fire it.
    e.m.emission.bursts = {{0, 30}};
    e.sim.Play();
    e.sim.Step(e.m, kStep, Mat4::identity);
    EXPECT_EQ(e.sim.particleCount(), 30);
    // The 30 particles live 0.5 s and are gone by now, but the cycle lasts 1 s. An empty
    // simulation is therefore not a finished one; the next run passes the 1 s mark and ends it.
    e.Run(0.6f);
    EXPECT_EQ(e.sim.particleCount(), 0);
    EXPECT_TRUE(e.sim.isPlaying());                        // the cycle still runs
    e.Run(0.5f);
    EXPECT_FALSE(e.sim.isPlaying());

    Emitter looping(0, 10);
    looping.m.main.duration = 0.5f;
    // With cycles of 0.5 s the burst falls at 0.25, 0.75, 1.25 and 1.75 s, so 4 * 5 = 20
    // particles. They live 10 s, so none is lost from the count.
    looping.m.emission.bursts = {{0.25f, 5}};
    looping.sim.Play();
    looping.Run(2);
    EXPECT_EQ(looping.sim.particleCount(), 20);            // four cycles
}

TEST(ParticleSimulation, StartValuesAndMotion) {
    Emitter e(0, 10);
    e.m.main.startSize = 2.5f;
    e.m.main.startSpeed = 4;
    e.m.main.startColor = Color::red;
    e.m.shape.shapeType = ParticleShapeType::Point;
    e.m.velocityOverLifetime = {true, 0.5f};
    // The rate is 0 and Play is not called: Emit alone makes the particle, and Step moves it all
    // the same. A point shape starts it at the origin, heading along +z.
    e.sim.Emit(e.m, 1, Mat4::identity);
    e.Run(1);
    ASSERT_EQ(e.sim.particleCount(), 1);
    const Particle& p = e.sim.particles()[0];
    EXPECT_FLOAT_EQ(p.size, 2.5f);
    EXPECT_TRUE(p.color == Color::red);
    EXPECT_NEAR(p.position.z, 2, 1e-3f);                   // 4 m/s at half speed for 1 s
}

TEST(ParticleSimulation, WorldSpaceParticlesStayWhereTheyWereBorn) {
    Emitter e(0, 10);
    e.m.main.simulationSpace = ParticleSimulationSpace::World;
    e.m.main.startSpeed = 0;
    e.m.shape.shapeType = ParticleShapeType::Point;
    // Born with the emitter at x = 3, then stepped with it at x = 9. The start speed is 0, so any
    // change of position could only come from following the emitter.
    e.sim.Emit(e.m, 1, Mat4::Translate({3, 0, 0}));
    e.sim.Step(e.m, kStep, Mat4::Translate({9, 0, 0}));
    EXPECT_TRUE(e.sim.particles()[0].position == Vec3(3, 0, 0));
}

TEST(ParticleSimulation, PauseFreezesAndPlayResumes) {
    Emitter e(100, 5);
    e.sim.Play();
    e.Run(0.5f);
    int count = e.sim.particleCount();
    e.sim.Pause();
    e.Run(0.5f);
    // The paused half second neither emits nor ages anything. With 0.5 s before and 0.5 s after,
    // the final count is about 100 and not 150, as a life of 5 s rules out deaths.
    EXPECT_EQ(e.sim.particleCount(), count);
    e.sim.Play();
    e.Run(0.5f);
    EXPECT_NEAR(e.sim.particleCount(), 100, 2);
}

TEST(ParticleSimulation, SameSeedSameParticles) {
    Emitter a(100, 5), b(100, 5);
    // A range makes each birth draw a random speed; with a constant, the seed would matter less to
    // the positions compared below. The modules are copied so that the two differ in nothing.
    a.m.main.startSpeed = MinMaxFloat::Range(1, 3);
    b.m = a.m;
    a.sim.Play();
    b.sim.Play();
    a.Run(1);
    b.Run(1);
    ASSERT_EQ(a.sim.particleCount(), b.sim.particleCount());
    for (int i = 0; i < a.sim.particleCount(); ++i)
        EXPECT_TRUE(a.sim.particles()[i].position == b.sim.particles()[i].position);
}

TEST(ParticleSimulation, SizeOverLifetimeGrowsEachParticleFromItsStartSize) {
    // One particle born at once, 2 s of life, start size 0.5, five times that at the end.
    Emitter e(0, 2);
    e.m.main.startSize = 0.5f;
    e.m.emission.bursts = {{0, 1}};
    // The size follows the square root of the life used up, from 1 to 5 times the start size. At
    // 0.5 s of 2 s that is a quarter, whose root is 0.5: 0.5 * (1 + 4 * 0.5) = 1.5.
    e.m.sizeOverLifetime = {true, 5};
    e.sim.Play();
    struct Case { float until; float size; } cases[] = {
        {0.5f, 0.5f * (1 + 4 * std::sqrt(0.25f))},
        {1.0f, 0.5f * (1 + 4 * std::sqrt(0.5f))},
        {1.9f, 0.5f * (1 + 4 * std::sqrt(0.95f))},
    };
    float t = 0;
    for (auto c : cases) {
        // Each case gives a time since the start, so only the remaining difference is run. The
        // last one stops at 1.9 s, just before the particle dies at 2 s.
        e.Run(c.until - t);
        t = c.until;
        ASSERT_EQ(e.sim.particleCount(), 1) << "at " << c.until << " s";
        EXPECT_NEAR(e.sim.particles()[0].size, c.size, 0.03f) << "at " << c.until << " s";
    }
    // Off, the size stays the start size.
    Emitter still(0, 2);
    still.m.main.startSize = 0.5f;
    still.m.emission.bursts = {{0, 1}};
    still.sim.Play();
    still.Run(1.5f);
    ASSERT_EQ(still.sim.particleCount(), 1);
    EXPECT_FLOAT_EQ(still.sim.particles()[0].size, 0.5f);
}

TEST(ParticleSimulation, ParticlesKeepTheirOwnValuesWhileOthersDieAroundThem) {
    // Lifetimes and speeds differ per particle, so they die out of birth order; every
    // survivor's motion, colour and size must still match its own age and start values.
    auto make = [] {
        Emitter e(120, 1);
        e.m.main.startLifetime = MinMaxFloat::Range(0.2f, 1.5f);
        e.m.main.startSpeed = MinMaxFloat::Range(0.5f, 4);
        e.m.main.startSize = MinMaxFloat::Range(0.2f, 1);
        e.m.shape.radius = 0;                              // from the apex: position is velocity times age
        // The colour fades from white at birth to this one at death, and multiplies the start
        // colour. Red drops by half, so its factor is 1 - 0.5t; green falls to a quarter, so 1 -
        // 0.75t; blue and alpha reach 0.
        e.m.colorOverLifetime = {true, Color{0.5f, 0.25f, 0, 0}};
        e.m.sizeOverLifetime = {true, 3};
        e.sim.Play();
        return e;
    };
    // One is read after each step, the other only for its count until the loop is over, so reading
    // must not change what a simulation computes.
    Emitter read = make(), unread = make();
    for (int step = 0; step < 100; ++step) {
        // Emission ends here, so from the following step on no particle is newborn and each one's
        // colour and size can be checked.
        if (step == 60) read.m.emission.rateOverTime = unread.m.emission.rateOverTime = 0;
        // The start colour changes with each step, so particles of different steps carry different
        // colours. A value left in the wrong slot when others die would not fit its neighbour's
        // formula.
        read.m.main.startColor = unread.m.main.startColor = Color{step / 100.0f, 1 - step / 100.0f, 0.5f, 1};
        read.sim.Step(read.m, kStep, Mat4::identity);
        unread.sim.Step(unread.m, kStep, Mat4::identity);
        ASSERT_EQ(read.sim.particleCount(), unread.sim.particleCount()) << "step " << step;
        int live = 0;
        for (const Particle& p : read.sim.particles()) {
            const float age = p.startLifetime - p.remainingLifetime, t = age / p.startLifetime;
            ASSERT_GT(p.remainingLifetime, 0);
            // Holds because the particles start at the origin and neither gravity nor a speed
            // module acts on them, so the velocity is constant.
            EXPECT_TRUE(p.position == p.velocity * age);
            if (step > 60) {                               // colour and size follow from the next step after birth
                EXPECT_TRUE(p.color == p.startColor * Color(1 - 0.5f * t, 1 - 0.75f * t, 1 - t, 1 - t));
                EXPECT_NEAR(p.size, p.startSize * (1 + 2 * std::sqrt(t)), 1e-4f);
            }
            ++live;
        }
        // Walking the view must visit as many particles as the simulation counts, with no dead
        // ones in between.
        EXPECT_EQ(live, read.sim.particleCount());
    }
    // Read every step or only at the end, the same particles in the same order.
    ASSERT_GT(unread.sim.particleCount(), 10);
    for (int i = 0; i < unread.sim.particleCount(); ++i) {
        const Particle a = read.sim.particles()[i], b = unread.sim.particles()[i];
        EXPECT_TRUE(a.position == b.position && a.velocity == b.velocity && a.size == b.size &&
                    a.color == b.color && a.remainingLifetime == b.remainingLifetime)
            << "particle " << i;
    }
}

TEST(ParticleSimulation, LocalSpaceGravityTurnsWithTheEmitter) {
    Emitter e(0, 10);
    e.m.main.startSpeed = 0;
    e.m.main.gravityModifier = 1;
    e.m.shape.shapeType = ParticleShapeType::Point;
    // Emitted with the emitter upright and at rest, so the whole velocity measured later comes
    // from gravity.
    e.sim.Emit(e.m, 1, Mat4::identity);
    // Turned a quarter about z, the world's down is the emitter's own +x.
    const Mat4 turned = Mat4::TRS({5, 0, 0}, Quat::Euler({0, 0, -90}), {1, 1, 1});
    // Sixty steps make one second, so 9.81 m/s is gained. It shows up in x because the velocity is
    // kept in the emitter's space; the emitter's own position plays no part.
    for (int i = 0; i < 60; ++i) e.sim.Step(e.m, kStep, turned);
    Vec3 v = e.sim.particles()[0].velocity;
    EXPECT_NEAR(v.x, 9.81f, 1e-3f);
    EXPECT_NEAR(v.y, 0, 1e-3f);
    // Upright again, the next second's gravity falls along its own y.
    for (int i = 0; i < 60; ++i) e.sim.Step(e.m, kStep, Mat4::identity);
    v = e.sim.particles()[0].velocity;
    // The x part gained earlier is still there: turning the emitter changes where gravity points
    // from now on, but does not turn the velocity already held.
    EXPECT_NEAR(v.x, 9.81f, 1e-3f);
    EXPECT_NEAR(v.y, -9.81f, 1e-3f);
}

TEST(ParticleSimulation, MotionIsTheSameReadEveryStepNowAndThenOrOnlyAtTheEnd) {
    // Motion waits for a reader: through gaps closing, the cap refilling, lives far
    // longer than the wait is allowed to grow and gravity turning with the emitter,
    // every reader must see the same particles bit for bit.
    auto make = [] {
        Emitter e(90, 1);
        // Lives from 0.3 to 60 s mix particles that die within a few steps with some that outlast
        // the whole run of about 43 s. At 90 births a second the cap of 120 is soon reached, and
        // each death then frees a place for a new birth.
        e.m.main.startLifetime = MinMaxFloat::Range(0.3f, 60);
        e.m.main.startSpeed = MinMaxFloat::Range(0.5f, 3);
        e.m.main.gravityModifier = 0.3f;
        e.m.main.maxParticles = 120;
        e.m.velocityOverLifetime = {true, 0.7f};
        e.sim.Play();
        return e;
    };
    Emitter every = make(), sometimes = make(), once = make();
    // The ASSERT macros need a function that returns void and leave only that function, so a
    // mismatch ends this comparison and not the calling loop.
    auto same = [&](const Emitter& a, const Emitter& b, int step) {
        ASSERT_EQ(a.sim.particleCount(), b.sim.particleCount()) << "step " << step;
        const ParticleView x = a.sim.particles(), y = b.sim.particles();
        for (std::size_t i = 0; i < x.size(); ++i) {
            const Particle p = x[i], q = y[i];
            ASSERT_TRUE(p.position == q.position && p.velocity == q.velocity &&
                        p.remainingLifetime == q.remainingLifetime)
                << "particle " << i << " at step " << step;
        }
    };
    for (int step = 0; step < 2600; ++step) {
        // The emitter turns half a degree at each step, so gravity has a new direction in its
        // space each time. Steps put off until a read must each use the pose they were given, not
        // the latest one.
        const Mat4 pose = Mat4::TRS({0.01f * step, 0, 0}, Quat::Euler({0, 0, 0.5f * step}), {1, 1, 1});
        for (Emitter* e : {&every, &sometimes, &once}) e->sim.Step(e->m, kStep, pose);
        if (step == 1500)
            for (Emitter* e : {&every, &sometimes, &once}) e->m.emission.rateOverTime = 0;
        (void)every.sim.particles();
        // Reads the second emitter every 97 steps, so up to that many steps of motion can be
        // waiting when it is asked.
        if (step % 97 == 0) same(every, sometimes, step);
    }
    // The third emitter is read here for the first time, after 2600 steps. Emission ended after
    // step 1500, so the long-lived survivors have gone about 1100 steps without new births.
    same(every, once, 2600);
    // Guards against an empty comparison, which would pass without having compared anything.
    EXPECT_GT(once.sim.particleCount(), 5);
}

TEST(ParticleSimulation, AClockStepIsAStepOfASystemThatCannotEmit) {
    // The loop runs 1.5 s against a cycle of 0.7 s. Looping at speed 1, the clock passes the end
    // twice; without looping it ends once, and at half speed that happens at 1.4 s, shortly before
    // the loop is over. The rest cover a clock at speed 0, a negative speed and a paused system.
    struct Case { bool loop; float speed; bool pause; } cases[] = {
        {true, 1, false}, {false, 1, false}, {false, 0.5f, false}, {true, 0, false}, {false, -1, false}, {false, 1, true},
    };
    for (const Case& c : cases) {
        // A rate of 0 and no bursts mean the full step has nothing to emit, which is the condition
        // for StepClock to stand in for it.
        Emitter full(0, 1), clock(0, 1);
        for (Emitter* e : {&full, &clock}) {
            e->m.main.duration = 0.7f;
            e->m.main.loop = c.loop;
            e->m.main.simulationSpeed = c.speed;
            e->sim.Play();
            if (c.pause) e->sim.Pause();
        }
        for (int step = 0; step < 90; ++step) {
            full.sim.Step(full.m, kStep, Mat4::identity);
            clock.sim.StepClock(kStep, 0.7f, c.loop, c.speed);
            // The times are compared for equality and not within a tolerance, so both ways of
            // stepping have to round alike at each step.
            ASSERT_EQ(full.sim.time(), clock.sim.time()) << "loop " << c.loop << " speed " << c.speed << " step " << step;
            ASSERT_EQ(full.sim.isPlaying(), clock.sim.isPlaying()) << step;
            ASSERT_EQ(full.sim.isEmitting(), clock.sim.isEmitting()) << step;
            ASSERT_EQ(full.sim.isStopped(), clock.sim.isStopped()) << step;
        }
    }
}
