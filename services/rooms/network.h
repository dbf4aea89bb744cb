#pragma once
// Network: the game's view of the room service, one per Engine. It connects,
// lists rooms, joins, creates, rejoins and leaves them, keeps the current
// room's players and properties, and loads scenes for every player of a room.
// Results arrive as callbacks on the registered targets, between frames on the
// main thread, in the order the server sent them. While a networked scene load
// runs, the room's messages wait until the new scene is there.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/subsystem.h"
#include "services/rooms/room_client.h"
#include "services/rooms/room_protocol.h"

namespace services::rooms {

struct NetworkPlayer {
    std::int32_t actorNumber = 0;
    std::string userId, nickName;
    bool isLocal = false;
    bool isInactive = false;
    Properties customProperties;
};

struct NetworkRoom {
    std::string name;
    RoomOptions options;          // its properties are the room's current ones
    std::int32_t masterClientId = 0;
    std::map<std::int32_t, NetworkPlayer> players;  // by actor number, in order
    std::string scene;
};

enum class ClientState { Disconnected, Connecting, ConnectedToMaster, JoinedLobby, Joining, Joined };

// Every callback has an empty default: a target overrides what it answers.
class NetworkCallbacks {
public:
    virtual ~NetworkCallbacks() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected(const std::string& cause) { (void)cause; }
    virtual void OnJoinedLobby() {}
    virtual void OnLeftLobby() {}
    virtual void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) { (void)rooms; }
    virtual void OnCreatedRoom() {}
    virtual void OnCreateRoomFailed(std::int32_t code, const std::string& message) { (void)code; (void)message; }
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(std::int32_t code, const std::string& message) { (void)code; (void)message; }
    virtual void OnJoinRandomFailed(std::int32_t code, const std::string& message) { (void)code; (void)message; }
    virtual void OnLeftRoom() {}
    virtual void OnPlayerEnteredRoom(const NetworkPlayer& player) { (void)player; }
    virtual void OnPlayerLeftRoom(const NetworkPlayer& player) { (void)player; }
    virtual void OnMasterClientSwitched(const NetworkPlayer& master) { (void)master; }
    virtual void OnPlayerPropertiesUpdate(const NetworkPlayer& player, const Properties& changed) { (void)player; (void)changed; }
    virtual void OnRoomPropertiesUpdate(const Properties& changed) { (void)changed; }
    // The room's scene could not be loaded here; the player is still in the room.
    virtual void OnRoomSceneLoadFailed(const std::string& scene, const std::string& error) { (void)scene; (void)error; }
    // Messages for networked objects (creation, calls, streams, ownership) go to
    // the object layer on top; every other callback above is this layer's.
    virtual void OnObjectMessage(const Message& message) { (void)message; }
};

struct NetworkSettings {
    std::string host = "127.0.0.1";
    int port = 5055;
    std::string token;  // the account session; the server turns it into the user ID
};
// A join of a room that another server of the directory runs moves the
// connection to that server (settings.host and port follow it) and joins
// there, without a disconnect or a new connect reported to the targets.

class Network final : public engine::Subsystem {
public:
    static Network& Current();

    NetworkSettings settings;
    std::string gameVersion;
    std::string nickName;
    int sendRate = 30;            // packets per second the object layer may send
    int serializationRate = 10;   // observed-stream samples per second
    bool automaticallySyncScene = true;

    // False when the call cannot be made in the current state (the reason is logged).
    bool ConnectUsingSettings();
    void Disconnect();
    bool JoinLobby();
    bool LeaveLobby();
    bool JoinRandomRoom(const Properties& expected, std::int32_t expectedMaxPlayers);
    bool CreateRoom(const std::string& name, const RoomOptions& options);  // "" lets the server name it
    bool JoinRoom(const std::string& name);
    bool RejoinRoom(const std::string& name);
    bool LeaveRoom(bool becomeInactive = true);
    // After a lost connection: connects again and rejoins the room last joined.
    // False when connected, or when no room was joined on this connection.
    bool ReconnectAndRejoin();
    // Master client only: every player of the room loads the scene.
    bool LoadLevel(const std::string& scene);
    bool SetLocalPlayerProperties(const Properties& changes);
    bool SetRoomProperties(const Properties& changes);
    // For the object layer: a message about networked objects.
    bool SendObjectMessage(const Message& message, bool reliable = true);

    ClientState state() const { return state_; }
    bool isConnected() const { return state_ != ClientState::Disconnected && state_ != ClientState::Connecting; }
    bool inLobby() const { return state_ == ClientState::JoinedLobby; }
    bool inRoom() const { return state_ == ClientState::Joined; }
    const NetworkRoom* currentRoom() const { return inRoom() ? &room_ : nullptr; }
    const NetworkPlayer* localPlayer() const;
    bool isMasterClient() const;
    // While false, the room's messages wait (a scene is loading).
    bool isMessageQueueRunning() const { return queueRunning_; }
    void SetMessageQueueRunning(bool running);

    void AddCallbackTarget(NetworkCallbacks* target);
    void RemoveCallbackTarget(NetworkCallbacks* target);

    void BeginFrame() override;

private:
    void OnEvent(const ConnectionEvent& event);
    void OnMessage(const Message& message);
    template <class F> void Each(F&& call);
    bool Require(bool condition, const char* operation, const char* why);

    RoomConnection connection_;
    std::deque<ConnectionEvent> held_;
    bool queueRunning_ = true;
    ClientState state_ = ClientState::Disconnected;
    NetworkRoom room_;
    std::int32_t localActor_ = 0;
    bool leaveRequested_ = false;  // a callback left the room it just joined: its scene is not loaded
    enum class Pending { None, Create, Join, Random } pending_ = Pending::None;
    std::string lastRoom_;       // the room last joined, for a rejoin after a lost connection
    bool rejoinOnWelcome_ = false;
    // A join sent on to the server that runs the room: asked for there once its welcome comes.
    std::optional<rooms::JoinRoom> joinOnWelcome_;
    bool pendingRejoin_ = false;
    std::string refusal_;  // why the server turned this connection away
    std::vector<NetworkCallbacks*> targets_;
};

}  // namespace services::rooms
