/*
 * Looks for a car among the collider's parents and calls it local unless it is marked remote; a
 * collider without a car is not local.
 */
#include "game/car/driving/local_car.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/car/driving/vehicle_controller.h"

namespace local_car {

VehicleController* CarOf(const engine::Collider& other) {
    return other.gameObject().GetComponentInParent<VehicleController>(true);
}

bool IsLocalCar(const engine::Collider& other) {
    const VehicleController* car = CarOf(other);
    return car && !car->remoteCar;
}

}  // namespace local_car
