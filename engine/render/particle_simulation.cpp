#include "engine/render/particle_simulation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "engine/core/transform.h"

namespace engine {

void ParticleFields::Append(const Particle& p) {
    if (stored_ == capacity_) {
        const std::size_t grown = std::max<std::size_t>(16, capacity_ * 2);
        std::vector<float> data(grown * kFieldCount);
        for (std::size_t f = 0; f < kFieldCount; ++f)
            std::copy_n(data_.data() + f * capacity_, stored_, data.data() + f * grown);
        data_ = std::move(data);
        capacity_ = grown;
    }
    const float values[kFieldCount] = {p.position.x,   p.position.y,   p.position.z,   p.velocity.x,
                                       p.velocity.y,   p.velocity.z,   p.startColor.r, p.startColor.g,
                                       p.startColor.b, p.startColor.a, p.color.r,      p.color.g,
                                       p.color.b,      p.color.a,      p.size,         p.startSize,
                                       p.startLifetime, p.remainingLifetime};
    for (std::size_t f = 0; f < kFieldCount; ++f) data_[f * capacity_ + stored_] = values[f];
    ++stored_;
}

void ParticleFields::Age(float dt) {
    float* __restrict const remaining = field(kRemainingLifetime);
    // Counted in lanes as wide as the floats: a wider count halves the vector.
    std::uint32_t spent = 0;
    for (std::size_t i = 0; i < stored_; ++i) {
        remaining[i] -= dt;
        spent += remaining[i] <= 0 ? 1u : 0u;
    }
    spent_ = spent;
}

namespace {

// Plain loops over one field each, restrict-qualified so they vectorise.
void MoveRun(std::size_t n, float dvx, float dvy, float dvz, float move, float* __restrict vx,
             float* __restrict vy, float* __restrict vz, float* __restrict px, float* __restrict py,
             float* __restrict pz) {
    for (std::size_t i = 0; i < n; ++i) {
        vx[i] += dvx;
        vy[i] += dvy;
        vz[i] += dvz;
        px[i] += vx[i] * move;
        py[i] += vy[i] * move;
        pz[i] += vz[i] * move;
    }
}

}  // namespace

void ParticleFields::Move(Vec3 dv, float move) {
    if (stored_ == 0) return;
    moves_.push_back({dv.x, dv.y, dv.z, move, stored_});
    if (moves_.size() >= kMaxPendingMoves) Settle();
}

void ParticleFields::Settle() {
    for (const PendingMove& m : moves_)
        MoveRun(m.count, m.dvx, m.dvy, m.dvz, m.move, field(kVelocityX), field(kVelocityY), field(kVelocityZ),
                field(kPositionX), field(kPositionY), field(kPositionZ));
    moves_.clear();
}

void ParticleFields::DropSpent() {
    if (spent_ == 0) return;
    float* const remaining = field(kRemainingLifetime);
    std::size_t first = 0;
    while (!(remaining[first] <= 0)) ++first;
    // A kept motion moved the first `count`; it now moves those of them kept.
    std::size_t move = 0;
    while (move < moves_.size() && moves_[move].count <= first) ++move;
    // The kept are listed first, then gathered field by field: one run per field.
    keep_.clear();
    std::size_t to = first;
    for (std::size_t i = first + 1; i < stored_; ++i) {
        for (; move < moves_.size() && moves_[move].count <= i; ++move) moves_[move].count = to;
        if (remaining[i] <= 0) continue;
        keep_.push_back(static_cast<std::uint32_t>(i));
        ++to;
    }
    for (; move < moves_.size(); ++move) moves_[move].count = to;
    for (std::size_t f = 0; f < kFieldCount; ++f) {
        float* const run = data_.data() + f * capacity_;
        std::size_t out = first;
        for (const std::uint32_t i : keep_) run[out++] = run[i];   // never ahead of what it reads
    }
    // Motion kept for particles all gone moves nothing.
    std::size_t none = 0;
    while (none < moves_.size() && moves_[none].count == 0) ++none;
    moves_.erase(moves_.begin(), moves_.begin() + static_cast<std::ptrdiff_t>(none));
    stored_ = to;
    spent_ = 0;
}

namespace {

// How far through its life each particle is, clamped to [0, 1] as Color::Lerp and
// std::clamp do (a NaN stays NaN).
void LifeFractions(std::size_t n, const float* __restrict remaining, const float* __restrict lifetime,
                   float* __restrict out) {
    for (std::size_t i = 0; i < n; ++i) {
        float t = 1 - remaining[i] / lifetime[i];
        t = t < 0 ? 0.0f : t;
        t = t > 1 ? 1.0f : t;
        out[i] = t;
    }
}

// One channel of Color::Lerp from white to the end colour, times the start colour.
void Fade(std::size_t n, float end, const float* __restrict t, const float* __restrict start,
          float* __restrict out) {
    const float toEnd = end - 1;
    for (std::size_t i = 0; i < n; ++i) out[i] = start[i] * (1 + toEnd * t[i]);
}

// From the start size to endScale times it, fast at first and easing out.
void Grow(std::size_t n, float endScale, const float* __restrict t, const float* __restrict start,
          float* __restrict out) {
    const float grow = endScale - 1;
    for (std::size_t i = 0; i < n; ++i) out[i] = start[i] * (1 + grow * std::sqrt(t[i]));
}

}  // namespace

Particle ParticleView::operator[](std::size_t i) const {
    using F = ParticleFields;
    Particle p;
    p.position = position(i);
    p.velocity = {At(F::kVelocityX, i), At(F::kVelocityY, i), At(F::kVelocityZ, i)};
    p.startColor = {At(F::kStartR, i), At(F::kStartG, i), At(F::kStartB, i), At(F::kStartA, i)};
    p.color = color(i);
    p.size = At(F::kSize, i);
    p.startSize = At(F::kStartSize, i);
    p.startLifetime = At(F::kStartLifetime, i);
    p.remainingLifetime = At(F::kRemainingLifetime, i);
    return p;
}

void ParticleSimulation::Play() {
    if (paused_) {
        paused_ = false;
        return;
    }
    if (playing_ && !cycleDone_) return;                   // already running: keep the clock
    playing_ = true;
    cycleDone_ = false;
    time_ = 0;
    emitCarry_ = 0;
}

void ParticleSimulation::Stop(ParticleStopBehavior behavior) {
    playing_ = false;
    paused_ = false;
    time_ = 0;
    emitCarry_ = 0;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) Clear();
}

