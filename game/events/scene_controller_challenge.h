#pragma once
// SceneControllerChallenge: the set-up of the timed challenge scene. It builds
// the player's selected car, wires the display but for the rows a challenge
// has no use for, activates the one course the main menu chose, hands the
// course's targets and scaled prizes to the challenge controller and starts
// it; each frame it passes the end of the active course's run on.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

class CameraFollow;
class CarDetails;
class CarCustomisation;
class ChallengeManager;
class ChallengeStatus;
class InputGatherer;

class SceneControllerChallenge final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    Ref<engine::GameObject> CarCollection;
    std::vector<Ref<CarDetails>> CarList;       // filled at start, inactive templates included
    Ref<engine::GameObject> CarUI;
    Ref<CameraFollow> CameraController;
    Ref<InputGatherer> InputMobile;
    std::string SceneCubeMap;
    Ref<ChallengeStatus> RaceController;
    Ref<CarCustomisation> CarCustom;
    std::vector<Ref<ChallengeManager>> ChallengeArray;   // indexed by challenge ID
    int currentChallengeID = 0;
    std::string LevelName;
    std::string LevelType = "Burnout";
    int BaseScore = 0;
    int Prize1 = 0, Prize2 = 0, Prize3 = 0, Prize4 = 0;
    int PrizeXP1 = 0, PrizeXP2 = 0, PrizeXP3 = 0, PrizeXP4 = 0;

    void Start() override;
    void Update() override;

    engine::GameObject* spawnedCar() const { return car_.Get(); }

private:
    void SetUp();

    Ref<engine::GameObject> car_;
};
