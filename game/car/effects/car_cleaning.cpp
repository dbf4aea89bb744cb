/*
 * Resets a car's tyre-slap level in the preferences and on its driving model, then has the
 * controller reapply the marks.
 */
#include "game/car/effects/car_cleaning.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/vehicle_controller.h"

namespace car_cleaning {

bool CleanCar(engine::GameObject& car) {
    auto* details = car.GetComponent<CarDetails>();
    auto* controller = car.GetComponent<VehicleController>();
    // Both components are checked before the first write, so a refused object leaves the stored
    // level alone.
    if (!details || !controller) {
        engine::Log::Warning("\"" + car.name + "\" is not a car; nothing to wash");
        return false;
    }
    engine::Prefs::Current().SetInt("TyreSlapLevel|" + details->CarID, 0);
    controller->TyreSlapLevel = 0;
    controller->ApplyTyreSlap(true, true);
    engine::Log::Info("Clean Car");
    return true;
}

}  // namespace car_cleaning
