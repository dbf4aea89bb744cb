/*
 * Animates engine and exhaust details and creates the flames at their placeholders. Flames are
 * made in Awake, while the parts that follow the engine look up a VehicleController among their
 * parents in Start and read its engineRPM each frame. Without a controller they go on with their
 * authored values. The flame light is run by Update together with the Flicker coroutine, which
 * share StopFlickering and flickering: Update sets the first and starts the coroutine, and the
 * coroutine ends itself and clears the second.
 */
#include "game/car/effects/engine_effects.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/random/random.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/car/driving/vehicle_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

ENGINE_REGISTER_COMPONENT(FlapRotateSimple) { type.Field<&FlapRotateSimple::Angle>("Angle"); }

ENGINE_REGISTER_COMPONENT(EngineParticlePlaceholder) {
    type.Field<&EngineParticlePlaceholder::particlesTemplate>("particlesTemplate")
        .Field<&EngineParticlePlaceholder::disableInbuilt>("disableInbuilt")
        .Field<&EngineParticlePlaceholder::createdParticles>("createdParticles");
}

ENGINE_REGISTER_COMPONENT(Exhaust) {
    type.Field<&Exhaust::particlesTemplate>("particlesTemplate")
        .Field<&Exhaust::particlesTemplateDiesel>("particlesTemplateDiesel")
        .Field<&Exhaust::type>("type")
        .Field<&Exhaust::createdParticles>("createdParticles")
        .Method<&Exhaust::CreateParticles>("CreateParticles");
}

ENGINE_REGISTER_COMPONENT(EngineShake) {
    type.Field<&EngineShake::speed>("speed")
        .Field<&EngineShake::amount>("amount")
        .Field<&EngineShake::amount2>("amount2")
        .Field<&EngineShake::CarController>("CarController");
}

ENGINE_REGISTER_COMPONENT(FlameStream) {
    type.Field<&FlameStream::MaxReduction>("MaxReduction")
        .Field<&FlameStream::MaxIncrease>("MaxIncrease")
        .Field<&FlameStream::RateDamping>("RateDamping")
        .Field<&FlameStream::Strength>("Strength")
        .Field<&FlameStream::StopFlickering>("StopFlickering")
        .Method<&FlameStream::Reset>("Reset");
}

ENGINE_REGISTER_COMPONENT(TextureUVAnimatedBlowerBelt) {
    type.Field<&TextureUVAnimatedBlowerBelt::RPM>("RPM")
        .Field<&TextureUVAnimatedBlowerBelt::CarController>("CarController");
}

ENGINE_REGISTER_COMPONENT(TextureUVAnimatedBlowerBolts) {
    type.Field<&TextureUVAnimatedBlowerBolts::trn>("trn")
        .Field<&TextureUVAnimatedBlowerBolts::RPM>("RPM")
        .Field<&TextureUVAnimatedBlowerBolts::CarController>("CarController")
        .Field<&TextureUVAnimatedBlowerBolts::axis>("axis");
}

namespace {

// Only an empty placeholder gets a flame: a copied car already carries its own.
engine::ParticleSystem* MakeFlame(engine::Transform& at, engine::GameObject* flameTemplate) {
    if (at.childCount() > 0 || !flameTemplate) return nullptr;
    engine::GameObject* flame = engine::Instantiate(flameTemplate, &at);
    // The result is also null when the new flame holds no particle system, although the object has
    // been created by then.
    return flame ? flame->GetComponentInChildren<engine::ParticleSystem>(true) : nullptr;
}

}  // namespace

void FlapRotateSimple::Update() {
    engine::Transform& t = transform();
    const engine::Quat now = t.localRotation();
    // Comparing the rotation as well as the angle means that a flap moved by something else is set
    // again, even if Angle is unchanged.
    if (set_ && Angle == setAngle_ && std::memcmp(&now, &setRotation_, sizeof now) == 0) return;
    // Subtracting from 360 turns the flap the negative way about x: an Angle of 30 gives 330, the
    // same as -30.
    t.SetLocalEulerAngles({360.0f - static_cast<float>(Angle), 0, 0});
    set_ = true;
    setAngle_ = Angle;
    // The rotation is read back from the transform, so the next byte comparison is made against
    // the value the transform really holds.
    setRotation_ = t.localRotation();
}

void EngineParticlePlaceholder::Awake() {
    // A null result must not be assigned: a copied part keeps its existing flame, and
    // createdParticles should go on naming it.
    if (auto* made = MakeFlame(transform(), particlesTemplate.Get())) createdParticles = made;
}

void Exhaust::Awake() { CreateParticles(); }

// Can be called again without stacking flames, because the first flame is a child and MakeFlame
// refuses a placeholder that has children.
void Exhaust::CreateParticles() {
    if (auto* made = MakeFlame(transform(), particlesTemplate.Get())) createdParticles = made;
}

