#pragma once
// The particle simulation behind ParticleSystem, free of scene objects so it can be
// stepped and measured on its own. Modules are plain settings; the simulation keeps
// the live particles, the emission clock and the play state.

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// One particle as read back; the simulation keeps its particles field by field.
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

// The particles in birth order, one array per field: a step then reads and writes
// only the fields it changes, in plain runs. A particle whose life is spent stays
// in place (a step works it over harmlessly) until enough have gathered to be
// worth closing the gaps, or until someone reads the particles.
//
// A step's motion is the same for every particle alive at it, and only drawing
// reads positions and velocities: each step's motion is kept, with how many of
// the particles (the first, in birth order) it moves, and worked into the fields
// in the same order when they are read. Headless, smoke is never moved at all.
class ParticleFields {
public:
    enum Field {
        kPositionX, kPositionY, kPositionZ,
        kVelocityX, kVelocityY, kVelocityZ,
        kStartR, kStartG, kStartB, kStartA,
        kColorR, kColorG, kColorB, kColorA,
        kSize, kStartSize, kStartLifetime, kRemainingLifetime,
        kFieldCount
    };

    std::size_t count() const { return stored_ - spent_; }   // the live ones
    std::size_t stored() const { return stored_; }           // live and spent
    float* field(Field f) { return data_.data() + static_cast<std::size_t>(f) * capacity_; }
    const float* field(Field f) const { return data_.data() + static_cast<std::size_t>(f) * capacity_; }
    void Append(const Particle& p);
    // Takes dt off every remaining lifetime and counts the spent.
    void Age(float dt);
    // Adds dv to the velocity of every stored particle, then velocity times `move`
    // to its position; kept until Settle.
    void Move(Vec3 dv, float move);
    // Works the kept motion into the velocity and position fields; read them only after.
    void Settle();
    std::size_t pendingMoves() const { return moves_.size(); }
    // Keeps only the particles whose remaining lifetime is not spent, in order.
    void DropSpent();
    void Clear() {
        stored_ = spent_ = 0;
        moves_.clear();
    }

private:
    // One step's motion, for the first `count` particles.
    struct PendingMove {
        float dvx, dvy, dvz, move;
        std::size_t count;
    };
    // Past this many the motion is worked in unread, bounding the memory a long
    // life can hold.
    static constexpr std::size_t kMaxPendingMoves = 2048;

    std::vector<float> data_;                              // kFieldCount runs of capacity_ floats
    std::size_t capacity_ = 0;
    std::size_t stored_ = 0;
    std::size_t spent_ = 0;
    std::vector<PendingMove> moves_;                       // oldest first; counts never fall
    std::vector<std::uint32_t> keep_;                      // scratch for DropSpent
};

// A read-only look at the live particles, valid until the simulation next changes.
// With spent ones still in place, it reads through the list of the live ones.
class ParticleView {
public:
    ParticleView(const ParticleFields& fields, const std::uint32_t* live)
        : data_(fields.field(ParticleFields::kPositionX)),
          stride_(static_cast<std::size_t>(fields.field(ParticleFields::kPositionY) - data_)),
          count_(fields.count()),
          live_(fields.count() == fields.stored() ? nullptr : live) {}

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Vec3 position(std::size_t i) const {
        return {At(ParticleFields::kPositionX, i), At(ParticleFields::kPositionY, i), At(ParticleFields::kPositionZ, i)};
    }
    Color color(std::size_t i) const {
        return {At(ParticleFields::kColorR, i), At(ParticleFields::kColorG, i), At(ParticleFields::kColorB, i),
                At(ParticleFields::kColorA, i)};
    }
    float particleSize(std::size_t i) const { return At(ParticleFields::kSize, i); }
    Particle operator[](std::size_t i) const;

    class Iterator {
    public:
        Iterator(const ParticleView* view, std::size_t i) : view_(view), i_(i) {}
        Particle operator*() const { return (*view_)[i_]; }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const Iterator& o) const { return i_ == o.i_; }

    private:
        const ParticleView* view_;
        std::size_t i_;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

private:
    float At(ParticleFields::Field f, std::size_t i) const {
        return data_[static_cast<std::size_t>(f) * stride_ + (live_ ? live_[i] : i)];
    }
    const float* data_;                                    // the fields, stride_ floats apart
    std::size_t stride_;
    std::size_t count_;
    const std::uint32_t* live_;                            // null: every stored particle is live
};

