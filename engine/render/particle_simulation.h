#pragma once
// The particle simulation behind ParticleSystem, free of scene objects so it can be
// stepped and measured on its own. Modules are plain settings; the simulation keeps
// the live particles, the emission clock and the play state.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/mat4.h"
#include "engine/math/vec.h"
#include "engine/random/random.h"

namespace engine {

// A value that is either a constant or a random pick between two values, times a
// multiplier. As the engine stores it, a constant is (1, 1) times the multiplier, so
// setting the multiplier of a constant sets the constant itself.
struct MinMaxFloat {
    float min = 1, max = 1;
    float multiplier = 1;

    constexpr MinMaxFloat() = default;
    constexpr MinMaxFloat(float constant) : multiplier(constant) {}   // NOLINT: reads as a plain number
    static constexpr MinMaxFloat Range(float lo, float hi) {
        MinMaxFloat v;
        float big = hi != 0 ? hi : 1;
        v.min = lo / big;
        v.max = hi / big;
        v.multiplier = big;
        return v;
    }
    constexpr float Evaluate(float t) const { return (min + (max - min) * t) * multiplier; }
    constexpr float constantMax() const { return max * multiplier; }
};

enum class ParticleSimulationSpace { Local, World };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };
enum class ParticleShapeType { Cone, Sphere, Point };

struct ParticleBurst {
    float time = 0;                                        // seconds into the cycle
    int count = 10;
};

struct ParticleMainModule {
    float duration = 5;                                    // seconds of one emission cycle
    bool loop = true;
    bool playOnAwake = true;
    MinMaxFloat startLifetime{5};                          // seconds
    MinMaxFloat startSpeed{5};                             // metres per second
    MinMaxFloat startSize{1};                              // metres
    Color startColor = Color::white;
    float gravityModifier = 0;                             // times the world's gravity
    int maxParticles = 1000;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    float simulationSpeed = 1;
};

struct ParticleEmissionModule {
    bool enabled = true;
    float rateOverTime = 10;                               // particles per second
    std::vector<ParticleBurst> bursts;
};

struct ParticleShapeModule {
    bool enabled = true;
    ParticleShapeType shapeType = ParticleShapeType::Cone;
    float angle = 25;                                      // degrees, cone half-angle
    float radius = 1;                                      // metres
};

struct ParticleVelocityOverLifetimeModule {
    bool enabled = false;
    float speedModifier = 1;                               // scales the particles' speed while enabled
};

// Colour multiplied from white at birth to endColor at death.
struct ParticleColorOverLifetimeModule {
    bool enabled = false;
    Color endColor{1, 1, 1, 0};
};

// Size grows (or shrinks) from the start size to endScale times it over the life,
// fast at first and easing out, as a puff of smoke spreads.
struct ParticleSizeOverLifetimeModule {
    bool enabled = false;
    float endScale = 1;
};

struct ParticleModules {
    ParticleMainModule main;
    ParticleEmissionModule emission;
    ParticleShapeModule shape;
    ParticleVelocityOverLifetimeModule velocityOverLifetime;
    ParticleColorOverLifetimeModule colorOverLifetime;
    ParticleSizeOverLifetimeModule sizeOverLifetime;
};

struct Particle {
    Vec3 position;                                         // in the simulation space
    Vec3 velocity;                                         // metres per second, before the speed modifier
    Color startColor;
    Color color;                                           // current, after colour over lifetime
    float size = 1;                                        // current, after size over lifetime
    float startSize = 1;
    float startLifetime = 1;                               // seconds
    float remainingLifetime = 1;                           // seconds
};

class ParticleSimulation {
public:
    // Each system draws from its own sequence, so one system's draws never shift another's.
    explicit ParticleSimulation(int seed = Random::kDefaultSeed) : random_(seed) {}

    void Reseed(int seed) { random_ = Random(seed); }
    void Play();                                           // from a stop: restarts the cycle; from a pause: resumes
    void Stop(ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause();
    void Clear();                                          // removes every live particle
    void Emit(const ParticleModules& m, int count, const Mat4& emitterToWorld);

    // Advances by dt seconds: ages and moves the particles, then emits what the rate and
    // the bursts ask for, spread over the step. gravity is in world space.
    void Step(const ParticleModules& m, float dt, const Mat4& emitterToWorld, Vec3 gravity = {0, -9.81f, 0});

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && !paused_ && !cycleDone_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }                  // seconds into the current cycle
    std::span<const Particle> particles() const { return particles_; }   // valid until the next change

private:
    void Spawn(const ParticleModules& m, const Mat4& emitterToWorld, float age);

    std::vector<Particle> particles_;
    float time_ = 0;
    float emitCarry_ = 0;                                  // fractional particles owed by the rate
    bool playing_ = false;
    bool paused_ = false;
    bool cycleDone_ = false;                               // a non-looping cycle has ended
    Random random_;
};

}  // namespace engine
