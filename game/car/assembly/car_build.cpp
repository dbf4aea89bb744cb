/*
 * Turns an owned car from the profile into an assembled object in the scene. The selected ID leads
 * to a record, the record's name to a template, and the placed copy is prepared, labelled and
 * given its parts. A missing record, template or component ends in null, so callers must test the
 * result.
 */
#include "game/car/assembly/car_build.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/profile/my_game_data.h"

namespace car_build {

OwnedCar* FindSelectedCar(MyGameData& profile) {
    for (OwnedCar& car : profile.OwnedCars)
        if (car.CarID == profile.SelectedCarID) return &car;
    return nullptr;
}

engine::GameObject* BuildOwnedCar(MyGameData& profile, const OwnedCar& car,
                                  std::shared_ptr<engine::Texture> reflectionMap) {
    const std::string path = std::string(kCarFolder) + car.CarName.str();
    engine::GameObject* source = engine::Resources::Load(path);
    if (!source) return nullptr;
    engine::GameObject* placed = engine::Instantiate(source);
    if (!placed) return nullptr;
    placed->SetActive(true);
    auto* assembler = placed->GetComponent<CarCustomisation>();
    auto* details = placed->GetComponent<CarDetails>();
    if (!assembler || !details) {
        engine::Log::Error("\"" + path + "\" is not a car template: it needs CarDetails and CarCustomisation");
        engine::Object::Destroy(placed);
        return nullptr;
    }
    // Has to precede the parts and the cube map, which work on the materials and lists that it
    // sets up.
    assembler->StartManual();
    // Filled in before ApplyCustomisations, which reads CarID to find the car's stored tyre slap
    // level.
    details->CarID = car.CarID.str();
    details->CarLevelPoints = car.CarLevelPoints;
    details->CarLabel = car.CarLabel.str();
    profile.CurrentCarLevelPoints = car.CarLevelPoints;
    const std::vector<OwnedCarSelection> parts = car.PartsList;  // null entries of a loaded list left out
    assembler->ApplyCustomisations(parts);
    if (reflectionMap) assembler->ApplyCubeMap(std::move(reflectionMap));
    return placed;
}

engine::GameObject* BuildSelectedCar(MyGameData& profile, std::shared_ptr<engine::Texture> reflectionMap) {
    const OwnedCar* car = FindSelectedCar(profile);
    return car ? BuildOwnedCar(profile, *car, std::move(reflectionMap)) : nullptr;
}

}  // namespace car_build
