/*
 * Hosts multiplayer rooms over ENet. Poll drives everything: it turns each packet into a Message
 * for Handle, then expires members and rooms, trades listings with the account service when there
 * is a link, and flushes what was queued. A connection has to say Hello and be welcomed before its
 * other messages count, and Send, SendToRoom and PublishRoom carry the answers. A member points at
 * its client and a client at its room, so Leave has to undo both before a client is destroyed.
 * Rooms that other servers run are kept apart, and players are only redirected to them.
 */
#include "services/rooms/room_server.h"

#include <enet/enet.h>
#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <set>
#include <iostream>
#include <random>
#include <stdexcept>

namespace services::rooms {

namespace {

constexpr std::uint8_t kReliableChannel = 0;
// ENet orders packets per channel, so stream samples on a channel of their own aren't held up
// behind a reliable message that is being resent. The host is created with exactly these two
// channels.
constexpr std::uint8_t kStreamChannel = 1;
// A day is 86,400,000 ms, which fits an int32. Both time-to-live options of a new room are clamped
// to it.
constexpr std::int32_t kMaxTtlMs = 24 * 3600 * 1000;
// View IDs are actor * 1000 + n, so n has to stay within 1 to 999. Actor 3 gets 3001 to 3999, and
// a thousandth object would run into actor 4's range.
constexpr std::int32_t kObjectsPerActor = 999;

struct EnetLibrary {
    EnetLibrary() {
        if (enet_initialize() != 0) throw std::runtime_error("ENet could not be initialised");
    }
    ~EnetLibrary() { enet_deinitialize(); }
};

// The static is built on the first call, and built again on the next one if its constructor threw.
// It is complete before the RoomServer constructor that called it finishes, so even a server with
// static lifetime is destroyed before ENet is shut down.
void EnsureEnet() { static EnetLibrary library; }

// Local play takes a player at its word, but what it sends may be a session:
// the ID the room sees is a digest of it, stable and telling nothing.
std::string LocalUserId(std::string_view token) {
    // An empty result is the refusal: Welcome turns an empty user ID into Refused and a
    // disconnect.
    if (token.empty() || token.size() > 200) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(token.data(), token.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id = "local-";
    // Twelve bytes give 24 hex digits, so an ID is 30 characters with its prefix. A byte of 0xAF
    // adds "a" and then "f".
    for (unsigned int i = 0; i < 12 && i < length; ++i) {
        id += kHex[digest[i] >> 4];
        id += kHex[digest[i] & 15];
    }
    return id;
}

// Takes the bytes as unsigned so that those from 0x80 up, as in UTF-8 text, pass. As signed chars
// they would be negative and be refused along with the control characters.
bool PrintableName(std::string_view name) {
    if (name.empty() || name.size() > kMaxText) return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) { return c >= 0x20 && c != 0x7f; });
}

// A monostate value in the change means "remove this key". {a:1, b:2} changed by {a:none, c:3}
// becomes {b:2, c:3}, and removing an absent key does nothing.
void Apply(Properties& target, const Properties& change) {
    for (const auto& [k, v] : change) {
        if (std::holds_alternative<std::monostate>(v))
            target.erase(k);
        else
            target[k] = v;
    }
}

}  // namespace

// A player's place in a room. It outlives the connection: an inactive member keeps its actor
// number, properties and object counter until it rejoins or Expire removes it.
struct RoomServer::Member {
    std::int32_t actor = 0;
    std::string userId, nickname;
    Properties properties;
    bool inactive = false;
    // Means something only while inactive is set; Expire measures the player's time to live from
    // here.
    Clock::time_point inactiveSince;
    // Null while the member is inactive. The client is owned by clients_, so Leave clears this or
    // erases the member before Poll destroys the client.
    Client* client = nullptr;
    // Only goes up, even when objects are destroyed, so a view ID isn't used twice in a room and a
    // member can create at most 999 objects in its whole stay, rejoins included.
    std::int32_t nextObject = 1;
};

struct RoomServer::Room {
    std::string version, name;
    RoomOptions options;
    std::vector<Member> members;
    // Numbers aren't given out again after a player is gone, which also keeps the view IDs built
    // from them unique.
    std::int32_t nextActor = 1;
    // 0 when nobody active is in the room; otherwise the actor number of an active member.
    std::int32_t master = 0;
    std::map<std::int32_t, ObjectInfo> objects;
    std::map<std::int32_t, std::int32_t> sceneHolders;  // scene views handed to a player; the rest are the room's
    std::string scene;
    // Set when the last active member leaves and reset by the next join. Expire counts the empty
    // room's time to live from it.
    std::optional<Clock::time_point> emptySince;

    int ActiveCount() const {
        return int(std::count_if(members.begin(), members.end(), [](const Member& m) { return !m.inactive; }));
    }
    // The pointer goes into the members vector, so adding or erasing a member invalidates it. Look
    // the member up again afterwards.
    Member* Find(std::int32_t actor) {
        for (Member& m : members)
            if (m.actor == actor) return &m;
        return nullptr;
    }
    // Who may stream and hand on a scene view: its holder, else the master client.
    std::int32_t SceneOwner(std::int32_t viewId) const {
        auto it = sceneHolders.find(viewId);
        return it == sceneHolders.end() ? master : it->second;
    }
};

