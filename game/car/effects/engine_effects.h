#pragma once
// Small components on the engine and exhaust models that the assembler fits:
// the intake flap, the flame placeholders whose particle systems join the
// driving model's backfire lists, the engine rocking, the flame light flicker
// and the supercharger belt and bolts.

#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/quat.h"

namespace engine {
class GameObject;
class Light;
class Material;
class ParticleSystem;
class Transform;
}  // namespace engine

// The intake flap; the driving model sets Angle from the throttle.
class FlapRotateSimple final : public engine::Behaviour {
public:
    int Angle = 0;                     // degrees of opening

    void Update() override;

private:
    // The opening last set and the rotation it gave: setting it again on an
    // unmoved flap changes nothing but outdates every matrix kept below it.
    bool set_ = false;
    int setAngle_ = 0;
    engine::Quat setRotation_;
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

// Flickers the light of an exhaust flame while its particles are emitted.
class FlameStream final : public engine::Behaviour {
public:
    float MaxReduction = 0.2f;
    float MaxIncrease = 0.2f;
    float RateDamping = 0.1f;          // seconds between intensity steps
    float Strength = 300;
    bool StopFlickering = true;
    engine::Ref<engine::Light> flameLight;
    engine::Ref<engine::ParticleSystem> flameParticles;
    float baseIntensity = 0;
    bool flickering = false;           // a flicker sequence runs

    void Start() override;
    void Update() override;
    // Back to the authoring values.
    void Reset();

private:
    engine::Routine Flicker();
    bool unlit_ = false;               // no light was found: the component stays idle
};

// Scrolls the supercharger belt texture with the engine speed.
class TextureUVAnimatedBlowerBelt final : public engine::Behaviour {
public:
    std::shared_ptr<engine::Material> mat;
    float RPM = 500;
    engine::Ref<VehicleController> CarController;

    void Start() override;
    void Update() override;
};

// Turns the supercharger pulley bolts with the engine speed.
class TextureUVAnimatedBlowerBolts final : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> trn;
    float RPM = 500;
    engine::Ref<VehicleController> CarController;
    std::string axis = "Y";            // "X", "Y" or "Z"

    void Start() override;
    void Update() override;
};
