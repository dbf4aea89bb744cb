#pragma once
// CarSpawner: places a parked display car from a template when its scene
// starts, built with the template's defaults and switched off.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

class CarSpawner final : public engine::Behaviour {
public:
    std::string resourceName;          // car template, under content/resources
    bool staticCar = false;            // pins the car in place along X and Z

    void Start() override;

    engine::GameObject* spawnedCar() const { return car_.Get(); }

private:
    engine::Ref<engine::GameObject> car_;
};
