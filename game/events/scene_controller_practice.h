#pragma once
// SceneControllerPractice: the set-up of a free-roam arena. When the scene
// starts it applies the stored settings, learns whether a room is joined,
// builds the player's selected car (offline from its template by name, in a
// room as the room's networked car), wires the display to it, puts it at the
// spot of the scene the player came back from and starts the free-roam
// controller. Afterwards it keeps a memo of the car's pose, puts the car back
// at its spot on request, and takes over the networked car after a rejoin.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "game/events/car_spawn_procedure.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class CameraFollow;
class CarCustomisation;
class CarDetails;
class FreeRoamRoom;
class GameStatusPractice;
class InputGatherer;

class SceneControllerPractice final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    enum class Spot { Default, CarYard, MyWarehouse, MyWorkshop };
    // The spot for the stored "StreetCruiseTriggeredScene".
    static Spot SpotFor(std::string_view triggeredScene);

    Ref<engine::GameObject> CarCollection;
    std::vector<Ref<CarDetails>> CarList;        // filled at start, inactive templates included
    Ref<engine::GameObject> CarUI;
    Ref<CameraFollow> CameraController;
    Ref<InputGatherer> InputMobile;
    std::string SceneCubeMap;
    Ref<GameStatusPractice> RaceController;
    Ref<CarCustomisation> CarCustom;
    Ref<engine::Transform> EngineHolder;
    std::vector<Ref<engine::Transform>> PickupsContainer;
    Ref<engine::GameObject> PickupTemplate;
    std::string LevelName;
    std::string LevelType = "Burnout";
    Ref<engine::Transform> LocationMyWorkshop, LocationMyWarehouse, LocationCarYard, LocationDefault;
    engine::Vec3 PositionToLoad;
    engine::Quat RotationToLoad;
    Ref<engine::GameObject> LoadedCar;
    bool SinglePlayer = false;
    int viewID = 0;
    engine::Vec3 multiplayerPosition;
    engine::Quat multiplayerRotation;

    void Start() override;
    void Update() override;                      // the pose memo

    void PositionCarForStart();
    // Back to the spawn spot, the trailer left behind.
    void ResetToStartingPosition();
    // The player's networked car hands itself over after a rejoin; it is in LoadedCar.
    void StartAgain();
    // The scenery's toon materials: outlined above quality level 0.
    void QualityAdjustments();

    // The room the set-up found; null when the scene has none.
    FreeRoamRoom* room() const;

private:
    void SetUp();
    void PrepareCar(engine::GameObject& car, const car_spawn::CarToSpawn& owned);
    void HandOver(engine::GameObject& car);
    void SetUpCamera();
    engine::Transform* SpotTransform(Spot spot) const;

    Ref<engine::Behaviour> room_;
};
