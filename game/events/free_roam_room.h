#pragma once
// What free roam asks of an online room. The room layer puts a behaviour that
// implements FreeRoamRoom into each free-roam scene; a scene without one, or
// whose room is not joined, plays offline, where leaving loads the scene asked
// for and every car is the player's own.

#include <string>

namespace engine {
class Behaviour;
class GameObject;
class Transform;
}

class FreeRoamRoom {
public:
    virtual ~FreeRoamRoom() = default;
    // A room is joined.
    virtual bool CheckOnline() const = 0;
    // The player's networked car at the room's first spawn point; null when it cannot be made.
    virtual engine::GameObject* CreateMultiplayerCar(const std::string& carName) = 0;
    // Leaves the room (ending in the main menu) or, offline, loads `scene`.
    virtual void Disconnect(const std::string& scene) = 0;
    virtual void RejoinScene(const std::string& scene) = 0;
    virtual void DestroyPlayerCar() = 0;
    // The network view id of the first networked object this device owns in
    // the scene (the player's car after a rejoin); 0 when none.
    virtual int FirstOwnedViewID() const = 0;
};

// The arena's compass, which the room layer provides: it reads bearings from
// the player's car.
class FreeRoamCompass {
public:
    virtual ~FreeRoamCompass() = default;
    virtual void FollowPlayer(engine::Transform* car) = 0;
};

namespace free_roam {

// The scene's room behaviour, whether enabled or not; null when it has none.
engine::Behaviour* FindRoom();
// The room a behaviour found by FindRoom is; null for null.
FreeRoamRoom* AsRoom(engine::Behaviour* behaviour);
// Joined and reachable.
bool Online(const FreeRoamRoom* room);
// Through the room when joined; offline the scene is loaded.
void Leave(FreeRoamRoom* room, const std::string& scene);
// Every compass of the scene follows `car`.
void FollowInCompass(engine::Transform* car);

}  // namespace free_roam
