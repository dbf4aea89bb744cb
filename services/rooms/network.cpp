/*
 * Turns game calls into messages to a room server, and the server's messages into state changes
 * and callbacks. A request checks the state and sends; its answer comes through connection_, waits
 * in held_, and is fed in order by BeginFrame to OnEvent and OnMessage, which update state_ and
 * room_ before calling the targets through Each. pending_ remembers which kind of join is under
 * way, because a failure does not say. While a room's scene loads the queue is stopped, and the
 * messages behind it wait.
 */
#include "services/rooms/network.h"

#include <algorithm>

#include "engine/core/async_operation.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"

namespace services::rooms {

namespace {

// An empty value in a change removes the key. With {a:1, b:2} and a change of a to empty and c to
// 3, the target ends as {b:2, c:3}.
void Merge(Properties& target, const Properties& change) {
    for (const auto& [k, v] : change) {
        if (std::holds_alternative<std::monostate>(v))
            target.erase(k);
        else
            target[k] = v;
    }
}

}  // namespace

Network& Network::Current() { return engine::Engine::Current().GetOrAddSubsystem<Network>(); }

template <class F>
void Network::Each(F&& call) {
    // A callback may add or remove targets; each target still present is called once.
    std::vector<NetworkCallbacks*> targets = targets_;
    // The copy keeps the loop valid while targets_ changes. The lookup compares pointers only, so
    // a target removed and destroyed by an earlier callback is skipped without being touched. One
    // added during the loop is first called at the next event.
    for (NetworkCallbacks* t : targets)
        if (std::find(targets_.begin(), targets_.end(), t) != targets_.end()) call(*t);
}

bool Network::Require(bool condition, const char* operation, const char* why) {
    if (!condition) engine::Log::Warning(std::string("Network: ") + operation + " refused: " + why);
    return condition;
}

// Null and repeated targets are ignored, so a target hears an event once. Only the pointer is
// kept: a target must be removed before it is destroyed.
void Network::AddCallbackTarget(NetworkCallbacks* target) {
    if (target && std::find(targets_.begin(), targets_.end(), target) == targets_.end()) targets_.push_back(target);
}

void Network::RemoveCallbackTarget(NetworkCallbacks* target) { std::erase(targets_, target); }

const NetworkPlayer* Network::localPlayer() const {
    // The result points into room_, which leaving, disconnecting or joining again resets, so fetch
    // it anew rather than keep it.
    if (!inRoom()) return nullptr;
    auto it = room_.players.find(localActor_);
    return it == room_.players.end() ? nullptr : &it->second;
}

bool Network::isMasterClient() const { return inRoom() && room_.masterClientId == localActor_; }

// While stopped, BeginFrame halts at the first received message and leaves it and what is behind
// it in held_, in order.
void Network::SetMessageQueueRunning(bool running) { queueRunning_ = running; }

bool Network::ConnectUsingSettings() {
    if (!Require(state_ == ClientState::Disconnected, "connect", "already connected or connecting")) return false;
    if (!Require(ValidNickname(nickName), "connect", "a nickname is 3 to 25 letters, digits or underscores")) return false;
    state_ = ClientState::Connecting;
    connection_.Connect(settings.host, settings.port,
                                          Hello{gameVersion, settings.token.empty() ? nickName : settings.token, nickName});
    return true;
}

void Network::Disconnect() {
    // state_ is unchanged on return: until a later BeginFrame handles the event,
    // ConnectUsingSettings is still refused.
    connection_.Disconnect();
    // The connection's own disconnected event reports it, next frame.
    for (ConnectionEvent& e : connection_.TakeEvents()) held_.push_back(std::move(e));
}

bool Network::JoinLobby() {
    if (!Require(state_ == ClientState::ConnectedToMaster, "join lobby", "not connected to the server")) return false;
    return SendObjectMessage(rooms::JoinLobby{});
}

bool Network::LeaveLobby() {
    if (!Require(state_ == ClientState::JoinedLobby, "leave lobby", "not in the lobby")) return false;
    SendObjectMessage(rooms::LeaveLobby{});
    state_ = ClientState::ConnectedToMaster;
    Each([](NetworkCallbacks& t) { t.OnLeftLobby(); });
    return true;
}

bool Network::JoinRandomRoom(const Properties& expected, std::int32_t expectedMaxPlayers) {
    if (!Require(isConnected() && !inRoom() && pending_ == Pending::None, "join random room", "not ready to join"))
        return false;
    // Blocks further joins and creates until JoinedRoom, JoinFailed or a disconnect clears it, and
    // tells OnMessage which failure callback to use. pendingRejoin_ is kept for a RoomElsewhere
    // answer, after which the join is repeated on another server.
    pending_ = Pending::Random;
    pendingRejoin_ = false;
    return SendObjectMessage(JoinRandom{expected, expectedMaxPlayers});
}

bool Network::CreateRoom(const std::string& name, const RoomOptions& options) {
    if (!Require(isConnected() && !inRoom() && pending_ == Pending::None, "create room", "not ready to join")) return false;
    pending_ = Pending::Create;
    return SendObjectMessage(rooms::CreateRoom{name, options});
}

bool Network::JoinRoom(const std::string& name) {
    if (!Require(isConnected() && !inRoom() && pending_ == Pending::None, "join room", "not ready to join")) return false;
    pending_ = Pending::Join;
    pendingRejoin_ = false;
    return SendObjectMessage(rooms::JoinRoom{name, false});
}

bool Network::RejoinRoom(const std::string& name) {
    if (!Require(isConnected() && !inRoom() && pending_ == Pending::None, "rejoin room", "not ready to join")) return false;
    pending_ = Pending::Join;
    pendingRejoin_ = true;
    return SendObjectMessage(rooms::JoinRoom{name, true});
}

bool Network::LeaveRoom(bool becomeInactive) {
    if (!Require(inRoom(), "leave room", "not in a room")) return false;
    // From here to the next JoinedRoom, scene loads for the room are not started; the player
    // counts as in the room until LeftRoom arrives.
    leaveRequested_ = true;
    return SendObjectMessage(rooms::LeaveRoom{becomeInactive});
}

bool Network::ReconnectAndRejoin() {
    if (!Require(state_ == ClientState::Disconnected, "reconnect", "still connected")) return false;
    if (!Require(!lastRoom_.empty(), "reconnect", "no room was joined to rejoin")) return false;
    if (!ConnectUsingSettings()) return false;
    // Set after the connect is accepted, so a refused one leaves no flag behind; the Welcome
    // handler then sends the rejoin.
    rejoinOnWelcome_ = true;
    return true;
}

bool Network::LoadLevel(const std::string& scene) {
    if (!Require(isMasterClient(), "load level", "only the master client loads a level for the room")) return false;
    return SendObjectMessage(LoadScene{scene});
}

bool Network::SetLocalPlayerProperties(const Properties& changes) {
    if (!inRoom()) return false;
    // room_ is not touched here; the change shows locally once PlayerPropertiesChanged arrives and
    // is merged. SetRoomProperties works the same way.
    return SendObjectMessage(SetPlayerProperties{localActor_, changes});
}

bool Network::SetRoomProperties(const Properties& changes) {
    if (!inRoom()) return false;
    return SendObjectMessage(rooms::SetRoomProperties{changes});
}

bool Network::SendObjectMessage(const Message& message, bool reliable) {
    // True means handed to the connection, not that the server has it.
    if (!connection_.connected()) return false;
    connection_.Send(message, reliable);
    return true;
}

void Network::BeginFrame() {
    for (ConnectionEvent& e : connection_.TakeEvents()) held_.push_back(std::move(e));
    while (!held_.empty()) {
        // Tested again for each event, as handling one may stop the queue. A connect or disconnect
        // at the front still passes while it is stopped.
        if (!queueRunning_ && held_.front().kind == ConnectionEvent::Kind::Received) break;
        // Moved out before handling, because OnMessage may push to the front of held_ or clear it
        // while still reading this event.
        ConnectionEvent event = std::move(held_.front());
        held_.pop_front();
        OnEvent(event);
    }
}

void Network::OnEvent(const ConnectionEvent& event) {
    switch (event.kind) {
        case ConnectionEvent::Kind::Connected: break;  // the welcome says more
        case ConnectionEvent::Kind::Disconnected: {
            // The state is reset before the callbacks, so a target may reconnect from
            // OnDisconnected without its new flags being wiped afterwards. wasUp keeps a second
            // disconnect event from being reported again.
            const bool wasUp = state_ != ClientState::Disconnected;
            state_ = ClientState::Disconnected;
            room_ = {};
            localActor_ = 0;
            pending_ = Pending::None;
            rejoinOnWelcome_ = false;
            joinOnWelcome_.reset();
            // A refused player hears why, not just that the line went down.
            const std::string cause = refusal_.empty() ? event.reason : refusal_;
            refusal_.clear();
            if (wasUp) Each([&](NetworkCallbacks& t) { t.OnDisconnected(cause); });
            break;
        }
        case ConnectionEvent::Kind::Received: OnMessage(event.message); break;
    }
}

void Network::OnMessage(const Message& message) {
    std::visit([&](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, Welcome>) {
            state_ = ClientState::ConnectedToMaster;
            // A join sent on to another server goes out first, and targets get no
            // OnConnectedToMaster for the change of server. pending_ is still set from the first
            // request, so the outcome reaches the matching callback.
            if (joinOnWelcome_) {
                SendObjectMessage(*joinOnWelcome_);
                joinOnWelcome_.reset();
                return;
            }
            if (rejoinOnWelcome_) {
                rejoinOnWelcome_ = false;
                // Set before the callbacks, so a target that tries to join a room from
                // OnConnectedToMaster is refused while the rejoin is under way.
                pending_ = Pending::Join;
                SendObjectMessage(rooms::JoinRoom{lastRoom_, true});
            }
            Each([](NetworkCallbacks& t) { t.OnConnectedToMaster(); });
        } else if constexpr (std::is_same_v<T, Refused>) {
            engine::Log::Warning("Network: the server refused the connection: " + m.message);
            refusal_ = "refused: " + m.message;
        } else if constexpr (std::is_same_v<T, JoinedLobby>) {
            state_ = ClientState::JoinedLobby;
            Each([](NetworkCallbacks& t) { t.OnJoinedLobby(); });
        } else if constexpr (std::is_same_v<T, RoomList>) {
            Each([&](NetworkCallbacks& t) { t.OnRoomListUpdate(m.rooms); });
        } else if constexpr (std::is_same_v<T, JoinFailed>) {
            // Cleared before the callback so that it can try again at once, such as creating a
            // room when no random one was found; the saved value picks the callback.
            Pending was = pending_;
            pending_ = Pending::None;
            if (was == Pending::Random)
                Each([&](NetworkCallbacks& t) { t.OnJoinRandomFailed(m.code, m.message); });
            else if (was == Pending::Create)
                Each([&](NetworkCallbacks& t) { t.OnCreateRoomFailed(m.code, m.message); });
            else
                Each([&](NetworkCallbacks& t) { t.OnJoinRoomFailed(m.code, m.message); });
        } else if constexpr (std::is_same_v<T, JoinedRoom>) {
            const bool created = pending_ == Pending::Create;
            pending_ = Pending::None;
            state_ = ClientState::Joined;
            room_ = {};
            room_.name = m.name;
            lastRoom_ = m.name;
            room_.options = m.options;
            room_.masterClientId = m.masterClient;
            room_.scene = m.scene;
            localActor_ = m.actorNumber;
            // Reset before the callbacks, since a target may call LeaveRoom from OnJoinedRoom, and
            // the scene load below must then not start.
            leaveRequested_ = false;
            for (const PlayerInfo& p : m.players)
                room_.players[p.actorNumber] = {p.actorNumber, p.userId, p.nickname, p.actorNumber == m.actorNumber, p.inactive,
                                                p.properties};
            if (created) Each([](NetworkCallbacks& t) { t.OnCreatedRoom(); });
            Each([](NetworkCallbacks& t) { t.OnJoinedRoom(); });
            // A late joiner loads the room's scene, then meets its objects there:
            // they go first in the queue, which waits for the load.
            for (auto o = m.objects.rbegin(); o != m.objects.rend(); ++o)
                held_.push_front({ConnectionEvent::Kind::Received, ObjectCreated{*o}, {}});
            // Pushing the objects in reverse keeps their order: C, B, A pushed to the front leaves
            // A first. The direct OnMessage call stops the queue before BeginFrame reaches them.
            if (automaticallySyncScene && !m.scene.empty() && !leaveRequested_) OnMessage(SceneLoad{m.scene});
        } else if constexpr (std::is_same_v<T, LeftRoom>) {
            state_ = ClientState::ConnectedToMaster;
            room_ = {};
            localActor_ = 0;
            lastRoom_.clear();  // left on purpose: nothing to rejoin
            Each([](NetworkCallbacks& t) { t.OnLeftRoom(); });
        } else if constexpr (std::is_same_v<T, PlayerEntered>) {
            const PlayerInfo& p = m.player;
            NetworkPlayer& player = room_.players[p.actorNumber];
            // Replaces any entry under the same number, so a player kept as inactive becomes
            // active again with the new properties.
            player = {p.actorNumber, p.userId, p.nickname, false, false, p.properties};
            Each([&](NetworkCallbacks& t) { t.OnPlayerEnteredRoom(player); });
        } else if constexpr (std::is_same_v<T, PlayerLeft>) {
            auto it = room_.players.find(m.actorNumber);
            if (it == room_.players.end()) return;
            // A copy, because the entry may be erased before the targets are called. An inactive
            // player's entry stays in the room, marked.
            NetworkPlayer left = it->second;
            left.isInactive = m.inactive;
            if (m.inactive)
                it->second.isInactive = true;
            else
                room_.players.erase(it);
            Each([&](NetworkCallbacks& t) { t.OnPlayerLeftRoom(left); });
        } else if constexpr (std::is_same_v<T, MasterChanged>) {
            room_.masterClientId = m.actorNumber;
            auto it = room_.players.find(m.actorNumber);
            if (it != room_.players.end()) Each([&](NetworkCallbacks& t) { t.OnMasterClientSwitched(it->second); });
        } else if constexpr (std::is_same_v<T, PlayerPropertiesChanged>) {
            auto it = room_.players.find(m.actorNumber);
            if (it == room_.players.end()) return;
            Merge(it->second.customProperties, m.properties);
            Each([&](NetworkCallbacks& t) { t.OnPlayerPropertiesUpdate(it->second, m.properties); });
        } else if constexpr (std::is_same_v<T, RoomPropertiesChanged>) {
            Merge(room_.options.properties, m.properties);
            Each([&](NetworkCallbacks& t) { t.OnRoomPropertiesUpdate(m.properties); });
        } else if constexpr (std::is_same_v<T, SceneLoad>) {
            room_.scene = m.scene;
            if (!automaticallySyncScene || leaveRequested_) return;
            // Stopped before the load begins and started again in its completion, so messages
            // meant for the new scene do not reach the old one.
            SetMessageQueueRunning(false);
            engine::AsyncOperation load = engine::SceneManager::LoadSceneAsync(m.scene);
            load.OnCompleted([this, scene = m.scene](const engine::AsyncOperation& op) {
                // Comes before the failure check: a failed load must restart the queue too, or
                // received messages would stay held.
                SetMessageQueueRunning(true);
                if (!op.failed()) return;
                engine::Log::Error("Network: the room's scene did not load: " + op.error());
                const std::string error = op.error();
                Each([&](NetworkCallbacks& t) { t.OnRoomSceneLoadFailed(scene, error); });
            });
        } else if constexpr (std::is_same_v<T, RoomElsewhere>) {
            if (pending_ == Pending::None || inRoom() || !ValidNickname(nickName)) return;
            // What the old connection still holds is of a server this player leaves.
            connection_.Disconnect();
            // Drops the disconnect event too: if handled, it would clear pending_ and
            // joinOnWelcome_ and report OnDisconnected for what is only a change of server.
            connection_.TakeEvents();
            held_.clear();
            // Overwritten for good, so a later ReconnectAndRejoin goes straight to this server.
            settings.host = m.host;
            settings.port = m.port;
            joinOnWelcome_ = rooms::JoinRoom{m.name, pendingRejoin_};
            state_ = ClientState::Connecting;
            connection_.Connect(settings.host, settings.port,
                                Hello{gameVersion, settings.token.empty() ? nickName : settings.token, nickName});
        } else if constexpr (std::is_same_v<T, OperationFailed>) {
            engine::Log::Warning("Network: the server refused an operation: " + m.message);
        } else if constexpr (std::is_same_v<T, ObjectCreated> || std::is_same_v<T, ObjectDestroyed> ||
                             std::is_same_v<T, OwnerChanged> || std::is_same_v<T, MethodCalled> ||
                             std::is_same_v<T, StreamReceived>) {
            // These kinds leave room_ alone and are passed on whole, for the target to tell apart;
            // a message of a kind not named in this chain is ignored.
            Each([&](NetworkCallbacks& t) { t.OnObjectMessage(message); });
        }
    }, message);
}

}  // namespace services::rooms
