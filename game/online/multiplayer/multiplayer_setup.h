#pragma once
// MultiplayerSetup: the online lobby of the main menu. It connects under the
// player's name, offers the free-roam tracks, quick-joins, hosts with a
// four-digit code, joins by code or from the room list, and once in a room
// network-loads the track's scene when the player owns the track. With no room
// server named in online.json it plays on one started in-process on loopback.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/subsystem.h"
#include "services/rooms/network.h"
#include "services/rooms/room_server.h"

namespace engine {
class Button;
class InputField;
class Slider;
class Text;
class Toggle;
}  // namespace engine

class SceneControllerSimpleMainMenu;

// Track key → scene, and the owned item it needs ("" for none).
struct MultiplayerTrack {
    const char* key;
    const char* scene;
    const char* item;
};
const MultiplayerTrack* FindMultiplayerTrack(const std::string& key);

// The in-process room server of local play; it outlives scene loads with the Engine.
class LocalRoomServer final : public engine::Subsystem {
public:
    ~LocalRoomServer() override;
    // The loopback port, starting the server on first use; nullopt when it cannot listen.
    std::optional<int> EnsureRunning();

private:
    std::unique_ptr<services::rooms::RoomServer> server_;
};

class MultiplayerSetup final : public engine::Behaviour, public services::rooms::NetworkCallbacks {
public:
    static constexpr const char* kNoName = "Default_Player_Name_9948437";

    engine::Ref<engine::GameObject> LoginPanel, DefaultPanel, HostPanel, JoinPanel, LoadingPanel, LevelPanel, RoomPanel;
    std::string playerName;
    engine::Ref<engine::Text> playerLimitText;
    engine::Ref<engine::Text> ConnectionStatus;
    engine::Ref<engine::InputField> playerNameInput;
    engine::Ref<engine::Text> playerNameStatus;
    engine::Ref<engine::Slider> sliderPlayerLimit;
    engine::Ref<engine::Toggle> tglPrivate;
    std::string enteredRoomCode;
    engine::Ref<engine::Text> textRoomCode;
    engine::Ref<engine::Button> joinAsClientButton;
    engine::Ref<SceneControllerSimpleMainMenu> sceneControllerSimpleMainMenu;
    std::string SceneToLoad;
    std::string roomtrackname = "burnoutcity";
    std::map<std::string, engine::Ref<engine::GameObject>> roomListEntries;
    std::map<std::string, services::rooms::RoomInfo> cachedRoomList;
    engine::Ref<engine::GameObject> RoomListContent;
    engine::Ref<engine::GameObject> RoomListEntryTemplate;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Control handlers.
    void DoConnect();
    void DoBack();
    void SetUserNameAndConnect();
    void SetMultiplayerMap(std::string Map);
    void QuickJoin();
    void HostJoin();
    void UpdatePlayerLimit(float value);
    void ClientJoin();
    void DoKeypad(std::string val);
    void LeaveMultiplayer();
    void ShowRooms();
    void ShowHost();
    void ShowJoin();
    void ShowLogin();
    // A room list row's join.
    void JoinListedRoom(const std::string& name);

    // Network callbacks.
    void OnJoinRoomFailed(std::int32_t code, const std::string& message) override;
    void OnJoinedLobby() override;
    void OnLeftLobby() override;
    void OnDisconnected(const std::string& cause) override;
    void OnRoomListUpdate(const std::vector<services::rooms::RoomInfo>& rooms) override;
    void OnJoinedRoom() override;
    void OnJoinRandomFailed(std::int32_t code, const std::string& message) override;
    void OnConnectedToMaster() override;
    void OnCreateRoomFailed(std::int32_t code, const std::string& message) override;
    void OnRoomSceneLoadFailed(const std::string& scene, const std::string& error) override;

    // The name of the room last asked for: a rejoin goes back to this one.
    const std::string& requestedRoom() const { return requestedRoom_; }

private:
    void Create();
    void HideAllPanels();
    void ShowOnly(const engine::Ref<engine::GameObject>& panel);
    void ShowLoadingScreen(bool show);
    void SetMenuBack();
    bool Locked() const;
    // Points the network at the configured room server, or the local one.
    bool ConfigureServer();
    void ShowError(const std::string& title, const std::string& message);
    void SetStatus(const std::string& line, bool good);
    void RebuildRows();

    engine::Routine ConnectAfterLogin();

    std::string requestedRoom_;
    bool registered_ = false;
    bool waitingForLogin_ = false;
};