// One connection, from ENet's connect event to its disconnect event. The player's lasting state is
// in Member.
struct RoomServer::Client {
    ENetPeer* peer = nullptr;
    std::uint64_t serial = 0;  // names the client to the session check, which may outlive it
    bool welcomed = false;
    bool checking = false;     // its session is being checked
    std::string version, userId, nickname;
    bool inLobby = false;
    // Null exactly when actor is 0. Expire erases a room only when it has no active members, and
    // Leave clears this pointer as a member stops being active, so it doesn't outlive the room.
    Room* room = nullptr;
    std::int32_t actor = 0;
};

RoomServer::RoomServer(RoomServerConfig config) : config_(std::move(config)) {
    EnsureEnet();
    if (!config_.authenticate) config_.authenticate = LocalUserId;
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, config_.address.c_str()) != 0)
        throw std::runtime_error("room server: not an address: " + config_.address);
    address.port = enet_uint16(config_.port);
    // Two channels, one reliable and one for streams; the zeros leave bandwidth unlimited in both
    // directions.
    host_ = enet_host_create(&address, std::size_t(config_.maxClients), 2, 0, 0);
    if (!host_) throw std::runtime_error("room server: cannot listen on " + config_.address + ":" + std::to_string(config_.port));
    port_ = host_->address.port;
    if (port_ == 0) {
        // ENet binds port 0 to a free port without reporting it; ask the socket.
        ENetAddress bound{};
        if (enet_socket_get_address(host_->socket, &bound) == 0) port_ = bound.port;
    }
    if (!config_.accountService.empty()) {
        // Built only now because the port may have been picked by the system. This is the address
        // other servers will send players to, so publicAddress takes precedence over the one
        // listened on.
        const std::string address =
            config_.publicAddress.empty() ? config_.address + ":" + std::to_string(port_) : config_.publicAddress;
        try {
            link_ = std::make_unique<AccountLink>(AccountLinkConfig{
                config_.accountService, config_.accountServiceKey,
                config_.serverName.empty() ? address : config_.serverName, address,
                std::chrono::milliseconds(std::clamp(config_.directoryEveryMs, 50, 60000))});
        } catch (const std::exception& e) {
            // The destructor doesn't run for an object whose constructor throws, so the host has
            // to be released by hand here.
            enet_host_destroy(host_);
            throw std::runtime_error(std::string("room server: ") + e.what());
        }
    }
}

// The polling thread has to be joined before anything is torn down, since it uses the host and the
// clients. Peers live inside the host, so they are reset before it is destroyed; a reset sends the
// other side no notice.
RoomServer::~RoomServer() {
    Stop();
    for (auto& [peer, client] : clients_) enet_peer_reset(peer);
    if (host_) enet_host_destroy(host_);
}

// Either Start runs the loop on its own thread or the caller calls Poll itself, not both. A second
// Start needs a Stop first, because assigning over a joinable std::thread ends the program.
void RoomServer::Start() {
    running_ = true;
    thread_ = std::thread([this] {
        while (running_) Poll(5);
    });
}

// The loop sees the flag after its current Poll, which waits at most 5 ms for a first event. A
// second call finds nothing to join and does nothing, but the polling thread must not call this,
// as it would join itself.
void RoomServer::Stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

std::size_t RoomServer::roomCount() const { return rooms_.size(); }

void RoomServer::Poll(int timeoutMs) {
    ENetEvent event;
    // Only this call waits, and only for the first event. A negative time-out is treated as 0, and
    // a result of 0 or below means no event or a failure, which skips the loop.
    int waited = enet_host_service(host_, &event, enet_uint32(std::max(timeoutMs, 0)));
    while (waited > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                auto client = std::make_unique<Client>();
                client->peer = event.peer;
                client->serial = nextSerial_++;
                // A quiet peer is dropped after 10 s; a lost one after ENet's own time-out.
                enet_peer_timeout(event.peer, 0, 5000, 10000);
                clients_[event.peer] = std::move(client);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                auto it = clients_.find(event.peer);
                // The view borrows the packet's memory, so decoding has to come before
                // enet_packet_destroy.
                std::string_view bytes(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength);
                std::optional<Message> message = it == clients_.end() ? std::nullopt : Decode(bytes);
                enet_packet_destroy(event.packet);
                // A packet that doesn't decode, or comes from an unknown peer, is counted and
                // dropped; the connection stays open.
                if (!message) {
                    ++refused_;
                    break;
                }
                // An exception from one message is counted and logged, so it doesn't end the loop
                // for the other players.
                try {
                    Handle(*it->second, *message);
                } catch (const std::exception& e) {
                    ++refused_;
                    std::cerr << "room server: " << e.what() << "\n";
                }
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                auto it = clients_.find(event.peer);
                if (it != clients_.end()) {
                    // Has to run before the erase: the room's member still points at this client
                    // until Leave clears it.
                    OnDisconnect(*it->second);
                    clients_.erase(it);
                }
                break;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
        // Takes events that are already queued without waiting, so one Poll drains them all before
        // the upkeep below.
        waited = enet_host_check_events(host_, &event);
    }
    // After the events, so a rejoin that arrived in this round is handled before its member could
    // expire.
    Expire();
    if (link_) SyncDirectory();
    // Sends only queue packets. Without the flush they would wait until the next Poll services the
    // host.
    enet_host_flush(host_);
}

