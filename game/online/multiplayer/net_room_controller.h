#pragma once
// NetRoomController: the online room of a free-roam arena. Offline it is inert
// and says no room is joined. In a room it caps the room at 16 players, shows
// the room code, keeps the player list, runs the chat with its send lock and
// hide timer, mutes players, gives the score boards their texts, creates and
// destroys the player's networked car, and leaves through disconnect to the
// main menu, with one reconnect when the server timed the client out.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/core/object.h"
#include "game/events/free_roam_room.h"
#include "services/rooms/network.h"

namespace engine {
class Button;
class GameObject;
class InputField;
class Text;
class Transform;
}
class GameStatusPractice;
class NetObjects;
class NetView;
class PlayerDetailsPanel;
class ScoreScreen;

class NetRoomController final : public engine::Behaviour,
                                public services::rooms::NetworkCallbacks,
                                public FreeRoamRoom {
public:
    template <class T> using Ref = engine::Ref<T>;

    static constexpr int kMaxRoomPlayers = 16;
    static constexpr int kVehicleLayer = 8;          // the room's cars; they pass through each other
    static constexpr std::size_t kMaxChatText = 80;   // characters of one typed line
    static constexpr std::size_t kMaxChatLines = 12;  // lines the chat text keeps

    std::vector<Ref<engine::Transform>> spawnPoints;
    Ref<GameStatusPractice> gameStatusPractice;
    std::string sceneToLoadOnQuit;
    Ref<NetView> primaryNetView;
    bool updateplayerlist = true;
    std::vector<Ref<engine::Button>> chatButtons;  // the seven send buttons
    std::vector<Ref<ScoreScreen>> scoreScreens;     // every score board of the scene, found at start
    bool IsOnline = false;
    Ref<engine::GameObject> playerListButton;       // the template of one player-list row
    std::vector<std::string> IgnoredPlayers;
    std::vector<std::string> IgnoredPlayersFromCloudIDs;
    // The room's display objects.
    Ref<engine::Text> MPRoomText;
    Ref<engine::GameObject> MPPlayerListButton, MPPlayerListPanel;
    Ref<engine::Text> MPPlayerList;                 // also the parent of the rows
    Ref<engine::GameObject> MPChatButton, MPChatPanel;
    Ref<engine::Text> MPChatText;
    Ref<engine::GameObject> MPChatVisibility;       // shown while chat lines are hidden
    Ref<engine::InputField> MPChatInput;
    Ref<PlayerDetailsPanel> MPPlayerDetailsPanel;

    ~NetRoomController() override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The networked-object layer this room works through; the game's by default.
    void Bind(NetObjects& objects);
    NetObjects* objects() const { return objects_; }

    // FreeRoamRoom.
    bool CheckOnline() const override;
    engine::GameObject* CreateMultiplayerCar(const std::string& carName) override;
    void Disconnect(const std::string& scene) override;
    void RejoinScene(const std::string& scene) override;
    void DestroyPlayerCar() override;
    int FirstOwnedViewID() const override;

    std::string GetScoresDisplay(const std::string& ScoreZone) const;
    void UpdateChat(const std::string& user, const std::string& message);
    void SendChatMessage(int index);
    void ShowPlayerList();
    void ShowChatPanel();
    void ToggleChatVisibility();
    void TogglePlayerNames();
    void RefreshScoreScreens();
    void ShowPlayerDetails(const std::string& nickname, const std::string& playfabid, float playerhp);
    void ClosePlayerDetails();
    // The text a line of chat shows: capped, with markup made harmless.
    static std::string CleanChatText(const std::string& text);

    // Room callbacks.
    void OnLeftRoom() override;
    void OnCreatedRoom() override;
    void OnDisconnected(const std::string& cause) override;
    void OnJoinedRoom() override;
    void OnPlayerEnteredRoom(const services::rooms::NetworkPlayer& player) override;
    void OnPlayerLeftRoom(const services::rooms::NetworkPlayer& player) override;
    void OnPlayerPropertiesUpdate(const services::rooms::NetworkPlayer& player,
                                  const services::rooms::Properties& changed) override;

private:
    services::rooms::Network* network() const;
    void RebuildPlayerList();
    void DestroyOrphans();
    void LetCarsPassThrough();
    engine::Routine AfterMembershipChange();
    engine::Routine HideChatLater();
    engine::Routine UnlockChatButtons();

    NetObjects* objects_ = nullptr;
    engine::Coroutine chatHide_;
    bool reconnecting_ = false;
};
