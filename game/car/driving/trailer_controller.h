#pragma once
// TrailerController: a trailer in a free-roam arena that a car can hitch to
// its tow point, tow on a spring joint and drop again. The hitch is made on
// the towing player's device: offline that is this device, and the connect
// and disconnect steps run here directly with the local player as the
// sender. In an online room the same steps are what the room's remote calls
// run on each device (see Connect and Disconnect).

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
    bool AttachTrailer(VehicleController& car);
    void DisconnectTrailer();

    // The receiver's steps of the hitch and the drop. `mine`: the towing
    // player is on this device, which then simulates the trailer; elsewhere
    // the trailer is a kinematic copy.
    bool Connect(VehicleController& car, bool mine);
    void Disconnect();
};