// Runs on the polling thread and picks up what the link has finished, so answers to session checks
// touch clients only here. Its second half offers this server's own listing back to the link.
void RoomServer::SyncDirectory() {
    AccountLink::Results results = link_->Take();
    // The directory first: a player let in below finds the rooms its session check waited for.
    if (results.directory) UpdateElsewhere(std::move(*results.directory));
    for (const AccountLink::Checked& checked : results.checked) {
        // Found by serial rather than by peer, because ENet reuses peer slots: by now the same
        // slot may belong to another player.
        auto it = std::find_if(clients_.begin(), clients_.end(),
                               [&](const auto& c) { return c.second->serial == checked.client; });
        if (it == clients_.end()) continue;  // gone while its session was checked
        Client& client = *it->second;
        client.checking = false;
        // The reason goes to the log only. The empty user ID makes Welcome send the general
        // refusal.
        if (checked.userId.empty()) std::cerr << "room server: a session was refused: " << checked.error << "\n";
        Welcome(client, checked.userId);
    }
    const Clock::time_point now = Clock::now();
    // At most four listings a second, however often Poll runs. The results above are handled on
    // every call.
    if (now - lastListing_ < std::chrono::milliseconds(250)) return;
    lastListing_ = now;
    std::vector<ListedRoomInfo> listing;
    std::set<std::string> versions;
    for (const auto& [key, room] : rooms_) {
        // Private rooms are listed too, marked: they are joined by name from any server.
        RoomInfo info = InfoOf(*room, false);
        listing.push_back({room->version, std::move(info), {}, {}});
        versions.insert(room->version);
    }
    // Versions of welcomed players count too, so a version is passed on even when no room of it
    // runs here yet.
    for (const auto& [peer, c] : clients_)
        if (c->welcomed) versions.insert(c->version);
    link_->SetListing(std::move(listing), std::move(versions));
}

// Replaces the whole picture of other servers' rooms and tells the lobbies only the difference. If
// the old map has A and B, and the new one has B with one more player and C, a lobby gets B, C and
// A marked removed.
void RoomServer::UpdateElsewhere(std::vector<ListedRoomInfo> rooms) {
    std::map<std::pair<std::string, std::string>, ListedRoomInfo> next;
    for (ListedRoomInfo& r : rooms) {
        // A name this server runs is this server's, whatever an older listing says.
        if (FindRoom(r.version, r.info.name)) continue;
        // Of two entries with the same version and name the later one stays. The move is safe for
        // the key, as r is moved from only when the assignment runs, after the key was copied.
        next[{r.version, r.info.name}] = std::move(r);
    }
    // The lobbies hear of what changed: new and changed rooms, and the ones gone.
    std::map<std::string, RoomList> changes;
    // The name isn't compared because both sides were found under the same key.
    auto same = [](const RoomInfo& a, const RoomInfo& b) {
        return a.playerCount == b.playerCount && a.maxPlayers == b.maxPlayers && a.isOpen == b.isOpen &&
               a.isVisible == b.isVisible && a.properties == b.properties;
    };
    for (const auto& [key, r] : next) {
        auto old = elsewhere_.find(key);
        if (old == elsewhere_.end() || !same(old->second.info, r.info)) changes[key.first].rooms.push_back(r.info);
    }
    for (const auto& [key, r] : elsewhere_)
        if (!next.count(key)) {
            RoomInfo gone = r.info;
            gone.removed = true;
            changes[key.first].rooms.push_back(gone);
        }
    // Only after both comparisons, which need the old map.
    elsewhere_ = std::move(next);
    for (auto& [version, list] : changes) {
        if (list.rooms.size() > kMaxRoomsListed) list.rooms.resize(kMaxRoomsListed);
        for (auto& [peer, c] : clients_)
            if (c->inLobby && c->version == version) Send(*c, list);
    }
}

// The pointer is good until the next UpdateElsewhere replaces the map.
const ListedRoomInfo* RoomServer::FindElsewhere(const std::string& version, const std::string& name) const {
    auto it = elsewhere_.find({version, name});
    return it == elsewhere_.end() ? nullptr : &it->second;
}

