/*
 * Offers a free trailer to a car in its trigger zone, hitches it by a spring joint and parks it
 * again when dropped. AttachTrailer and DisconnectTrailer are the entry points: in a room they
 * only send the request through the room link, otherwise they run Connect or Disconnect at once.
 * connectedVehicle and the car's connectedTrailer describe the same hitch from both ends, and both
 * are checked before a new one is made.
 */
#include "game/car/driving/trailer_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/effects/car_pieces.h"

namespace {

VehicleController* CarOf(engine::Collider& other) {
    return other.gameObject().GetComponentInParent<VehicleController>();
}

// Applies one state to both wheels, skipping a missing one, and clears the brake torque each time
// so that no earlier braking holds the trailer.
void SetWheels(TrailerController& t, bool enabled, float motor) {
    for (engine::WheelCollider* w : {t.leftWheel.Get(), t.rightWheel.Get()}) {
        if (!w) continue;
        w->SetEnabled(enabled);
        w->motorTorque = motor;
        w->brakeTorque = 0;
    }
}

}  // namespace

void TrailerController::Start() {
    // References that are already assigned win; the lookup on the trailer's own object only fills
    // empty ones.
    if (!joint) joint = GetComponent<engine::SpringJoint>();
    if (!rigidbody) rigidbody = GetComponent<engine::Rigidbody>();
    if (engine::Rigidbody* body = rigidbody.Get())
        if (engine::Transform* marker = cog.Get()) body->SetCenterOfMass(marker->localPosition());
}

void TrailerController::OnTriggerEnter(engine::Collider& other) {
    VehicleController* car = CarOf(other);
    // No offer is made while either side is already hitched, so a towing car passing through the
    // zone keeps its availableTrailer as it was.
    if (!car || connectedVehicle || car->connectedTrailer) return;
    car->availableTrailer = this;
}

void TrailerController::OnTriggerExit(engine::Collider& other) {
    // Cleared even when another trailer's zone still holds the car: that
    // trailer offers itself again on its next entry.
    if (VehicleController* car = CarOf(other)) car->availableTrailer = {};
}

bool TrailerController::AttachTrailer(VehicleController& car) {
    if (roomLink_ && roomLink_->InRoom()) return roomLink_->SendConnect(car);
    return Connect(car, true);
}

void TrailerController::DisconnectTrailer() {
    if (roomLink_ && roomLink_->InRoom())
        roomLink_->SendDisconnect();
    else
        Disconnect();
}

bool TrailerController::Connect(VehicleController& car, bool mine, const std::string& sender) {
    engine::SpringJoint* hitch = joint.Get();
    TowPoint* tow = car.towPoint.Get();
    engine::Rigidbody* carBody = car.carRigidbody.Get();
    // Everything is checked before anything is changed, so a refused hitch leaves car and trailer
    // as they were.
    if (!hitch || !tow || !carBody || car.connectedTrailer || connectedVehicle) return false;

    // Moved to the tow point first, then anchored: the joint takes the
    // anchors from the poses at the next step.
    hitch->connectedBody = carBody;
    hitch->autoConfigureConnectedAnchor = false;
    transform().SetPositionAndRotation(tow->transform().position(), car.transform().rotation());
    hitch->autoConfigureConnectedAnchor = true;

    car.ConnectTrailer(this);
    connectedVehicle = &car;
    engine::Log::Info("connectedVehicle" + car.gameObject().name);

    if (engine::Rigidbody* body = rigidbody.Get()) {
        // The trailer has just been moved in one jump; speed left from before would tug at the new
        // joint.
        body->SetVelocity({});
        body->SetAngularVelocity({});
        body->isKinematic = !mine;
    }
    // A touch of motor torque keeps the wheels rolling freely behind the car.
    SetWheels(*this, true, 1);
    // The box collides only on the device that simulates the trailer; Disconnect turns it on again
    // everywhere it runs.
    if (engine::Collider* box = boxCollider.Get()) box->SetEnabled(mine);
    engine::Log::Info((mine ? "Trailer Mine: " : "Trailer Not Mine: ") + sender);
    return true;
}

void TrailerController::Disconnect() {
    if (engine::SpringJoint* hitch = joint.Get()) hitch->connectedBody = {};
    // The car's link is cleared only if it still names this trailer, so a link to another trailer
    // survives.
    if (VehicleController* car = connectedVehicle.Get())
        if (car->connectedTrailer.Get() == this) car->connectedTrailer = {};
    connectedVehicle = {};
    if (engine::Rigidbody* body = rigidbody.Get()) {
        body->SetVelocity({});
        body->SetAngularVelocity({});
        // A dropped trailer is parked: as a kinematic body it ignores forces and collisions until
        // a Connect with mine set makes it dynamic again.
        body->isKinematic = true;
    }
    // Takes back the small motor torque given in Connect, while the wheels stay enabled.
    SetWheels(*this, true, 0);
    if (engine::Collider* box = boxCollider.Get()) box->SetEnabled(true);
    // A trailer dropped on its side is put back on its wheels.
    if (transform().up().y < 0) transform().SetRotation(engine::Quat::identity);
}

ENGINE_REGISTER_COMPONENT(TrailerController) {
    using T = TrailerController;
    type.Field<&T::joint>("joint")
        .Field<&T::rigidbody>("rigidbody")
        .Field<&T::connectedVehicle>("connectedVehicle")
        .Field<&T::cog>("cog")
        .Field<&T::leftWheel>("leftWheel")
        .Field<&T::rightWheel>("rightWheel")
        .Field<&T::boxCollider>("boxCollider")
        .Method<&T::DisconnectTrailer>("DisconnectTrailer");
}
