/*
 * Prepares a plate's text for labels of varying length: Start finds the text mesh below and the
 * car record above, then lets the text size itself up to 36.
 */
#include "game/car/assembly/number_plate.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "game/car/assembly/car_details.h"

ENGINE_REGISTER_COMPONENT(NumberPlate) {
    type.Field<&NumberPlate::cardetails>("cardetails")
        .Field<&NumberPlate::textmesh>("textmesh")
        .Field<&NumberPlate::textvalue>("textvalue");
}

void NumberPlate::Start() {
    // Both lookups replace whatever the registered fields held before.
    textmesh = GetComponentInChildren<engine::TextMesh>(true);
    cardetails = GetComponentInParent<CarDetails>(true);
    if (textmesh) {
        textmesh->enableAutoSizing = true;
        textmesh->fontSizeMax = kMaxFontSize;
    }
}
