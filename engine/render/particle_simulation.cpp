#include "engine/render/particle_simulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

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
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) particles_.clear();
}

void ParticleSimulation::Pause() {
    if (playing_ || !particles_.empty()) paused_ = true;
}

void ParticleSimulation::Clear() { particles_.clear(); }

void ParticleSimulation::Emit(const ParticleModules& m, int count, const Mat4& emitterToWorld) {
    for (int i = 0; i < count; ++i) Spawn(m, emitterToWorld, 0);
}

void ParticleSimulation::Spawn(const ParticleModules& m, const Mat4& emitterToWorld, float age) {
    if (static_cast<int>(particles_.size()) >= m.main.maxParticles) return;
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
                float spread = std::sin(m.shape.angle * std::numbers::pi_v<float> / 180.0f);
                pos = {std::cos(theta) * r * m.shape.radius, std::sin(theta) * r * m.shape.radius, 0};
                // Particles leave the rim at the full angle and the centre straight ahead.
                dir = Vec3{std::cos(theta) * r * spread, std::sin(theta) * r * spread,
                           std::cos(m.shape.angle * std::numbers::pi_v<float> / 180.0f)}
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
        pos = emitterToWorld.MultiplyPoint3x4(pos);
        dir = emitterToWorld.MultiplyVector(dir).normalized();
    }
    p.velocity = dir * speed;
    float speedMod = m.velocityOverLifetime.enabled ? m.velocityOverLifetime.speedModifier : 1.0f;
    p.position = pos + p.velocity * (speedMod * age);
    particles_.push_back(p);
}

void ParticleSimulation::Step(const ParticleModules& m, float dt, const Mat4& emitterToWorld, Vec3 gravity) {
    if (paused_ || !(dt > 0)) return;
    dt *= std::max(m.main.simulationSpeed, 0.0f);
    if (dt <= 0) return;

    Vec3 g = gravity * m.main.gravityModifier;
    if (m.main.simulationSpace == ParticleSimulationSpace::Local) g = emitterToWorld.inverse().MultiplyVector(g);
    float speedMod = m.velocityOverLifetime.enabled ? m.velocityOverLifetime.speedModifier : 1.0f;

    // Age, move and drop the dead, keeping birth order for the renderer. The settings
    // are read once into locals: the particle stores could otherwise alias them, and
    // the loop would reload every flag per particle.
    const Vec3 dv = g * dt;
    const float move = speedMod * dt;
    const bool colourOverLife = m.colorOverLifetime.enabled;
    const Color endColor = m.colorOverLifetime.endColor;
    const bool sizeOverLife = m.sizeOverLifetime.enabled;
    const float endScale = m.sizeOverLifetime.endScale;
    Particle* const live = particles_.data();
    const std::size_t count = particles_.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Particle p = live[i];
        p.remainingLifetime -= dt;
        if (p.remainingLifetime <= 0) continue;
        p.velocity += dv;
        p.position += p.velocity * move;
        if (colourOverLife || sizeOverLife) {
            const float t = 1 - p.remainingLifetime / p.startLifetime;
            if (colourOverLife) p.color = p.startColor * Color::Lerp(Color::white, endColor, t);
            if (sizeOverLife) p.size = p.startSize * (1 + (endScale - 1) * std::sqrt(std::clamp(t, 0.0f, 1.0f)));
        }
        live[kept++] = p;
    }
    particles_.resize(kept);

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
        for (int k = 0; k < n; ++k) Spawn(m, emitterToWorld, active * (1 - (k + 0.5f) / static_cast<float>(n)));

        // Bursts whose time falls within [t0, t0 + active), over as many cycles as the step covers.
        for (const ParticleBurst& b : m.emission.bursts) {
            if (b.time < 0 || b.time >= duration) continue;
            float first = b.time >= t0 ? b.time : b.time + duration * std::ceil((t0 - b.time) / duration);
            if (!m.main.loop && first >= duration) continue;
            for (float at = first; at < t0 + active; at += duration) {
                for (int k = 0; k < b.count; ++k) Spawn(m, emitterToWorld, t0 + active - at);
                if (!m.main.loop) break;
            }
        }
    }

    time_ = t0 + dt;
    if (m.main.loop) {
        time_ = std::fmod(time_, duration);
    } else if (time_ >= duration) {
        time_ = duration;
        cycleDone_ = true;
    }
    if (cycleDone_ && particles_.empty()) playing_ = false;
}

}  // namespace engine