void EngineShake::Start() { CarController = GetComponentInParent<VehicleController>(true); }

void EngineShake::Update() {
    if (VehicleController* car = CarController.Get()) {
        const float rpm = car->engineRPM;
        // A standing engine does not rock at all, one turning at up to 1200 rpm rocks by half a
        // degree, and a faster one by two degrees.
        const float a = rpm > 1200 ? 2.0f : rpm == 0 ? 0.0f : 0.5f;
        amount = a;
        amount2 = a;
    }
    // The raw swing is about 28.6 degrees each way, far more than the limits set above. The clamp
    // therefore holds the angle at one limit or the other for nearly the whole cycle, which gives
    // a shake rather than a smooth sway.
    float angle = std::cos(engine::Time::time() * speed) * 180.0f / std::numbers::pi_v<float> * 0.5f;
    angle = std::min(std::max(angle, -amount), amount2);  // authored bounds may cross
    const float yaw = transform().localRotation().y;
    transform().SetLocalEulerAngles({-90, yaw, angle});
}

void FlameStream::Reset() {
    MaxReduction = 0.2f;
    MaxIncrease = 0.2f;
    RateDamping = 0.1f;
    Strength = 300;
    StopFlickering = true;
}

void FlameStream::Start() {
    flameLight = GetComponentInChildren<engine::Light>(true);
    flameParticles = GetComponentInChildren<engine::ParticleSystem>(true);
    engine::Light* light = flameLight.Get();
    if (!light) {
        unlit_ = true;
        engine::Log::Error("FlameStream on \"" + gameObject().name +
                           "\": the flame flicker needs a Light on the same object");
        return;
    }
    light->SetEnabled(false);
    // Must be read before Flicker changes the light, since every flicker target is taken around
    // this value; a later reading would let the brightness drift.
    baseIntensity = light->intensity;
    StartCoroutine(Flicker());
}

void FlameStream::Update() {
    if (unlit_) return;
    engine::Light* light = flameLight.Get();
    if (!light) return;
    // A flame without particles never emits, so its light stays dark.
    const engine::ParticleSystem* flame = flameParticles.Get();
    const bool emitting = flame && flame->rateOverTime > 0;
    StopFlickering = !emitting;
    light->SetEnabled(emitting);
    // The flickering test keeps two sequences from driving one light. If emission stops and
    // resumes within one wait, the old sequence is still alive and simply carries on.
    if (!StopFlickering && !flickering) StartCoroutine(Flicker());
}

// Runs until it finds StopFlickering set or the light gone. It looks once per step, so it can
// outlive the end of emission by up to one RateDamping wait.
engine::Routine FlameStream::Flicker() {
    flickering = true;
    for (;;) {
        engine::Light* light = flameLight.Get();
        if (StopFlickering || !light) {
            // Has to be cleared before leaving, or Update would never start another sequence.
            flickering = false;
            co_return;
        }
        const float target = engine::Random::Current().Range(baseIntensity - MaxReduction, baseIntensity + MaxIncrease);
        // With a Strength of 300 and a frame of 0.02 s the product is 6, clamped to 1, so the
        // light jumps straight to its target. It blends only in frames shorter than 1/300 s.
        const float t = std::clamp(Strength * engine::Time::deltaTime(), 0.0f, 1.0f);
        light->intensity += (target - light->intensity) * t;
        co_await engine::WaitForSeconds(RateDamping);
    }
}

void TextureUVAnimatedBlowerBelt::Start() {
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) mat = renderer->GetMaterial();
    CarController = GetComponentInParent<VehicleController>(true);
}

void TextureUVAnimatedBlowerBelt::Update() {
    if (VehicleController* car = CarController.Get()) RPM = car->engineRPM;
    if (!mat) return;
    const engine::Vec2 offset = mat->mainTextureOffset();
    // At 1000 rpm the texture moves by 0.05 of its width in a frame.
    mat->SetMainTextureOffset({offset.x + RPM * 0.00005f, 0});
}

void TextureUVAnimatedBlowerBolts::Start() {
    trn = &transform();
    CarController = GetComponentInParent<VehicleController>(true);
}

void TextureUVAnimatedBlowerBolts::Update() {
    if (VehicleController* car = CarController.Get()) RPM = car->engineRPM;
    engine::Transform* t = trn.Get();
    if (!t) return;
    engine::Vec3 around;
    if (axis == "X") around = {1, 0, 0};
    else if (axis == "Y") around = {0, 1, 0};
    else if (axis == "Z") around = {0, 0, 1};
    else return;
    // At 600 rpm this is a turn of 5 degrees a frame about the bolt's own axis. Any other axis
    // text has already returned above.
    t->Rotate(around, RPM / 120, engine::Space::Self);
}
