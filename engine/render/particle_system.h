#pragma once
// ParticleSystem: emits, moves and retires particles each frame (after Update,
// before LateUpdate), by scaled time unless useUnscaledTime. The settings are
// plain fields so content, Instantiate and code set them alike. A value with a
// "MinFraction" beside it is picked at random per particle between that
// fraction of it and itself; 1 makes it a constant.

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_table.h"
#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/render/particle_simulation.h"

namespace engine {

class ParticleSystem final : public Behaviour {
public:
    // Main.
    float duration = 5;                                    // seconds of one cycle
    bool loop = true;
    bool playOnAwake = true;                               // plays whenever the object becomes active
    float startLifetime = 5;                               // seconds
    float startLifetimeMinFraction = 1;
    float startSpeed = 5;                                  // metres per second
    float startSpeedMinFraction = 1;
    float startSize = 1;                                   // metres
    float startSizeMinFraction = 1;
    Color startColor = Color::white;
    float gravityModifier = 0;
    int maxParticles = 1000;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    float simulationSpeed = 1;
    bool useUnscaledTime = false;
    int randomSeed = 0;                                    // 0: a seed from the order systems are made in;
                                                           // else applied at each play from a stop
    // Emission.
    bool emissionEnabled = true;
    float rateOverTime = 10;                               // particles per second
    std::vector<float> burstTimes;                         // seconds into the cycle
    std::vector<int> burstCounts;                          // particles of each burst
    // Shape.
    bool shapeEnabled = true;
    ParticleShapeType shapeType = ParticleShapeType::Cone;
    float shapeAngle = 25;                                 // degrees
    float shapeRadius = 1;                                 // metres
    // Velocity over lifetime.
    bool velocityOverLifetimeEnabled = false;
    float speedModifier = 1;
    // Colour over lifetime: white at birth to this at death, multiplied in.
    bool colorOverLifetimeEnabled = false;
    Color colorOverLifetimeEnd{1, 1, 1, 0};
    bool sizeOverLifetimeEnabled = false;
    float sizeOverLifetimeEnd = 1;              // times the start size at the end of a life
    // Drawing.
    std::string material;                                  // material key

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // With children the systems below in the hierarchy follow, as the engine does by default.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    void Emit(int count);
    // Advances by dt seconds now, as a frame would.
    void Simulate(float dt);

    bool isPlaying() const { return sim_.isPlaying(); }
    bool isEmitting() const { return sim_.isEmitting(); }
    bool isPaused() const { return sim_.isPaused(); }
    bool isStopped() const { return sim_.isStopped(); }
    int particleCount() const { return sim_.particleCount(); }
    float time() const { return sim_.time(); }
    // In the simulation space (world, or this object's local space). Valid until the next step.
    ParticleView particles() const { return sim_.particles(); }
    std::shared_ptr<Material> GetMaterial() const;

    // The frame step the render system runs, given the frame's scaled and unscaled times.
    void StepFrame(float deltaTime, float unscaledDeltaTime) {
        if (!sim_.isStopped()) Simulate(useUnscaledTime ? unscaledDeltaTime : deltaTime);   // else nothing to do
    }

private:
    const ParticleModules& Modules();
    std::vector<ParticleSystem*> WithChildren(bool withChildren);

    ParticleModules modules_;
    ParticleSimulation sim_;
    mutable AssetHold<Material> held_;
};

}  // namespace engine
