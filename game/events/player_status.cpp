/*
 * Registers the judge's fields with the engine's reflection under text names; the component has no
 * behaviour of its own here.
 */
#include "game/events/player_status.h"

#include "engine/core/reflection.h"
#include "game/vehicle/vehicle_controller.h"

ENGINE_REGISTER_COMPONENT(PlayerStatus) {
    // Each text name is separate from the member it points to, so renaming a member does not
    // rename the registered field, and a new member stays unregistered until it is added to this
    // chain.
    type.Field<&PlayerStatus::rpmAngle>("rpmAngle")
        .Field<&PlayerStatus::currentGear>("currentGear")
        .Field<&PlayerStatus::currentVelocity>("currentVelocity")
        .Field<&PlayerStatus::isReverse>("isReverse")
        .Field<&PlayerStatus::driveTrain>("driveTrain")
        .Field<&PlayerStatus::engineTempFactor>("engineTempFactor")
        .Field<&PlayerStatus::tireHealth_FL>("tireHealth_FL")
        .Field<&PlayerStatus::tireHealth_FR>("tireHealth_FR")
        .Field<&PlayerStatus::tireHealth_RL>("tireHealth_RL")
        .Field<&PlayerStatus::tireHealth_RR>("tireHealth_RR")
        .Field<&PlayerStatus::engineBlown>("engineBlown")
        .Field<&PlayerStatus::engineDead>("engineDead")
        .Field<&PlayerStatus::CarController>("CarController")
        .Field<&PlayerStatus::TipInComplete>("TipInComplete")
        .Field<&PlayerStatus::engineTempModifier>("engineTempModifier");
}
