#pragma once
// The room service's wire format: one message per ENet packet, a type byte
// then its fields, little-endian. Reading is total: every length and count is
// checked against the bytes left and against the bounds below before anything
// is allocated, and a packet that does not decode exactly is refused whole.
// Every message has one encoding: what decodes encodes back to the same bytes.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace services::rooms {

inline constexpr std::size_t kMaxPacketBytes = 16 * 1024;
inline constexpr std::size_t kMaxText = 128;           // names, prefabs, methods (string values may be longer)
inline constexpr std::size_t kMaxProperties = 64;      // per property set
inline constexpr std::size_t kMaxArguments = 16;       // per remote call
inline constexpr std::size_t kMaxStreamBytes = 1024;   // one observed-stream sample
inline constexpr std::size_t kMaxRoomsListed = 256;
inline constexpr std::size_t kMaxPlayersListed = 64;
inline constexpr std::size_t kMaxCachedObjects = 256;

// Views 1..kMaxSceneViewId are the scene's own: authored with the same id on
// every device, never created or destroyed through the room, held by the room
// (its master client) until their holder hands them on. A player's objects
// are numbered from actor * 1000 + 1, above them.
inline constexpr std::int32_t kMaxSceneViewId = 999;
constexpr bool IsSceneViewId(std::int32_t viewId) { return viewId >= 1 && viewId <= kMaxSceneViewId; }

// Join failures, by the codes the game tests for.
enum ErrorCode : std::int32_t {
    kGameFull = 32765,
    kGameClosed = 32764,
    kGameDoesNotExist = 32758,
    kGameIdAlreadyExists = 32766,
    kNoRandomMatchFound = 32760,
    kJoinFailedFoundInactiveJoiner = 32749,
    kJoinFailedFoundActiveJoiner = 32746,
    kJoinFailedWithRejoinerNotFound = 32748,
    kInvalidOperation = -2,
    kNotAllowed = -3,
};

using Value = std::variant<std::monostate, bool, std::int32_t, float, std::string>;
using Properties = std::map<std::string, Value>;  // a null value removes the key

struct RoomOptions {
    std::int32_t maxPlayers = 0;       // 0: no limit
    bool isVisible = true;
    bool isOpen = true;
    std::int32_t playerTtlMs = 0;      // an inactive member's place is kept this long
    std::int32_t emptyRoomTtlMs = 0;   // an empty room is kept this long
    bool cleanupCacheOnLeave = true;   // a leaving player's objects go with it
    Properties properties;
    std::vector<std::string> lobbyProperties;  // listed in the lobby's room list
};

struct RoomInfo {
    std::string name;
    std::int32_t playerCount = 0, maxPlayers = 0;
    bool isOpen = true, isVisible = true, removed = false;
    Properties properties;  // only the lobby-listed ones
};

struct PlayerInfo {
    std::int32_t actorNumber = 0;
    std::string userId, nickname;
    bool inactive = false;
    Properties properties;
};

struct Vec3f {
    float x = 0, y = 0, z = 0;
};
struct Quatf {
    float x = 0, y = 0, z = 0, w = 1;
};

struct ObjectInfo {
    std::int32_t viewId = 0;
    std::int32_t owner = 0;       // actor number
    std::int32_t creator = 0;
    std::string prefab;
    Vec3f position;
    Quatf rotation;
    std::vector<Value> data;
};

enum class Target : std::uint8_t { All = 0, Others = 1, Player = 2, MasterClient = 3 };

// Client -> server.
struct Hello { std::string appVersion, token, nickname; };
struct JoinLobby {};
struct LeaveLobby {};
struct CreateRoom { std::string name; RoomOptions options; };
struct JoinRoom { std::string name; bool rejoin = false; };
struct JoinRandom { Properties expected; std::int32_t expectedMaxPlayers = 0; };
struct LeaveRoom { bool becomeInactive = false; };
struct SetPlayerProperties { std::int32_t actorNumber = 0; Properties properties; };
struct SetRoomProperties { Properties properties; };
struct SetNickname { std::string nickname; };
struct LoadScene { std::string scene; };
struct Instantiate { std::string prefab; Vec3f position; Quatf rotation; std::vector<Value> data; };
struct DestroyObject { std::int32_t viewId = 0; };
struct CallMethod { std::int32_t viewId = 0; std::string method; Target target = Target::All;
                    std::int32_t targetActor = 0; std::vector<Value> arguments; };
struct StreamSample { std::int32_t viewId = 0; std::string bytes; };
// A scene view's holder hands it to `owner`, an active player of the room, or 0: back to the room.
struct TransferOwnership { std::int32_t viewId = 0, owner = 0; };

// Server -> client.
struct Welcome { std::string userId; };
struct Refused { std::int32_t code = 0; std::string message; };
struct JoinedLobby {};
struct RoomList { std::vector<RoomInfo> rooms; };
struct JoinFailed { std::int32_t code = 0; std::string message; };
struct JoinedRoom { std::string name; std::int32_t actorNumber = 0, masterClient = 0; RoomOptions options;
                    std::vector<PlayerInfo> players; std::vector<ObjectInfo> objects; std::string scene; };
struct LeftRoom {};
struct PlayerEntered { PlayerInfo player; };
struct PlayerLeft { std::int32_t actorNumber = 0; bool inactive = false; };
struct MasterChanged { std::int32_t actorNumber = 0; };
struct PlayerPropertiesChanged { std::int32_t actorNumber = 0; Properties properties; };
struct RoomPropertiesChanged { Properties properties; };
struct SceneLoad { std::string scene; };
struct ObjectCreated { ObjectInfo object; };
struct ObjectDestroyed { std::int32_t viewId = 0; };
struct OwnerChanged { std::int32_t viewId = 0, owner = 0; };  // a scene view's 0: held by the room
struct MethodCalled { std::int32_t viewId = 0; std::string method; std::int32_t sender = 0; std::vector<Value> arguments; };
struct StreamReceived { std::int32_t viewId = 0, sender = 0; std::string bytes; };
struct OperationFailed { std::int32_t code = 0; std::string message; };
// The room asked for runs on another server of the directory: join it there.
struct RoomElsewhere { std::string name, host; std::int32_t port = 0; };

using Message = std::variant<Hello, JoinLobby, LeaveLobby, CreateRoom, JoinRoom, JoinRandom, LeaveRoom,
                             SetPlayerProperties, SetRoomProperties, SetNickname, LoadScene, Instantiate,
                             DestroyObject, CallMethod, StreamSample, Welcome, Refused, JoinedLobby, RoomList,
                             JoinFailed, JoinedRoom, LeftRoom, PlayerEntered, PlayerLeft, MasterChanged,
                             PlayerPropertiesChanged, RoomPropertiesChanged, SceneLoad, ObjectCreated,
                             ObjectDestroyed, OwnerChanged, MethodCalled, StreamReceived, OperationFailed,
                             RoomElsewhere, TransferOwnership>;  // new messages go last: the type byte is the index

std::string Encode(const Message& message);
// Empty for a packet that is not exactly one well-formed message within the bounds.
std::optional<Message> Decode(std::string_view packet);

// Nicknames are 3 to 25 letters, digits or underscores.
bool ValidNickname(std::string_view nickname);

}  // namespace services::rooms