class Transform;

// The emitter's pose for one step, worked out the first time the step needs it:
// most steps emit nothing, and the pose of an emitter on a moving car costs a
// walk up its parents.
class EmitterPose {
public:
    EmitterPose(const Mat4& pose) : pose_(pose), known_(true) {}  // NOLINT: a pose at hand
    explicit EmitterPose(const Transform& emitter) : emitter_(&emitter) {}
    const Mat4& get() const;

private:
    const Transform* emitter_ = nullptr;
    mutable Mat4 pose_;
    mutable bool known_ = false;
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
    void Emit(const ParticleModules& m, int count, const EmitterPose& emitter);

    // Advances by dt seconds: ages and moves the particles, then emits what the rate and
    // the bursts ask for, spread over the step. gravity is in world space.
    void Step(const ParticleModules& m, float dt, const EmitterPose& emitter, Vec3 gravity = {0, -9.81f, 0});
    // The same as Step for a system with nothing alive that can emit nothing (no
    // emission, or no rate and no bursts): only the cycle's clock moves, read from
    // the three settings it needs rather than a whole set of modules.
    void StepClock(float dt, float duration, bool loop, float simulationSpeed);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && !paused_ && !cycleDone_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_ && particles_.count() == 0; }
    int particleCount() const { return static_cast<int>(particles_.count()); }
    float time() const { return time_; }                  // seconds into the current cycle
    ParticleView particles() const;                        // valid until the next change

private:
    struct ConeShape {
        float spread, ahead;                               // sine and cosine of the half-angle
    };
    static ConeShape Cone(const ParticleModules& m);
    void Spawn(const ParticleModules& m, const ConeShape& cone, const EmitterPose& emitter, float age);

    // Colour and size over lifetime follow from the remaining lifetimes, which only
    // the next step's ageing changes: a step notes what is due for its first
    // `count` particles, worked out when someone reads them or before an ageing
    // that will not work them out again. Headless, nobody reads them.
    struct Due {
        bool pending = false;
        std::size_t count = 0;
        Color endColor;
        float endScale = 1;
    };
    void ApplyDue(bool colour, bool size) const;
    // Moves the cycle's clock by dt of simulation time, ending a non-looping cycle.
    void AdvanceClock(float duration, bool loop, float dt);

    mutable ParticleFields particles_;                     // reading works out what is due
    mutable Due colourDue_, sizeDue_;
    mutable std::vector<float> lifeFraction_;              // scratch, kept to spare allocations
    mutable std::vector<std::uint32_t> live_;              // indices of the live, for a view
    // Local-space gravity for the last emitter pose and world gravity: an emitter
    // that holds still needs no matrix inverse per step.
    bool gravityKnown_ = false;
    Mat4 gravityPose_;
    Vec3 gravityWorld_{};
    Vec3 gravityLocal_{};
    float time_ = 0;
    float emitCarry_ = 0;                                  // fractional particles owed by the rate
    bool playing_ = false;
    bool paused_ = false;
    bool cycleDone_ = false;                               // a non-looping cycle has ended
    Random random_;
};

// Inline: most systems of a scene wait for code to emit into them, and this is
// all their frame's work.
inline void ParticleSimulation::AdvanceClock(float duration, bool loop, float dt) {
    time_ += dt;
    if (loop) {
        // fmod returns a time already inside the cycle as it is; most steps end inside it.
        if (!(std::fabs(time_) < duration)) time_ = std::fmod(time_, duration);
    } else if (time_ >= duration) {
        time_ = duration;
        cycleDone_ = true;
    }
    if (cycleDone_ && particles_.count() == 0) playing_ = false;
}

inline void ParticleSimulation::StepClock(float dt, float duration, bool loop, float simulationSpeed) {
    if (paused_ || !(dt > 0)) return;
    dt *= std::max(simulationSpeed, 0.0f);
    if (dt <= 0) return;
    // Nothing alive: nothing to move, colour or size; spent ones still held age and go.
    colourDue_.pending = sizeDue_.pending = false;
    if (particles_.stored() != 0) {
        particles_.Age(dt);
        particles_.DropSpent();
    }
    if (!playing_) return;
    AdvanceClock(std::max(duration, 0.0001f), loop, dt);
}

}  // namespace engine
