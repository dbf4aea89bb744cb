/*
 * Entering a zone copies its two powers into the AI car's own fields, and leaving it writes back
 * zero braking and the cruising torque; the zone itself remembers no car.
 */
#include "game/car/driving/brake_zone.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/physics/collider.h"
#include "game/car/driving/ai_traffic_car.h"

ENGINE_REGISTER_COMPONENT(BrakeZone) {
    type.Field<&BrakeZone::brakingPower>("brakingPower").Field<&BrakeZone::enginePower>("enginePower");
}
ENGINE_REGISTER_COMPONENT(AIBrakeZone) { type.Field<&AIBrakeZone::targetSpeed>("targetSpeed"); }

namespace {
// The tag must be on the collider's own object, while the component may sit on a parent; null
// makes both handlers skip the collider.
AITrafficCar* AICarOf(engine::Collider& other) {
    if (!other.gameObject().CompareTag("AI")) return nullptr;
    return other.gameObject().GetComponentInParent<AITrafficCar>();
}
}  // namespace

void BrakeZone::OnTriggerEnter(engine::Collider& other) {
    if (AITrafficCar* car = AICarOf(other)) {
        car->brakePower = brakingPower;
        car->engineTorque = enginePower;
    }
}

void BrakeZone::OnTriggerExit(engine::Collider& other) {
    if (AITrafficCar* car = AICarOf(other)) {
        car->brakePower = 0;
        car->engineTorque = AITrafficCar::kCruiseTorque;
    }
}