// Splits "host:port" at the last colon and sends the client there. False means the address can't
// be used and nothing was sent, so JoinRoom answers that the game doesn't exist and JoinRandom
// tries the next room.
bool RoomServer::SendElsewhere(Client& client, const ListedRoomInfo& room) {
    const auto colon = room.address.rfind(':');
    int port = 0;
    if (colon != std::string::npos) {
        auto [end, ec] = std::from_chars(room.address.data() + colon + 1, room.address.data() + room.address.size(), port);
        // from_chars stops at the first non-digit without an error, so the end is checked too:
        // "host:50x" parses as 50 but is refused because "x" is left over.
        if (ec != std::errc() || end != room.address.data() + room.address.size()) port = 0;
    }
    if (colon == std::string::npos || colon == 0 || port < 1 || port > 65535) return false;
    Send(client, RoomElsewhere{room.info.name, room.address.substr(0, colon), port});
    return true;
}

// The last step of both ways in, the local check in Handle and the account service's answer in
// SyncDirectory.
void RoomServer::Welcome(Client& client, const std::string& userId) {
    if (userId.empty() || userId.size() > kMaxText) {
        Send(client, Refused{kNotAllowed, "the session is not valid"});
        // Disconnecting "later" lets ENet deliver the queued Refused first; an immediate
        // disconnect would drop it.
        enet_peer_disconnect_later(client.peer, 0);
        return;
    }
    client.welcomed = true;
    client.userId = userId;
    // The qualifier is needed: inside the class, plain Welcome names this method, not the message.
    Send(client, rooms::Welcome{userId});
}

void RoomServer::Send(Client& client, const Message& message, bool reliable) {
    std::string bytes = Encode(message);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet owns the packet once it is sent successfully. When sending fails, as it does for a peer
    // that is already disconnected, the packet is still ours to destroy.
    if (enet_peer_send(client.peer, reliable ? kReliableChannel : kStreamChannel, packet) != 0) enet_packet_destroy(packet);
}

// Inactive members are skipped. With except left null the sender gets the message as well, which
// is how a player learns that its own change took effect.
void RoomServer::SendToRoom(Room& room, const Message& message, const Client* except, bool reliable) {
    for (Member& m : room.members)
        if (!m.inactive && m.client && m.client != except) Send(*m.client, message, reliable);
}

// The app version is part of the key, so the same name under two versions is two rooms. Rooms are
// held by pointer, so a Room* stays valid while others are added or erased.
RoomServer::Room* RoomServer::FindRoom(const std::string& version, const std::string& name) {
    auto it = rooms_.find({version, name});
    return it == rooms_.end() ? nullptr : it->second.get();
}

RoomServer::Member* RoomServer::MemberOf(Client& client) { return client.room ? client.room->Find(client.actor) : nullptr; }

RoomInfo RoomServer::InfoOf(const Room& room, bool removed) const {
    RoomInfo info;
    info.name = room.name;
    // Counts active members only, while the limit in JoinRoom and JoinRandom counts inactive ones
    // too.
    info.playerCount = room.ActiveCount();
    info.maxPlayers = room.options.maxPlayers;
    info.isOpen = room.options.isOpen;
    info.isVisible = room.options.isVisible;
    info.removed = removed;
    // Lobbies see only the properties the room names for them; a named key that isn't set is left
    // out.
    for (const std::string& key : room.options.lobbyProperties)
        if (auto it = room.options.properties.find(key); it != room.options.properties.end()) info.properties[key] = it->second;
    return info;
}

void RoomServer::PublishRoom(Room& room, bool removed) {
    RoomList list{{InfoOf(room, removed)}};
    for (auto& [peer, c] : clients_)
        if (c->inLobby && c->version == room.version) Send(*c, list);
}

