/*
 * Times a car between two trigger zones. Each DragTrigger looks up a DragController when it starts
 * and, when a car enters, calls StartTimer or EndTimer according to its type text. The start zone
 * has to be crossed first, because EndTimer subtracts whatever startTime is held.
 */
#include "game/events/drag_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "game/car/driving/vehicle_controller.h"

ENGINE_REGISTER_COMPONENT(DragController) {
    using D = DragController;
    type.Field<&D::startTime>("startTime")
        .Field<&D::endTime>("endTime")
        .Field<&D::elapsedTime>("elapsedTime")
        .Field<&D::mph>("mph");
}

ENGINE_REGISTER_COMPONENT(DragTrigger) {
    type.Field<&DragTrigger::type>("type").Field<&DragTrigger::dragController>("dragController");
}

void DragController::StartTimer(int /*inviewID*/) { startTime = engine::Time::time(); }

void DragController::EndTimer(float speed, int /*inviewID*/) {
    mph = speed;
    endTime = engine::Time::time();
    // A start at 12 s and a finish at 20.5 s give 8.5 s. startTime is kept, so a second finish
    // measures from the same start.
    elapsedTime = endTime - startTime;
}

void DragTrigger::Start() {
    dragController = engine::FindObjectOfType<DragController>();
    if (!dragController) engine::Log::Warning("Drag zone \"" + gameObject().name + "\" finds no drag controller");
}

void DragTrigger::OnTriggerEnter(engine::Collider& other) {
    // Only a car driven on this device is timed. Until cars are mirrored over
    // the network every car in a scene is one.
    VehicleController* car = other.GetComponentInParent<VehicleController>(true);
    DragController* controller = dragController.Get();
    if (!car || !controller) return;
    if (type == "Start")
        controller->StartTimer(0);
    else if (type == "End")
        controller->EndTimer(car->CurrentSpeed(), 0);
}
