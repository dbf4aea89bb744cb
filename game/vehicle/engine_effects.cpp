/*
 * Moves and lights small details of a car's engine models: on each update the flap's pitch and the
 * engine's rocking are written to local rotations, while flame points instantiate their particle
 * template on waking. Both flame components go through one helper and keep the resulting particle
 * system in createdParticles. EngineShake looks up its vehicle controller in Start and reads the
 * engine speed from it in Update.
 */
#include "game/vehicle/engine_effects.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/render/particle_system.h"
#include "game/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>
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

namespace {

// Only an empty placeholder gets a flame: a copied car already carries its own.
engine::ParticleSystem* MakeFlame(engine::Transform& at, engine::GameObject* flameTemplate) {
    // Once a flame is parented here, a repeated CreateParticles gets null and makes no second one.
    if (at.childCount() > 0 || !flameTemplate) return nullptr;
    engine::GameObject* flame = engine::Instantiate(flameTemplate, &at);
    return flame ? flame->GetComponentInChildren<engine::ParticleSystem>(true) : nullptr;
}

}  // namespace

// An Angle of 30 becomes 330 degrees, the same pose as -30, so a larger Angle turns the flap
// further in the negative direction about x.
void FlapRotateSimple::Update() { transform().SetLocalEulerAngles({360.0f - static_cast<float>(Angle), 0, 0}); }

void EngineParticlePlaceholder::Awake() {
    // A null result leaves createdParticles alone, so a reference the object already holds
    // survives.
    if (auto* made = MakeFlame(transform(), particlesTemplate.Get())) createdParticles = made;
}

void Exhaust::Awake() { CreateParticles(); }

void Exhaust::CreateParticles() {
    if (auto* made = MakeFlame(transform(), particlesTemplate.Get())) createdParticles = made;
}

void EngineShake::Start() { CarController = GetComponentInParent<VehicleController>(true); }

void EngineShake::Update() {
    // With a controller, both limits are overwritten on each update; without one, the authored
    // values stay in force.
    if (VehicleController* car = CarController.Get()) {
        const float rpm = car->engineRPM;
        // Above 1200 the limit is 2 degrees; exactly 0 gives 0 and holds the model still; the
        // rest, 1200 included, gives 0.5.
        const float a = rpm > 1200 ? 2.0f : rpm == 0 ? 0.0f : 0.5f;
        amount = a;
        amount2 = a;
    }
    // The scaled cosine swings about 28.6 degrees each way, far past a limit of 0.5 or 2, so the
    // clamp below holds the angle at a limit for most of each swing.
    float angle = std::cos(engine::Time::time() * speed) * 180.0f / std::numbers::pi_v<float> * 0.5f;
    angle = std::min(std::max(angle, -amount), amount2);  // authored bounds may cross
    const float yaw = transform().localRotation().y;
    transform().SetLocalEulerAngles({-90, yaw, angle});
}