void ParticleSimulation::Pause() {
    if (playing_ || particles_.count() != 0) paused_ = true;
}

void ParticleSimulation::Clear() {
    particles_.Clear();
    colourDue_.pending = sizeDue_.pending = false;
}

void ParticleSimulation::Emit(const ParticleModules& m, int count, const EmitterPose& emitter) {
    const ConeShape cone = Cone(m);
    for (int i = 0; i < count; ++i) Spawn(m, cone, emitter, 0);
}

ParticleSimulation::ConeShape ParticleSimulation::Cone(const ParticleModules& m) {
    const float angle = m.shape.angle * std::numbers::pi_v<float> / 180.0f;
    return {std::sin(angle), std::cos(angle)};
}

void ParticleSimulation::Spawn(const ParticleModules& m, const ConeShape& cone, const EmitterPose& emitter,
                               float age) {
    if (static_cast<int>(particles_.count()) >= m.main.maxParticles) return;
    Particle p;
    p.startLifetime = m.main.startLifetime.Evaluate(random_.value());
    p.remainingLifetime = p.startLifetime - age;
    if (p.remainingLifetime <= 0) return;                  // would be born dead within this step

    Vec3 pos{0, 0, 0}, dir{0, 0, 1};
    if (m.shape.enabled) {
        const float twoPi = 2 * std::numbers::pi_v<float>;
        switch (m.shape.shapeType) {
            case ParticleShapeType::Cone: {
                float theta = random_.value() * twoPi;
                float r = std::sqrt(random_.value());      // uniform over the base disc
                pos = {std::cos(theta) * r * m.shape.radius, std::sin(theta) * r * m.shape.radius, 0};
                // Particles leave the rim at the full angle and the centre straight ahead.
                dir = Vec3{std::cos(theta) * r * cone.spread, std::sin(theta) * r * cone.spread, cone.ahead}
                          .normalized();
                break;
            }
            case ParticleShapeType::Sphere: {
                float zc = random_.value() * 2 - 1, theta = random_.value() * twoPi;
                float ring = std::sqrt(std::max(0.0f, 1 - zc * zc));
                dir = {ring * std::cos(theta), ring * std::sin(theta), zc};
                pos = dir * (m.shape.radius * std::cbrt(random_.value()));
                break;
            }
            case ParticleShapeType::Point: break;
        }
    }
    float speed = m.main.startSpeed.Evaluate(random_.value());
    p.startSize = p.size = m.main.startSize.Evaluate(random_.value());
    p.startColor = p.color = m.main.startColor;
    if (m.main.simulationSpace == ParticleSimulationSpace::World) {
        const Mat4& emitterToWorld = emitter.get();
        pos = emitterToWorld.MultiplyPoint3x4(pos);
        dir = emitterToWorld.MultiplyVector(dir).normalized();
    }
    p.velocity = dir * speed;
    float speedMod = m.velocityOverLifetime.enabled ? m.velocityOverLifetime.speedModifier : 1.0f;
    p.position = pos + p.velocity * (speedMod * age);
    particles_.Append(p);
}