void RoomServer::Handle(Client& client, const Message& message) {
    if (!client.welcomed) {
        const Hello* hello = std::get_if<Hello>(&message);
        // Until the welcome everything but Hello is ignored, and so is a second Hello while the
        // first is being checked.
        if (!hello || client.checking) return;
        if (hello->appVersion.empty() || hello->appVersion.size() > 64) {
            Send(client, Refused{kInvalidOperation, "the app version is missing or too long"});
            enet_peer_disconnect_later(client.peer, 0);
            return;
        }
        if (!ValidNickname(hello->nickname)) {
            Send(client, Refused{kInvalidOperation, "a nickname is 3 to 25 letters, digits or underscores"});
            enet_peer_disconnect_later(client.peer, 0);
            return;
        }
        client.version = hello->appVersion;
        client.nickname = hello->nickname;
        // Without a link the answer is known at once. With one, the client waits with checking set
        // until SyncDirectory brings the result.
        if (!link_) return Welcome(client, config_.authenticate(hello->token));
        if (hello->token.empty() || hello->token.size() > 200) return Welcome(client, {});
        client.checking = true;
        if (!link_->CheckSession(client.serial, hello->token, client.version)) {
            // The check wasn't taken on, so no result will ever come to clear the flag.
            client.checking = false;
            Send(client, Refused{kInvalidOperation, "the server is busy; try again"});
            enet_peer_disconnect_later(client.peer, 0);
        }
        return;
    }

    // One branch per message type a client may send. A return in here leaves only this visitor,
    // and the last branch catches the types that only a server sends.
    std::visit([&](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, JoinLobby>) {
            client.inLobby = true;
            Send(client, JoinedLobby{});
            RoomList list;
            for (auto& [key, room] : rooms_)
                if (room->version == client.version && room->options.isVisible && room->options.isOpen &&
                    list.rooms.size() < kMaxRoomsListed)
                    list.rooms.push_back(InfoOf(*room, false));
            // Rooms here go first, so other servers' rooms only fill what is left of
            // kMaxRoomsListed.
            for (auto& [key, room] : elsewhere_)
                if (key.first == client.version && room.info.isVisible && room.info.isOpen &&
                    list.rooms.size() < kMaxRoomsListed)
                    list.rooms.push_back(room.info);
            Send(client, list);
        } else if constexpr (std::is_same_v<T, LeaveLobby>) {
            client.inLobby = false;
        } else if constexpr (std::is_same_v<T, SetNickname>) {
            // Ignored inside a room, because the member took its copy of the nickname when it
            // joined.
            if (ValidNickname(m.nickname) && !client.room) client.nickname = m.nickname;
        } else if constexpr (std::is_same_v<T, CreateRoom>) {
            if (client.room) return Send(client, JoinFailed{kInvalidOperation, "already in a room"});
            std::string name = m.name;
            if (name.empty()) {
                // The counter keeps seeds apart even if random_device returned the same value each
                // time. A name that is already taken here is drawn again.
                std::mt19937_64 rng(std::random_device{}() ^ ++generated_);
                do name = std::to_string(rng()); while (FindRoom(client.version, name));
            }
            if (!PrintableName(name)) return Send(client, JoinFailed{kInvalidOperation, "not a room name"});
            // Checks the directory as well, since players find rooms by name across servers.
            if (FindRoom(client.version, name) || FindElsewhere(client.version, name))
                return Send(client, JoinFailed{kGameIdAlreadyExists, "A game with the name exists"});
            auto room = std::make_unique<Room>();
            room->version = client.version;
            room->name = name;
            room->options = m.options;
            // 0 means no limit on players. The negative times to live a client may ask for become
            // 0 here, so no room or inactive member is kept without end.
            room->options.maxPlayers = std::clamp(room->options.maxPlayers, 0, 255);
            room->options.playerTtlMs = std::clamp(room->options.playerTtlMs, 0, kMaxTtlMs);
            room->options.emptyRoomTtlMs = std::clamp(room->options.emptyRoomTtlMs, 0, kMaxTtlMs);
            // Taken before the pointer is moved into the map; the Room itself doesn't move, so the
            // reference stays good.
            Room& r = *room;
            rooms_[{client.version, name}] = std::move(room);
            JoinAsMember(client, r, nullptr);
        } else if constexpr (std::is_same_v<T, JoinRoom>) {
            if (client.room) return Send(client, JoinFailed{kInvalidOperation, "already in a room"});
            Room* room = FindRoom(client.version, m.name);
            if (!room) {
                if (const ListedRoomInfo* there = FindElsewhere(client.version, m.name); there && SendElsewhere(client, *there))
                    return;
                return Send(client, JoinFailed{kGameDoesNotExist, "Game does not exist"});
            }
            Member* existing = nullptr;
            // Matched by user ID, so a player coming back over a new connection is recognised as
            // the old member.
            for (Member& mem : room->members)
                if (mem.userId == client.userId) existing = &mem;
            if (existing && !existing->inactive)
                return Send(client, JoinFailed{kJoinFailedFoundActiveJoiner, "the player is in the room already"});
            if (existing && !m.rejoin)
                return Send(client, JoinFailed{kJoinFailedFoundInactiveJoiner, "the player is an inactive member of the room"});
            if (!existing && m.rejoin)
                return Send(client, JoinFailed{kJoinFailedWithRejoinerNotFound, "the player was not in the room"});
            // Only newcomers face the open and full checks. A rejoiner still holds its place, so
            // it gets into a closed or full room.
            if (!existing) {
                if (!room->options.isOpen) return Send(client, JoinFailed{kGameClosed, "Game closed"});
                // Inactive members keep their slots: with a limit of 4, three active and one
                // inactive make the room full, though the lobby shows 3 players.
                if (room->options.maxPlayers > 0 && int(room->members.size()) >= room->options.maxPlayers)
                    return Send(client, JoinFailed{kGameFull, "Game full"});
            }
            JoinAsMember(client, *room, existing);
        } else if constexpr (std::is_same_v<T, JoinRandom>) {
            if (client.room) return Send(client, JoinFailed{kInvalidOperation, "already in a room"});
            Room* best = nullptr;
            for (auto& [key, room] : rooms_) {
                Room& r = *room;
                if (r.version != client.version || !r.options.isOpen || !r.options.isVisible) continue;
                if (m.expectedMaxPlayers != 0 && r.options.maxPlayers != m.expectedMaxPlayers) continue;
                if (r.options.maxPlayers > 0 && int(r.members.size()) >= r.options.maxPlayers) continue;
                // Even an inactive membership rules the room out. The join below passes no
                // existing member, so the player would otherwise be in the room twice.
                if (std::any_of(r.members.begin(), r.members.end(), [&](const Member& x) { return x.userId == client.userId; }))
                    continue;
                // An empty expected set matches every room. A value has to be equal, not merely
                // present.
                bool matches = std::all_of(m.expected.begin(), m.expected.end(), [&](const auto& kv) {
                    auto it = r.options.properties.find(kv.first);
                    return it != r.options.properties.end() && it->second == kv.second;
                });
                // Fill rooms first: the fullest match wins.
                if (matches && (!best || r.ActiveCount() > best->ActiveCount())) best = &r;
            }
            if (!best) {
                // None here: a room of another server that the directory lists as matching.
                for (const auto& [key, room] : elsewhere_) {
                    const RoomInfo& r = room.info;
                    if (key.first != client.version || !r.isOpen || !r.isVisible) continue;
                    if (m.expectedMaxPlayers != 0 && r.maxPlayers != m.expectedMaxPlayers) continue;
                    if (r.maxPlayers > 0 && r.playerCount >= r.maxPlayers) continue;
                    bool matches = std::all_of(m.expected.begin(), m.expected.end(), [&](const auto& kv) {
                        auto it = r.properties.find(kv.first);
                        return it != r.properties.end() && it->second == kv.second;
                    });
                    // No ranking here: the first match with a usable address wins.
                    if (matches && SendElsewhere(client, room)) return;
                }
                return Send(client, JoinFailed{kNoRandomMatchFound, "No match found"});
            }
            JoinAsMember(client, *best, nullptr);
        } else if constexpr (std::is_same_v<T, LeaveRoom>) {
            if (client.room) Leave(client, m.becomeInactive);
        } else if constexpr (std::is_same_v<T, SetPlayerProperties>) {
            Member* me = MemberOf(client);
            if (!me) return;
            if (m.actorNumber != client.actor)
                return Send(client, OperationFailed{kNotAllowed, "a player may set only its own properties"});
            Apply(me->properties, m.properties);
            // Sends the change, not the result, so devices see removals as well. The sender gets
            // it too.
            SendToRoom(*client.room, PlayerPropertiesChanged{client.actor, m.properties});
        } else if constexpr (std::is_same_v<T, SetRoomProperties>) {
            if (!client.room) return;
            Properties& props = client.room->options.properties;
            // Merged into a copy, so a change that would exceed the limit leaves the room as it
            // was.
            Properties merged = props;
            Apply(merged, m.properties);
            if (merged.size() > kMaxProperties) return Send(client, OperationFailed{kInvalidOperation, "too many properties"});
            props = std::move(merged);
            SendToRoom(*client.room, RoomPropertiesChanged{m.properties});
            PublishRoom(*client.room);
        } else if constexpr (std::is_same_v<T, LoadScene>) {
            if (!client.room) return;
            if (client.room->master != client.actor)
                return Send(client, OperationFailed{kNotAllowed, "only the master client loads scenes"});
            if (!PrintableName(m.scene)) return;
            client.room->scene = m.scene;
            // The new scene's views start in the room's hands.
            for (const auto& [id, holder] : client.room->sceneHolders) SendToRoom(*client.room, OwnerChanged{id, 0});
            // No entry means the room holds the view, and SceneOwner then answers with the master
            // client.
            client.room->sceneHolders.clear();
            SendToRoom(*client.room, SceneLoad{m.scene});
        } else if constexpr (std::is_same_v<T, Instantiate>) {
            Member* me = MemberOf(client);
            if (!me) return;
            if (!PrintableName(m.prefab) || client.room->objects.size() >= kMaxCachedObjects || me->nextObject > kObjectsPerActor)
                return Send(client, OperationFailed{kInvalidOperation, "cannot create that object"});
            // Actor 2's fifth object gets 2005. The counter moves only after the checks above, so
            // a refused request uses up no number.
            ObjectInfo object{client.actor * 1000 + me->nextObject++, client.actor, client.actor, m.prefab, m.position,
                              m.rotation, m.data};
            client.room->objects[object.viewId] = object;
            // The creator is included, as this is where it learns the view ID the server chose.
            SendToRoom(*client.room, ObjectCreated{object});
        } else if constexpr (std::is_same_v<T, DestroyObject>) {
            if (!client.room) return;
            auto it = client.room->objects.find(m.viewId);
            if (it == client.room->objects.end()) return;
            if (it->second.owner != client.actor && client.room->master != client.actor)
                return Send(client, OperationFailed{kNotAllowed, "only the owner or the master client destroys an object"});
            client.room->objects.erase(it);
            SendToRoom(*client.room, ObjectDestroyed{m.viewId});
        } else if constexpr (std::is_same_v<T, CallMethod>) {
            if (!client.room || !PrintableName(m.method)) return;
            // Scene views pass unchecked because the room keeps no list of them, only of those
            // handed to a player. An ID of 0 passes without any view.
            if (m.viewId != 0 && !IsSceneViewId(m.viewId) && !client.room->objects.count(m.viewId)) return;
            // The caller's number comes from the connection, so a client can't call in another
            // player's name.
            MethodCalled call{m.viewId, m.method, client.actor, m.arguments};
            Room& room = *client.room;
            switch (m.target) {
                case Target::All: SendToRoom(room, call); break;
                case Target::Others: SendToRoom(room, call, &client); break;
                case Target::Player:
                case Target::MasterClient: {
                    // A target that is gone or inactive loses the call silently. The sender may be
                    // the target itself, for instance when the master calls the master client.
                    Member* to = room.Find(m.target == Target::Player ? m.targetActor : room.master);
                    if (to && !to->inactive && to->client) Send(*to->client, call);
                    break;
                }
            }
        } else if constexpr (std::is_same_v<T, StreamSample>) {
            if (!client.room) return;
            // Samples from anyone but the present owner are dropped without an answer, since some
            // may still be on their way after a view has changed hands.
            if (IsSceneViewId(m.viewId)) {
                if (client.room->SceneOwner(m.viewId) != client.actor) return;
            } else {
                auto it = client.room->objects.find(m.viewId);
                if (it == client.room->objects.end() || it->second.owner != client.actor) return;
            }
            // Unreliable and not echoed: a lost sample is not resent.
            SendToRoom(*client.room, StreamReceived{m.viewId, client.actor, m.bytes}, &client, false);
        } else if constexpr (std::is_same_v<T, TransferOwnership>) {
            Member* me = MemberOf(client);
            if (!me) return;
            Room& room = *client.room;
            if (!IsSceneViewId(m.viewId))
                return Send(client, OperationFailed{kInvalidOperation, "only a scene view changes hands on request"});
            if (room.SceneOwner(m.viewId) != client.actor)
                return Send(client, OperationFailed{kNotAllowed, "only its holder hands a scene view on"});
            const Member* to = m.owner == 0 ? nullptr : room.Find(m.owner);
            if (m.owner != 0 && (!to || to->inactive))
                return Send(client, OperationFailed{kInvalidOperation, "a scene view goes to a player in the room"});
            // Handing a view to 0 erases the entry. A stored 0 would make SceneOwner return an
            // actor nobody has, and the view could no longer be streamed or handed on.
            if (m.owner == 0)
                room.sceneHolders.erase(m.viewId);
            else
                room.sceneHolders[m.viewId] = m.owner;
            SendToRoom(room, OwnerChanged{m.viewId, m.owner});
        } else {
            ++refused_;  // a server's message sent by a client
        }
    }, message);
}

