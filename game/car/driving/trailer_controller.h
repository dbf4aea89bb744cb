#pragma once
// TrailerController: a trailer in a free-roam arena that a car can hitch to
// its tow point, tow on a spring joint and drop again. Offline the connect and
// disconnect steps run here directly with the local player as the sender. In
// an online room the trailer's network component (its TrailerRoomLink) sends
// the hitch and the drop to every device, where they run the same steps; the
// towing player's device simulates the trailer and the others hold a
// kinematic copy.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class BoxCollider;
class Collider;
class Rigidbody;
class SpringJoint;
class Transform;
class WheelCollider;
}  // namespace engine

class VehicleController;

// The room's side of a trailer, given by its network component.
class TrailerRoomLink {
public:
    virtual ~TrailerRoomLink() = default;
    virtual bool InRoom() const = 0;
    // Asks every device to hitch the trailer to `car`; false when nothing was sent.
    virtual bool SendConnect(VehicleController& car) = 0;
    virtual void SendDisconnect() = 0;
};

class TrailerController final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    Ref<engine::SpringJoint> joint;
    Ref<engine::Rigidbody> rigidbody;
    Ref<VehicleController> connectedVehicle;    // the towing car; empty when free
    Ref<engine::Transform> cog;                 // its local position is the body's centre of mass
    Ref<engine::WheelCollider> leftWheel, rightWheel;
    Ref<engine::Collider> boxCollider;

    void Start() override;
    // The reach zone around the draw bar offers the trailer to a car that tows nothing.
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // Hitches the trailer to `car`; refused (false) for a car without a tow
    // point, a car that already tows, or when this trailer is already hitched.
    // In a room: true once the hitch is asked of every device, which each
    // check it as they receive it.
    bool AttachTrailer(VehicleController& car);
    void DisconnectTrailer();

    // The receiver's steps of the hitch and the drop. `mine`: the towing
    // player is on this device, which then simulates the trailer; elsewhere
    // the trailer is a kinematic copy. `sender` names the towing player in the log.
    bool Connect(VehicleController& car, bool mine, const std::string& sender = "local");
    void Disconnect();

    // Set by the network component while it lives; null offline and in tests without a room.
    void SetRoomLink(TrailerRoomLink* link) { roomLink_ = link; }

private:
    TrailerRoomLink* roomLink_ = nullptr;
};
