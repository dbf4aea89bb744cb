/*
 * Connects the ParticleSystem component to its ParticleSimulation, which holds the particles,
 * clock and play state. Settings live in plain fields; Modules() copies them into the simulation's
 * form before an emission or a full step, so an edit takes effect at the next one. Play, Stop,
 * Pause and Clear act on this system or on the systems found below it too, while Emit and Simulate
 * act on this one alone. Play and Emit also wake the system in the render system, whose frame step
 * reaches Simulate through StepFrame.
 */
#include "engine/render/particle_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/render/render_system.h"

namespace engine {

ENGINE_REGISTER_ENUM(ParticleSimulationSpace, {{"Local", ParticleSimulationSpace::Local}, {"World", ParticleSimulationSpace::World}});
ENGINE_REGISTER_ENUM(ParticleShapeType, {{"Cone", ParticleShapeType::Cone},
                                         {"Sphere", ParticleShapeType::Sphere},
                                         {"Point", ParticleShapeType::Point}});

// Settings only: the simulation, the gathered modules and the material hold are run-time state and
// stay unregistered. A new public setting needs a line here for reflection to see it.
ENGINE_REGISTER_COMPONENT(ParticleSystem) {
    type.Field<&ParticleSystem::duration>("duration")
        .Field<&ParticleSystem::loop>("loop")
        .Field<&ParticleSystem::playOnAwake>("playOnAwake")
        .Field<&ParticleSystem::startLifetime>("startLifetime")
        .Field<&ParticleSystem::startLifetimeMinFraction>("startLifetimeMinFraction")
        .Field<&ParticleSystem::startSpeed>("startSpeed")
        .Field<&ParticleSystem::startSpeedMinFraction>("startSpeedMinFraction")
        .Field<&ParticleSystem::startSize>("startSize")
        .Field<&ParticleSystem::startSizeMinFraction>("startSizeMinFraction")
        .Field<&ParticleSystem::startColor>("startColor")
        .Field<&ParticleSystem::gravityModifier>("gravityModifier")
        .Field<&ParticleSystem::maxParticles>("maxParticles")
        .Field<&ParticleSystem::simulationSpace>("simulationSpace")
        .Field<&ParticleSystem::simulationSpeed>("simulationSpeed")
        .Field<&ParticleSystem::useUnscaledTime>("useUnscaledTime")
        .Field<&ParticleSystem::randomSeed>("randomSeed")
        .Field<&ParticleSystem::emissionEnabled>("emissionEnabled")
        .Field<&ParticleSystem::rateOverTime>("rateOverTime")
        .Field<&ParticleSystem::burstTimes>("burstTimes")
        .Field<&ParticleSystem::burstCounts>("burstCounts")
        .Field<&ParticleSystem::shapeEnabled>("shapeEnabled")
        .Field<&ParticleSystem::shapeType>("shapeType")
        .Field<&ParticleSystem::shapeAngle>("shapeAngle")
        .Field<&ParticleSystem::shapeRadius>("shapeRadius")
        .Field<&ParticleSystem::velocityOverLifetimeEnabled>("velocityOverLifetimeEnabled")
        .Field<&ParticleSystem::speedModifier>("speedModifier")
        .Field<&ParticleSystem::colorOverLifetimeEnabled>("colorOverLifetimeEnabled")
        .Field<&ParticleSystem::colorOverLifetimeEnd>("colorOverLifetimeEnd")
        .Field<&ParticleSystem::sizeOverLifetimeEnabled>("sizeOverLifetimeEnabled")
        .Field<&ParticleSystem::sizeOverLifetimeEnd>("sizeOverLifetimeEnd")
        .Field<&ParticleSystem::material>("material");
}

namespace {

// The constant sits in the multiplier with max at 1, so min is directly the fraction. A value of 5
// with fraction 0.4 evaluates to 2 at t = 0, 3.5 at 0.5 and 5 at 1. The clamp keeps min from
// passing max or going negative.
MinMaxFloat Value(float value, float minFraction) {
    MinMaxFloat v(value);
    v.min = std::clamp(minFraction, 0.0f, 1.0f);
    return v;
}

}  // namespace

void ParticleSystem::Awake() {
    GetMaterial();                                         // holds a material made at run time
    // Replaces the whole simulation, so any play state or particles from before this point are
    // lost.
    sim_ = ParticleSimulation(randomSeed != 0 ? randomSeed : RenderSystem::Get().NextParticleSeed());
}

void ParticleSystem::OnEnable() {
    RenderSystem::Get().Join(*this);
    // Joins first because Play wakes this system in the render system. Only this one is played:
    // each child decides by its own playOnAwake.
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    sim_.Stop(ParticleStopBehavior::StopEmittingAndClear);
    RenderSystem::Get().Leave(*this);
}

// Refills the one modules_ member and returns a reference to it, so the result holds only until
// the next call.
const ParticleModules& ParticleSystem::Modules() {
    ParticleModules& m = modules_;
    m.main.duration = duration;
    m.main.loop = loop;
    m.main.playOnAwake = playOnAwake;
    m.main.startLifetime = Value(startLifetime, startLifetimeMinFraction);
    m.main.startSpeed = Value(startSpeed, startSpeedMinFraction);
    m.main.startSize = Value(startSize, startSizeMinFraction);
    m.main.startColor = startColor;
    m.main.gravityModifier = gravityModifier;
    m.main.maxParticles = std::max(maxParticles, 0);
    m.main.simulationSpace = simulationSpace;
    m.main.simulationSpeed = simulationSpeed;
    m.emission.enabled = emissionEnabled;
    m.emission.rateOverTime = rateOverTime;
    // Times and counts pair up by index and the longer list's tail is ignored: three times with
    // two counts give two bursts.
    std::size_t bursts = std::min(burstTimes.size(), burstCounts.size());
    m.emission.bursts.resize(bursts);                      // keeps its capacity: no allocation per frame
    for (std::size_t i = 0; i < bursts; ++i) m.emission.bursts[i] = {burstTimes[i], burstCounts[i]};
    // These braces fill the module structs by position, so their order must follow the member
    // order in the structs.
    m.shape = {shapeEnabled, shapeType, shapeAngle, shapeRadius};
    m.velocityOverLifetime = {velocityOverLifetimeEnabled, speedModifier};
    m.colorOverLifetime = {colorOverLifetimeEnabled, colorOverLifetimeEnd};
    m.sizeOverLifetime = {sizeOverLifetimeEnabled, sizeOverLifetimeEnd};
    return m;
}

// Callers act on nothing but the returned list, so it has to contain this system in both cases.
std::vector<ParticleSystem*> ParticleSystem::WithChildren(bool withChildren) {
    if (!withChildren) return {this};
    return gameObject().GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* p : WithChildren(withChildren)) {
        // A fixed seed replays the same smoke from every stop, also one set after creation.
        if (p->randomSeed != 0 && p->sim_.isStopped()) p->sim_.Reseed(p->randomSeed);
        // Reseeding has to come before this, as isStopped() is false once playing. A paused
        // system, or one with particles still alive, does not count as stopped and carries on its
        // random sequence.
        p->sim_.Play();
        RenderSystem::Get().Wake(*p);
    }
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    for (ParticleSystem* p : WithChildren(withChildren)) p->sim_.Stop(behavior);
}