// Adds a new member, or revives the one passed as existing, which has to be an inactive member of
// this same room. The client must not be in a room. The joiner gets a full snapshot first; then
// the others hear of it.
void RoomServer::JoinAsMember(Client& client, Room& room, Member* existing) {
    if (existing) {
        existing->inactive = false;
        existing->client = &client;
        existing->nickname = client.nickname;
        client.actor = existing->actor;
    } else {
        Member m;
        m.actor = room.nextActor++;
        m.userId = client.userId;
        m.nickname = client.nickname;
        m.client = &client;
        client.actor = m.actor;
        // May move the whole vector, so no Member pointer from before this line can be used after
        // it.
        room.members.push_back(std::move(m));
    }
    client.room = &room;
    client.inLobby = false;
    room.emptySince.reset();
    // Happens when nobody active was here. No MasterChanged is needed, as the JoinedRoom below
    // carries the master.
    if (room.master == 0 || !room.Find(room.master) || room.Find(room.master)->inactive) room.master = client.actor;

    // A rejoiner takes back the objects it made.
    std::vector<OwnerChanged> handedBack;
    // Does nothing for a newcomer, whose number is new and made no objects.
    for (auto& [id, object] : room.objects)
        if (object.creator == client.actor && object.owner != client.actor) {
            object.owner = client.actor;
            handedBack.push_back({id, client.actor});
        }

    JoinedRoom joined{room.name, client.actor, room.master, room.options, {}, {}, room.scene};
    for (const Member& m : room.members)
        joined.players.push_back({m.actor, m.userId, m.nickname, m.inactive, m.properties});
    for (const auto& [id, object] : room.objects) joined.objects.push_back(object);
    Send(client, joined);
    // Every device knows the scene's views; the joiner learns who holds which.
    for (const auto& [id, holder] : room.sceneHolders) Send(client, OwnerChanged{id, holder});
    // Looked up here rather than kept, as both ways above end with the member stored under
    // client.actor.
    Member& me = *room.Find(client.actor);
    // Sent before the ownership changes, so the others know the player before it becomes an owner.
    SendToRoom(room, PlayerEntered{{me.actor, me.userId, me.nickname, false, me.properties}}, &client);
    for (const OwnerChanged& change : handedBack) SendToRoom(room, change, &client);
    PublishRoom(room);
}

