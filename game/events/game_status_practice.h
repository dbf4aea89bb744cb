#pragma once
// GameStatusPractice: the mode controller of a free-roam arena. After a
// 2-second intro the car drives; its engine is kept cool and, unless the
// player opts in, its tyres fresh. Pickups wait at spots of their groups and
// come back at a random spot of the same group when collected. A score zone
// shows its score and timer while the car is inside. The finish pays cash
// and XP for the pickups once, saves and starts the cloud saves; leaving goes
// through the room when one is joined, else loads the scene.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class Dropdown;
class GameObject;
class Random;
class Slider;
class Text;
class Transform;
}  // namespace engine

class CameraFollow;
class FreeRoamRoom;
class PlayerStatus;
class VehicleController;

class GameStatusPractice final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    struct FinishTexts {
        std::string points, reward, time;
    };
    // The finish panel's texts for `picked` pickups at `reward` each after `timer` seconds.
    static FinishTexts FinishTextsFor(int picked, int reward, float timer);
    // The spot a collected pickup comes back at in a group of `entries` (the
    // group followed by its spots): 1 to entries - 2, or 1 for a single spot;
    // -1 for a group without spots.
    static int RespawnIndex(int entries, engine::Random& random);

    Ref<engine::Text> TimerText;
    Ref<engine::GameObject> PausePanel, SettingsPanel, FinishPanel, TrackIntroPanel;
    Ref<engine::GameObject> RaceUI;
    Ref<engine::GameObject> PhotoModePanel;
    Ref<engine::GameObject> LoadScenePanel;
    Ref<engine::GameObject> ScoreTextDisplay;
    Ref<engine::Text> scoreTextDisplayText;
    Ref<engine::GameObject> ScoreLabelDisplay;
    Ref<engine::GameObject> TimerDisplay;
    Ref<engine::GameObject> ScoreTicker, TemperatureDisplay;
    Ref<engine::GameObject> TyreDisplay;
    Ref<engine::Text> txtTotalPoints, txtReward, txtTime;
    Ref<engine::Text> txtTrackName;
    std::vector<Ref<engine::Transform>> PickupsContainer;
    std::vector<std::vector<Ref<engine::Transform>>> AllPickups;  // per group: the group, then its active spots
    Ref<engine::GameObject> PickupTemplate;
    int tmpCameraID = 0;
    int DoRewardComplete = 0;       // 1 once the finish has been paid
    Ref<engine::Slider> sldVolume, sldMusicVolume;
    Ref<engine::Dropdown> ddlQuality;
    Ref<engine::Button> BtnQualityLow, BtnQualityMed, BtnQualityHigh;
    float GameTimer = 0;            // seconds of scaled time since creation
    int PickedUpItems = 0;
    int PickupReward = 0;           // cash, and XP, per pickup
    std::string LevelName;
    int EnableTyreHealth = 0;       // 1: tyres wear
    Ref<CameraFollow> CameraControl;
    Ref<VehicleController> CarController;
    Ref<PlayerStatus> CarHealth;
    int ReadyToGo = 0;
    int FinishTriggeredFlag = 0;    // 1 once the intro has ended
    std::string onExitScene;        // where the finish leaves to; written by a door
    Ref<engine::Behaviour> mpController;  // the scene's room, when it has one
    bool inAdHocEvent = false;      // the car is inside a score zone

    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    void ManualStart();
    void PickedUpItem(engine::Transform* group);
    void FinishTriggered();
    void StartMultiplayerScore();
    void FinishMultiplayerScore();

    void Pause();
    void UnPause();
    void ShowSettings();
    void HideSettings();
    void SetQuality(int level);
    void SetVolume(float value);
    void SetMusicVolume(float value);
    void ShowPhotoMode();
    void HidePhotoMode();
    void SetPhotoMode(std::string type);
    void TakeScreenshot();
    void RestoreTyres();
    void ChangeTyreFunction(engine::Button* button);
    // The handler form: the button by its object path.
    void ChangeTyreFunctionAt(std::string buttonPath);
    void ShowCarOptions();
    void ResetToStartPosition();
    void RestartLevel();
    void RestartFinishLevel();
    void FinishLevel();
    void QuitLevel();
    void ResetGameTimer();

    FreeRoamRoom* room() const;

private:
    void HideAllPanels();
    void PrepareFinish();
    void DoAds(bool force);
    void PlacePickup(std::size_t group, int spot);
    bool PayOnce();
};