void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* p : WithChildren(withChildren)) p->sim_.Pause();
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* p : WithChildren(withChildren)) p->sim_.Clear();
}

// Works without Play: live particles alone make isStopped() false, so StepFrame goes on stepping
// the system until they are gone.
void ParticleSystem::Emit(int count) {
    sim_.Emit(Modules(), count, EmitterPose(transform()));
    RenderSystem::Get().Wake(*this);
}

void ParticleSystem::Simulate(float dt) {
    // With nothing alive and nothing to emit, a step only moves the cycle's clock: the
    // emitter's pose is not needed (most systems wait so for code to emit into them).
    const bool mayEmit = emissionEnabled && (!(rateOverTime <= 0) || (!burstTimes.empty() && !burstCounts.empty()));
    // mayEmit wants both burst lists non-empty, matching the pairing in Modules(); times without
    // counts are no bursts. If the two tests drifted apart, the short path could skip bursts that
    // a full step would emit.
    if (sim_.particleCount() == 0 && !mayEmit) {
        sim_.StepClock(dt, duration, loop, simulationSpeed);
        return;
    }
    sim_.Step(Modules(), dt, EmitterPose(transform()));
}

std::shared_ptr<Material> ParticleSystem::GetMaterial() const {
    // The key is a plain field that can change at any time, so the hold is brought up to it before
    // each lookup.
    held_.Update(RenderSystem::Get().materials(), material);
    return RenderSystem::Get().materials().Find(material);
}

}  // namespace engine
