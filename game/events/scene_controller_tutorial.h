#pragma once
// SceneControllerTutorial: the set-up of the tutorial scene. When the scene
// starts it applies the stored volume and quality, builds the tutorial's own
// car (every player learns in the same car, owned or not), wires the display
// to it but for the rows the tutorial has no use for, and starts the
// tutorial controller. A failure is logged and leaves the scene as it got.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "game/events/car_spawn_procedure.h"

namespace engine {
class GameObject;
}

class CameraFollow;
class CarDetails;
class CarCustomisation;
class GameStatusTutorial;
class InputGatherer;

class SceneControllerTutorial final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    // The car the tutorial drives.
    static car_spawn::CarToSpawn TutorialCar();

    Ref<engine::GameObject> CarCollection;
    std::vector<Ref<CarDetails>> CarList;       // filled at start, inactive templates included
    Ref<engine::GameObject> CarUI;
    Ref<CameraFollow> CameraController;
    Ref<InputGatherer> InputMobile;
    std::string SceneCubeMap;                   // authored but not applied: the tutorial car has no reflections
    Ref<GameStatusTutorial> RaceController;
    Ref<CarCustomisation> CarCustom;
    std::string LevelName;
    std::string LevelType = "Burnout";

    void Start() override;

    // The car the set-up spawned; null before it or when none was.
    engine::GameObject* spawnedCar() const { return car_.Get(); }

private:
    void SetUp();

    Ref<engine::GameObject> car_;
};
