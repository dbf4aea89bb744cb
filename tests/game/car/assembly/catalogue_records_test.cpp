/*
 * Builds catalogue components on fresh game objects and checks the values they hold before
 * anything is assigned. A second test runs one engine frame and checks that a number plate has
 * found its text and its car through the object hierarchy.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/text_mesh.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/number_plate.h"
#include "game/car/assembly/part_details.h"

namespace {

TEST(CatalogueRecords, NewRecordsCarryTheirDefaults) {
    engine::Engine run;
    auto* go = engine::GameObject::Create("Record");
    const auto* car = go->AddComponent<CarDetails>();
    EXPECT_EQ(car->Modifiable, 1);
    EXPECT_EQ(car->AvailabilityDOW, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    const auto* part = go->AddComponent<PartDetails>();
    EXPECT_EQ(part->EnginePartPower, 1);
    EXPECT_EQ(part->EnginePartPowerType, "Static");
    EXPECT_EQ(part->EngineReliability, 0);
}

TEST(NumberPlate, StartSwitchesItsTextToAutoSizingUpTo36) {
    engine::Engine run;
    auto* car = engine::GameObject::Create("Car");
    auto* details = car->AddComponent<CarDetails>();
    auto* plateObject = engine::GameObject::Create("Plate");
    // The plate sits between the car and the text. Nothing assigns its two references by hand, so
    // the parent links must be in place before the frame runs for the plate to pick them up.
    plateObject->transform().SetParent(&car->transform());
    auto* textObject = engine::GameObject::Create("Text");
    textObject->transform().SetParent(&plateObject->transform());
    auto* text = textObject->AddComponent<engine::TextMesh>();
    auto* plate = plateObject->AddComponent<NumberPlate>();
    run.RunFrame();
    EXPECT_EQ(plate->textmesh.Get(), text);
    EXPECT_EQ(plate->cardetails.Get(), details);
    EXPECT_TRUE(text->enableAutoSizing);
    EXPECT_EQ(text->fontSizeMax, 36);
}

}  // namespace