// The client has to be in a room. Used both for a leave request and for a lost connection; in the
// second case the peer is already disconnected, so the LeftRoom message fails to send and is
// dropped.
void RoomServer::Leave(Client& client, bool becomeInactive) {
    Room& room = *client.room;
    const std::int32_t actor = client.actor;
    client.room = nullptr;
    client.actor = 0;
    Send(client, LeftRoom{});
    Member* me = room.Find(actor);
    if (!me) return;
    // A room with playerTtlMs 0 keeps no inactive members, so the player is removed at once, even
    // after a lost connection.
    if (becomeInactive && room.options.playerTtlMs != 0) {
        // Marked before the broadcasts below, so SendToRoom passes over the one who left.
        me->inactive = true;
        me->client = nullptr;
        me->inactiveSince = Now();
        SendToRoom(room, PlayerLeft{actor, true});
        // The master looks after what an inactive player made until it comes back.
        if (room.master == actor) ElectMaster(room);
        for (auto& [id, object] : room.objects)
            if (object.owner == actor && room.master != 0 && room.master != actor) {
                object.owner = room.master;
                SendToRoom(room, OwnerChanged{id, room.master});
            }
        HandBackSceneViews(room, actor);
    } else {
        RemoveMember(room, actor);
    }
    // Starts the countdown Expire uses to drop the room.
    if (room.ActiveCount() == 0) room.emptySince = Now();
    PublishRoom(room);
}

