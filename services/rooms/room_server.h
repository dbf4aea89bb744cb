#pragma once
// The room server: rooms of players on ENet (UDP). Players connect with the
// app's version (rooms of different versions never meet) and a session token
// that the server turns into their user ID; in a room they get an actor
// number, share player and room properties, create networked objects (kept in
// the room's cache and replayed to later joiners), call methods by name on
// them and stream samples of the objects they own. The scene's own views are
// held by the room (its master client) until their holder hands them to a
// player, and come back to the room when that player goes. The server stamps
// every sender: what a client says about who it is counts for nothing.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <atomic>

#include "services/rooms/account_link.h"
#include "services/rooms/room_protocol.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace services::rooms {

struct RoomServerConfig {
    std::string address = "127.0.0.1";
    int port = 0;             // 0: a free port, see port()
    int maxClients = 1024;
    // With an account service named, each player's session is checked there,
    // the account it stands for is the player's user ID, and the rooms go into
    // the directory the service keeps for every room server that names it.
    std::string accountService;     // "http://host:port"; empty: `authenticate` decides
    std::string accountServiceKey;  // the service's room-server key
    std::string serverName;         // this server in the directory; empty: its address
    std::string publicAddress;      // "host:port" where players reach it; empty: address and port
    int directoryEveryMs = 1000;    // how often the rooms are published and the others' read
    // Without an account service: a session token to the user ID it stands for;
    // empty refuses the player. The default, for local play on loopback, takes
    // the player at its word: the ID is a digest of the token, the same for the
    // same token and never the token itself.
    std::function<std::string(std::string_view token)> authenticate;
};

class RoomServer {
public:
    using Clock = std::chrono::steady_clock;

    explicit RoomServer(RoomServerConfig config);  // throws std::runtime_error when it cannot listen
    ~RoomServer();

    int port() const { return port_; }

    void Start();  // serves on a thread of its own
    void Stop();
    // One round on the calling thread (tests drive the server this way): waits up
    // to `timeoutMs` for the first packet, handles every packet that came, then the time-outs.
    void Poll(int timeoutMs);

    // Time-outs are measured on this clock; tests move it.
    void AdvanceClock(std::chrono::milliseconds by) { offset_ += by; }

    std::size_t roomCount() const;
    std::uint64_t packetsRefused() const { return refused_; }

private:
    struct Member;
    struct Room;
    struct Client;

    Clock::time_point Now() const { return Clock::now() + offset_; }
    void Handle(Client& client, const Message& message);
    void Welcome(Client& client, const std::string& userId);
    void SyncDirectory();
    void UpdateElsewhere(std::vector<ListedRoomInfo> rooms);
    const ListedRoomInfo* FindElsewhere(const std::string& version, const std::string& name) const;
    bool SendElsewhere(Client& client, const ListedRoomInfo& room);
    void OnDisconnect(Client& client);
    void Expire();

    void Send(Client& client, const Message& message, bool reliable = true);
    void SendToRoom(Room& room, const Message& message, const Client* except = nullptr, bool reliable = true);
    void JoinAsMember(Client& client, Room& room, Member* existing);
    void Leave(Client& client, bool becomeInactive);
    void RemoveMember(Room& room, std::int32_t actor);
    void HandBackSceneViews(Room& room, std::int32_t actor);
    void ElectMaster(Room& room);
    void PublishRoom(Room& room, bool removed = false);
    RoomInfo InfoOf(const Room& room, bool removed) const;
    Room* FindRoom(const std::string& version, const std::string& name);
    Member* MemberOf(Client& client);

    RoomServerConfig config_;
    ENetHost* host_ = nullptr;
    int port_ = 0;
    std::map<ENetPeer*, std::unique_ptr<Client>> clients_;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<Room>> rooms_;  // (version, name)
    std::unique_ptr<AccountLink> link_;
    std::map<std::pair<std::string, std::string>, ListedRoomInfo> elsewhere_;  // other servers' rooms, (version, name)
    Clock::time_point lastListing_;
    std::uint64_t nextSerial_ = 1;
    std::chrono::milliseconds offset_{0};
    std::uint64_t refused_ = 0;
    std::uint64_t generated_ = 0;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

}  // namespace services::rooms