void ParticleSimulation::ApplyDue(bool colour, bool size) const {
    colour = colour && colourDue_.pending;
    size = size && sizeDue_.pending;
    if (!colour && !size) return;
    using F = ParticleFields;
    const std::size_t n = std::max(colour ? colourDue_.count : 0, size ? sizeDue_.count : 0);
    lifeFraction_.resize(n);
    LifeFractions(n, particles_.field(F::kRemainingLifetime), particles_.field(F::kStartLifetime),
                  lifeFraction_.data());
    if (colour) {
        const Color end = colourDue_.endColor;
        const std::pair<F::Field, F::Field> channels[] = {
            {F::kStartR, F::kColorR}, {F::kStartG, F::kColorG}, {F::kStartB, F::kColorB}, {F::kStartA, F::kColorA}};
        const float ends[] = {end.r, end.g, end.b, end.a};
        for (int c = 0; c < 4; ++c)
            Fade(colourDue_.count, ends[c], lifeFraction_.data(), particles_.field(channels[c].first),
                 particles_.field(channels[c].second));
        colourDue_.pending = false;
    }
    if (size) {
        Grow(sizeDue_.count, sizeDue_.endScale, lifeFraction_.data(), particles_.field(F::kStartSize),
             particles_.field(F::kSize));
        sizeDue_.pending = false;
    }
}

ParticleView ParticleSimulation::particles() const {
    ApplyDue(true, true);
    particles_.Settle();
    if (particles_.count() != particles_.stored()) {
        // Closing the gaps would move every field; a list of the live ones is one pass.
        const float* const remaining = particles_.field(ParticleFields::kRemainingLifetime);
        live_.clear();
        for (std::size_t i = 0; i < particles_.stored(); ++i)
            if (!(remaining[i] <= 0)) live_.push_back(static_cast<std::uint32_t>(i));
    }
    return ParticleView(particles_, live_.data());
}

const Mat4& EmitterPose::get() const {
    if (!known_) {
        pose_ = emitter_->localToWorldMatrix();
        known_ = true;
    }
    return pose_;
}

void ParticleSimulation::Step(const ParticleModules& m, float dt, const EmitterPose& emitter, Vec3 gravity) {
    if (paused_ || !(dt > 0)) return;
    dt *= std::max(m.main.simulationSpeed, 0.0f);
    if (dt <= 0) return;

    Vec3 g = gravity * m.main.gravityModifier;
    // Without gravity, or nothing alive to fall, there is nothing to turn: an inverse
    // would change at most the sign of a zero.
    if (m.main.simulationSpace == ParticleSimulationSpace::Local && particles_.stored() != 0 &&
        (g.x != 0 || g.y != 0 || g.z != 0)) {
        const Mat4& emitterToWorld = emitter.get();
        if (!gravityKnown_ || std::memcmp(&gravityPose_, &emitterToWorld, sizeof(Mat4)) != 0 ||
            std::memcmp(&gravityWorld_, &g, sizeof(Vec3)) != 0) {
            gravityKnown_ = true;
            gravityPose_ = emitterToWorld;
            gravityWorld_ = g;
            gravityLocal_ = emitterToWorld.inverse().MultiplyVector(g);
        }
        g = gravityLocal_;
    }
    float speedMod = m.velocityOverLifetime.enabled ? m.velocityOverLifetime.speedModifier : 1.0f;

    // Age, then move and colour field by field; the spent are dropped in birth
    // order, which the renderer keeps.
    // What the last step left due is overwritten below when this step works it out too.
    ApplyDue(!m.colorOverLifetime.enabled, !m.sizeOverLifetime.enabled);
    colourDue_.pending = sizeDue_.pending = false;
    particles_.Age(dt);
    // Closing the gaps costs a pass over every field: done once spent ones gather.
    if (particles_.count() == 0 || particles_.stored() < 4 * (particles_.stored() - particles_.count()))
        particles_.DropSpent();
    const std::size_t stored = particles_.stored();
    particles_.Move(g * dt, speedMod * dt);
    if (m.colorOverLifetime.enabled) colourDue_ = {true, stored, m.colorOverLifetime.endColor, 1};
    if (m.sizeOverLifetime.enabled) sizeDue_ = {true, stored, {}, m.sizeOverLifetime.endScale};

    if (!playing_) return;
    float duration = std::max(m.main.duration, 0.0001f);
    float t0 = time_;
    float active = dt;                                     // emitting part of the step
    if (!m.main.loop) active = std::max(0.0f, std::min(dt, duration - t0));

    if (m.emission.enabled && active > 0) {
        // Rate: spread the step's particles over it, each pre-aged to its birth moment.
        emitCarry_ += std::max(m.emission.rateOverTime, 0.0f) * active;
        int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        // Most steps of most systems emit nothing: the cone's sine and cosine only when one does.
        const ConeShape cone = n > 0 || !m.emission.bursts.empty() ? Cone(m) : ConeShape{0, 1};
        for (int k = 0; k < n; ++k)
            Spawn(m, cone, emitter, active * (1 - (k + 0.5f) / static_cast<float>(n)));

        // Bursts whose time falls within [t0, t0 + active), over as many cycles as the step covers.
        for (const ParticleBurst& b : m.emission.bursts) {
            if (b.time < 0 || b.time >= duration) continue;
            float first = b.time >= t0 ? b.time : b.time + duration * std::ceil((t0 - b.time) / duration);
            if (!m.main.loop && first >= duration) continue;
            for (float at = first; at < t0 + active; at += duration) {
                for (int k = 0; k < b.count; ++k) Spawn(m, cone, emitter, t0 + active - at);
                if (!m.main.loop) break;
            }
        }
    }

    AdvanceClock(duration, m.main.loop, dt);
}

}  // namespace engine