// The member is erased first so that neither the broadcasts nor the election reach it. The master
// is chosen before the objects are dealt with, because they go to the new master.
void RoomServer::RemoveMember(Room& room, std::int32_t actor) {
    std::erase_if(room.members, [actor](const Member& m) { return m.actor == actor; });
    SendToRoom(room, PlayerLeft{actor, false});
    if (room.master == actor) ElectMaster(room);
    HandBackSceneViews(room, actor);
    for (auto it = room.objects.begin(); it != room.objects.end();) {
        // Goes by creator, not owner. With cleanup on, what the player made is destroyed even if
        // someone else holds it now; what it only held goes to the master.
        if (it->second.creator == actor && room.options.cleanupCacheOnLeave) {
            SendToRoom(room, ObjectDestroyed{it->first});
            it = room.objects.erase(it);
        } else {
            if (it->second.owner == actor && room.master != 0) {
                it->second.owner = room.master;
                SendToRoom(room, OwnerChanged{it->first, room.master});
            }
            ++it;
        }
    }
}

// Handing back means dropping the entry; the 0 in OwnerChanged tells devices that the room holds
// the view again.
void RoomServer::HandBackSceneViews(Room& room, std::int32_t actor) {
    for (auto it = room.sceneHolders.begin(); it != room.sceneHolders.end();) {
        if (it->second != actor) {
            ++it;
            continue;
        }
        SendToRoom(room, OwnerChanged{it->first, 0});
        it = room.sceneHolders.erase(it);
    }
}

// The lowest active actor number wins: of 2, 5 and 7 it is 2. With nobody active the master stays
// 0 and no message goes out; the next to join takes over.
void RoomServer::ElectMaster(Room& room) {
    room.master = 0;
    for (const Member& m : room.members)
        if (!m.inactive && (room.master == 0 || m.actor < room.master)) room.master = m.actor;
    if (room.master != 0) SendToRoom(room, MasterChanged{room.master});
}

void RoomServer::OnDisconnect(Client& client) {
    // A lost connection leaves the room as an inactive member, so the player can rejoin.
    if (client.room) Leave(client, true);
}

void RoomServer::Expire() {
    const Clock::time_point now = Now();
    for (auto it = rooms_.begin(); it != rooms_.end();) {
        Room& room = *it->second;
        // Collected first, because RemoveMember erases from the vector this loop walks.
        std::vector<std::int32_t> expired;
        for (const Member& m : room.members)
            if (m.inactive && room.options.playerTtlMs >= 0 &&
                now - m.inactiveSince >= std::chrono::milliseconds(room.options.playerTtlMs))
                expired.push_back(m.actor);
        for (std::int32_t actor : expired) RemoveMember(room, actor);
        if (!expired.empty()) PublishRoom(room);
        // Waiting inactive members don't keep a room alive. With playerTtlMs 60000 and
        // emptyRoomTtlMs 10000, a room whose players all drop is erased after 10 seconds, and
        // their rejoin then fails.
        if (room.ActiveCount() == 0 &&
            (!room.emptySince || now - *room.emptySince >= std::chrono::milliseconds(room.options.emptyRoomTtlMs)) &&
            (room.members.empty() || room.emptySince)) {
            if (room.members.empty() || now - *room.emptySince >= std::chrono::milliseconds(room.options.emptyRoomTtlMs)) {
                // Published before the erase, which destroys the room that the reference names.
                PublishRoom(room, true);
                it = rooms_.erase(it);
                // erase has already returned the next room, so the increment below must be
                // skipped.
                continue;
            }
        }
        ++it;
    }
}

}  // namespace services::rooms
