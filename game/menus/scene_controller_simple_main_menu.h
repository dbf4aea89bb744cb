#pragma once
// SceneControllerSimpleMainMenu: the main menu hub. It shows the selected car
// on a stand, gates the root buttons by what the player owns, walks a tree of
// panels (burnout tiers, series, event details, free roam, online, challenges)
// whose position is the string state BackMenuAction, steps back one panel per
// back action, and launches the chosen scene by the launch argument grammar.
// It also moves old completion preferences into completion records, once.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "game/profile/burnout_event.h"

namespace engine {
class AudioSource;
class Button;
class GameObject;
class Text;
}  // namespace engine

class CarDetails;
class Challenges;

class SceneControllerSimpleMainMenu final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;
    using GameObjectRef = engine::Ref<engine::GameObject>;

    Ref<engine::GameObject> CarCollection;
    std::vector<Ref<CarDetails>> CarList;  // filled at start, inactive templates included
    std::string SceneCubeMap;              // texture key of the reflection map
    GameObjectRef LoadingPanel;
    GameObjectRef LevelSelectPanel, ChallengeSelectPanel, BurnoutSelectPanel, FreeroamPanel;
    GameObjectRef ScreenSpaceUI;
    GameObjectRef VelorunPanel, TarmacusPanel, BurnoutUndergroundPanel, BurnoutShowcasePanel;
    GameObjectRef BurnoutEventPanel;
    GameObjectRef BurnoutEventDetailsPanel;
    GameObjectRef MultiplayerSetupPanel;
    Ref<engine::AudioSource> NavigateSound;
    Ref<engine::Button> btnWarehouse, btnWorkshop, btnWreckers, btnBurnout, btnChallenges, btnStreetCruise,
        btnMultiplayer;
    GameObjectRef NoCarPlaceHolder, TutorialArrow;
    GameObjectRef LoadedCar;
    Ref<engine::Text> ChallengeName, ChallengeDetails, ChallengePB;
    std::vector<Ref<Challenges>> ChallengeArray;
    Ref<engine::Button> StartChallenge;
    std::string BackMenuAction = "Quit";
    std::vector<BurnoutEvent> EventsArray;
    BurnoutEvent SelectedEvent;
    BurnoutEventDetails SelectedEventDetails;

    void Start() override;
    void Update() override;

    // Screen changes (button handlers).
    void ShowLevelSelect();
    void ShowFreeroamSelect();
    void ShowMultiplayerPanel();
    void ShowTarmacusPanel();
    void ShowVelorunPanel();
    void HideVelorunPanel();
    void ShowBurnoutAmatuerPanel();
    void ShowBurnoutShowcasePanel();
    void ShowTarmacusEvent(std::string EventName);
    void ShowTarmacusEventDetails(std::string EventName);
    void ShowBurnoutAmatuerEventDetails(std::string EventName);
    void ShowBurnoutShowcaseEventDetails(std::string EventName);
    void ShowVelorunEventDetails(std::string EventName);
    void ShowChallengeSelect();
    void HideChallengeSelect();
    void SetChallenge(int ChallengeID);
    void LoadChallenge(int ChallengeID);
    void LoadScene(std::string SceneName);
    void OpenLink(std::string url);
    void DoBackButton();
    void ShowLoadingScreen(bool val);

    // The challenge entry at `id`, or null when the list has none there.
    Challenges* ChallengeAt(int id) const;

private:
    void BuildSelectedCar();
    // Calls a handler of the online lobby on the multiplayer panel, when the panel carries one.
    void CallLobby(const char* method);
    void GateChallenges();
    void MigrateCompletions();
    void PlayNavigate();
    // Makes the series of that name the selection; false when none matches.
    bool SelectSeries(const std::string& EventName);
    void SetupEventDetails(const std::string& EventName, bool withQualifier);
};
