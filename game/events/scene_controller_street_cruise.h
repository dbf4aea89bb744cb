#pragma once
// SceneControllerStreetCruise: the set-up of the street-cruise scene. When the
// scene starts it applies the stored volume and quality, builds the player's
// selected car, puts the street-cruise camera on it, gives its front tyres the
// cruise's extra side grip, wires the display without the score rows, hands
// the car's judge to the cruise controller and places the car at the spot of
// the scene the player comes back from. A failure is logged and leaves the
// scene as it got; its pause menu still leads out.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class CameraStreetCruise;
class CarDetails;
class CarCustomisation;
class GameStatusStreetCruise;
class InputGatherer;

class SceneControllerStreetCruise final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    static constexpr float kFrontSideGrip = 2;   // side-grip force coefficient of both front tyres
    enum class Spot { MyWorkshop, MyWarehouse, CarYard };
    // The spot for the stored "StreetCruiseTriggeredScene".
    static Spot SpotFor(std::string_view triggeredScene);

    Ref<engine::GameObject> CarCollection;
    std::vector<Ref<CarDetails>> CarList;       // filled at start, inactive templates included
    Ref<engine::GameObject> CarUI;
    Ref<InputGatherer> InputMobile;
    std::string SceneCubeMap;                   // texture key of the reflection map
    Ref<CarCustomisation> CarCustom;
    Ref<CameraStreetCruise> CameraController;
    Ref<GameStatusStreetCruise> RaceController;
    std::string LevelName;
    std::string LevelType = "Burnout";
    float BaseScore = 0;                        // not read: a cruise has no score to beat
    Ref<engine::Transform> LocationMyWorkshop, LocationMyWarehouse, LocationCarYard;

    void Start() override;

    // The car the set-up spawned; null before it or when none was.
    engine::GameObject* spawnedCar() const { return car_.Get(); }

private:
    void SetUp();
    engine::Transform* SpotTransform(Spot spot) const;

    Ref<engine::GameObject> car_;
};
