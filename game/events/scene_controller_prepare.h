#pragma once
// SceneControllerPrepare: the set-up of a judged burnout event scene. When the
// scene starts it applies the stored settings, hands the event's authored
// values to the burnout controller, spawns and assembles the selected car (or
// the fixed car of a fixed-car level), wires the event display to the car's
// driving model and judge, merges the engine's cartoon-shaded meshes and
// starts the burnout controller. A failure stops the set-up where it happened
// and shows the "Error" dialog; nothing done before it is undone.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class Transform;
class Mesh;
}  // namespace engine

class CameraFollow;
class CarDetails;
class CarCustomisation;
class GameStatus;
class InputGatherer;

class SceneControllerPrepare final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    // The fixed car of a fixed-car level, or null for any other level name.
    struct FixedCar {
        const char* levelName;
        const char* carName;
        const char* carID;
        const char* carLabel;
    };
    static const FixedCar* FixedCarOf(const std::string& levelName);
    static constexpr int kMergeVertexLimit = 40000;

    Ref<engine::GameObject> CarCollection;
    std::vector<Ref<CarDetails>> CarList;       // filled at start, inactive templates included
    Ref<engine::GameObject> CarUI;
    Ref<CameraFollow> CameraController;
    Ref<InputGatherer> InputMobile;
    std::string SceneCubeMap;                   // texture key of the reflection map
    Ref<GameStatus> RaceController;
    Ref<CarCustomisation> CarCustom;
    Ref<engine::Transform> EngineHolder;
    std::string LevelName;
    std::string LevelType = "Burnout";
    std::string LeaderboardID, LeaderboardIDAndroid;
    int BaseScore = 0;
    int Prize1 = 0, Prize2 = 0, Prize3 = 0, Prize4 = 0;
    int PrizeXP1 = 0, PrizeXP2 = 0, PrizeXP3 = 0, PrizeXP4 = 0;
    int HourOfDay = 1;

    void Start() override;

    void CombineTrees();
    void QualityAdjustments();

    // The car the set-up spawned; null before it or when none was.
    engine::GameObject* spawnedCar() const { return car_.Get(); }

private:
    void SetUp();
    void SpawnCar();
    void CreateCombinedMesh(const std::vector<std::pair<std::shared_ptr<engine::Mesh>, engine::Transform*>>& batch,
                            engine::GameObject& holder, std::vector<Ref<engine::GameObject>>& holders);

    Ref<engine::GameObject> car_;
};
