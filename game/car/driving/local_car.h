#pragma once
// The local-car test of the arena's triggers: does a collider belong to the
// car this device drives? Outside an online room every car is; in a room the
// car's network component answers for its car (a car it marks as remote is
// not local).

namespace engine {
class Collider;
}

class VehicleController;

namespace local_car {

// The car the collider belongs to (a driving model among its parents), or null.
VehicleController* CarOf(const engine::Collider& other);
// That car exists and is driven on this device.
bool IsLocalCar(const engine::Collider& other);

}  // namespace local_car
