// VehicleController: the hitch it tows by.
#include "game/car/driving/trailer_controller.h"
#include "game/car/driving/vehicle_controller.h"

// A null trailer is ignored, so an existing hitch survives it.
void VehicleController::ConnectTrailer(TrailerController* trailer) {
    if (trailer) connectedTrailer = trailer;
}

void VehicleController::DisconnectTrailer() {
    TrailerController* trailer = connectedTrailer.Get();
    if (!trailer) return;
    // The trailer releases its side before the reference is dropped.
    trailer->DisconnectTrailer();
    connectedTrailer = {};
}
