/*
 * Sets up a display car at this object's own position and rotation. Start instantiates the named
 * template, has its CarCustomisation assemble it, moves it into place, then turns off driving,
 * engine sound and shake. With no template or no instance it returns early and spawnedCar() stays
 * null.
 */
#include "game/car/assembly/car_spawner.h"

#include <vector>

#include "engine/audio/engine_sound_player.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/physics/rigidbody.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/effects/engine_effects.h"

ENGINE_REGISTER_COMPONENT(CarSpawner) {
    type.Resource<&CarSpawner::resourceName>("resourceName")
        .Field<&CarSpawner::staticCar>("staticCar");
}

void CarSpawner::Start() {
    engine::GameObject* source = engine::Resources::Load(resourceName);
    if (!source) return;
    engine::GameObject* car = engine::Instantiate(source);
    if (!car) return;
    car->SetActive(true);
    // Stored before assembly, so spawnedCar() returns the car even when it has no
    // CarCustomisation.
    car_ = car;
    if (auto* assembler = car->GetComponent<CarCustomisation>()) {
        assembler->StartManual();
        // An empty list names no parts, which leaves the choice to the template's defaults.
        assembler->ApplyCustomisations(std::vector<OwnedCarSelection>{});
    } else {
        engine::Log::Error("CarSpawner: \"" + resourceName + "\" has no CarCustomisation");
    }
    car->transform().SetPositionAndRotation(transform().position(), transform().rotation());
    if (auto* vc = car->GetComponent<VehicleController>()) vc->CarEnabled = false;
    if (auto* sound = car->GetComponentInChildren<engine::EngineSoundPlayer>(true)) sound->SetEnabled(false);
    if (auto* shake = car->GetComponentInChildren<EngineShake>(true)) shake->SetEnabled(false);
    // OR-ing keeps the constraints the template already has; Y is not added to them.
    if (staticCar)
        if (auto* body = car->GetComponent<engine::Rigidbody>())
            body->constraints |= engine::FreezePositionX | engine::FreezePositionZ;
}
