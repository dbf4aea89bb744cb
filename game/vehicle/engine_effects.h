#pragma once
// Small components on the engine and exhaust models that the assembler fits:
// the intake flap, and the flame placeholders whose particle systems join the
// driving model's backfire lists.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class ParticleSystem;
}  // namespace engine

// The intake flap; the driving model sets Angle from the throttle.
class FlapRotateSimple final : public engine::Behaviour {
public:
    int Angle = 0;                     // degrees of opening

    void Update() override;
};

// A flame point on an engine part: makes its flame from the template when created.
class EngineParticlePlaceholder final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> particlesTemplate;
    bool disableInbuilt = false;       // the car's own exhaust flames stay off
    engine::Ref<engine::ParticleSystem> createdParticles;

    void Awake() override;
};

// A flame point on an exhaust body part.
class Exhaust final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> particlesTemplate;
    engine::Ref<engine::GameObject> particlesTemplateDiesel;
    int type = 0;
    engine::Ref<engine::ParticleSystem> createdParticles;

    void Awake() override;
    void CreateParticles();
};

class VehicleController;

// Rocks the engine model with the engine speed.
class EngineShake final : public engine::Behaviour {
public:
    float speed = 50;
    float amount = 0.5f;               // degrees each way
    float amount2 = 0.5f;
    engine::Ref<VehicleController> CarController;

    void Start() override;
    void Update() override;
};
