// Power, reliability, torque and value of the authored cars, by the fitting rules.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "assembler_fixture.h"
#include "game/events/player_status.h"

namespace {

using List = std::vector<OwnedCarSelection>;

struct Expected {
    float power;
    float reliability;
    float value;
};

void ExpectBuilt(const PlacedCar& car, Expected e, const std::string& label) {
    ASSERT_TRUE(car) << label;
    const float power = car.assembler->CalculateCarPower();
    EXPECT_NEAR(power, e.power, 1e-3f) << label;
    EXPECT_FLOAT_EQ(car.controller->engineTorque, power * 4) << label;
    EXPECT_FLOAT_EQ(car.assembler->CalculateCarReliability(), e.reliability) << label;
    EXPECT_FLOAT_EQ(car.root->GetComponent<PlayerStatus>()->engineTempModifier, e.reliability) << label;
    EXPECT_FLOAT_EQ(car.assembler->CalculateCarValue(), e.value) << label;
    EXPECT_EQ(car.assembler->CustomisationReady, 1) << label;
}

// A full rebuild of the rear-drive V8: supercharged, race exhaust, cam and
// ignition, five-speed box and a manual tune three units off its ideals.
List FullBrawler() {
    return {
        Floats("PrimaryColor", "MainColor", 0.1f, 0.2f, 0.3f, 1, 600),
        Entry("EngineInductionType", "EngineInductionType", "Blown", 3000),
        Entry("EnginePart", "Exhaust", "Zoomies", 1250),
        Entry("EnginePart", "Camshaft", "CamRace", 1500),
        Entry("EnginePart", "Ignition", "IgnRace", 600),
        Entry("EnginePart", "Cover", "None"),
        Entry("Gearbox", "Type", "5", 1000),
        Floats("Tuning", "AFR", 131),
        Floats("Tuning", "Timing", 26),
        Entry("BodyPart", "Bonnet", "BonnetScoop", 750),
        Entry("SelectedWheels", "Rear", "DeepDish", 500),
        Entry("TyreCompound", "Type", "Drag", 400),
    };
}

TEST(CarPower, AuthoredCarsFromAnEmptyAndAFullList) {
    AssemblerFixture f;
    struct Case {
        const char* label;
        const char* car;
        List list;
        Expected expected;
    } cases[] = {
        // V8 320 hp static (300 + carb 20); reliability 250 + 10; half of 8,000.
        {"Brawler stock", "Brawler", {}, {320, 260, 4000}},
        // Flat six on its default turbo: 240 x 145 %; 300 - 60; half of 60,000.
        {"KestrelGT stock", "KestrelGT", {}, {348, 240, 30000}},
        // Rotary 180 + carb 20; 200 + 10; half of 3,500.
        {"Wisp stock", "Wisp", {}, {200, 210, 1750}},
        // 335 static x (100 + 30 + 10) % x (1.1 - 3 / 100); 250 - 40 - 10 - 25 + 15 - 5; 4,000 + 9,600.
        {"Brawler full", "Brawler", FullBrawler(), {335.0f * 140 / 100 * (1.1f - 0.03f), 185, 13600}},
        // Percentages add before they scale: 180 x (100 + 45 + 10) %.
        {"Wisp turbo and cam", "Wisp",
         {Entry("EngineInductionType", "", "Turbo"), Entry("EnginePart", "Camshaft", "CamRace")},
         {279, 115, 1750}},
        // A swap to another engine model, fitted with its NA defaults.
        {"Wisp with the V8", "Wisp", {Entry("EngineType", "EngineType", "V8Big", 4500)}, {320, 260, 6250}},
        // No such engine model: nothing fitted, the gearbox bonus alone.
        {"Brawler without engine", "Brawler", {Entry("EngineType", "EngineType", "NoEngine"), Entry("Gearbox", "Type", "2")},
         {0, 10, 4000}},
        // A part the engine does not have leaves its slot empty (the carb's 20 hp go).
        {"Brawler unknown intake", "Brawler", {Entry("EnginePart", "Intake", "Nitrous")}, {300, 250, 4000}},
    };
    for (const Case& c : cases) ExpectBuilt(f.Build(c.car, c.list), c.expected, c.label);
}

TEST(CarPower, ManualTuneAgainstTheEngineIdeals) {
    AssemblerFixture f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float afr, timing;
        float adjustment;
    } cases[] = {
        {0, 99, 1},          // no manual tune
        {130, 28, 1.1f},     // both ideals: 10 % more
        {120, 23, 0.95f},    // 15 units off
        {150, 38, 0.8f},     // 30 units off
        {130.9f, 28, 1.1f},  // truncated toward zero
        {250, 28, 0},        // far enough off to go negative: no power rather than negative
        {nan, 28, 1},        // a value that is not a number is no tune
    };
    for (const Case& c : cases) {
        PlacedCar car = f.Build("Brawler", {Floats("Tuning", "AFR", c.afr), Floats("Tuning", "Timing", c.timing)});
        const std::string label = "AFR " + std::to_string(c.afr) + " timing " + std::to_string(c.timing);
        EXPECT_NEAR(car.assembler->CalculateCarPower(), 320 * c.adjustment, 1e-3f) << label;
        EXPECT_NEAR(car.assembler->TuningPowerAdjustment, c.adjustment, 1e-6f) << label;
        EXPECT_GE(car.controller->engineTorque, 0) << label;
    }
}

TEST(CarPower, GearboxesSetRatiosAndReliability) {
    AssemblerFixture f;
    const std::vector<float> authored{-3.2f, 2.9f, 1.9f, 1.3f, 1.0f};
    struct Case {
        const char* text;
        float reliability;
        std::vector<float> ratios;
    } cases[] = {
        {"2", 270, {2.3f, 2.8f, 1.2f}},
        {"3", 265, {2.3f, 2.8f, 1.5f, 1.1f}},
        {"4", 260, {2.3f, 2.8f, 1.5f, 1.0f, 0.7f}},
        {"5", 255, {2.3f, 2.95f, 1.9f, 1.4f, 1.0f, 0.7f}},
        {"6", 250, {2.3f, 3.2f, 2.3f, 1.6f, 1.3f, 1.0f, 0.5f}},
        {"7", 260, authored},      // no such box
        {"Stock", 260, authored},  // the template's own
        {"five", 260, authored},   // not a number: as Stock
        {"5x", 260, authored},
        {"", 260, authored},
    };
    for (const Case& c : cases) {
        PlacedCar car = f.Build("Brawler", {Entry("Gearbox", "Type", c.text)});
        EXPECT_FLOAT_EQ(car.assembler->CalculateCarReliability(), c.reliability) << '"' << c.text << '"';
        EXPECT_EQ(car.controller->gearRatios, c.ratios) << '"' << c.text << '"';
    }
}

TEST(CarPower, ReliabilityClampsAndTyreFireFollowsTheParts) {
    AssemblerFixture f;
    PlacedCar car = f.Build("Brawler", {Entry("EnginePart", "Exhaust", "Zoomies")});
    EXPECT_EQ(car.assembler->TyreFireEnabled, 1);
    PlacedCar stock = f.Build("Brawler", {});
    EXPECT_EQ(stock.assembler->TyreFireEnabled, 0);
    stock.assembler->gearboxReliability = 5000;
    EXPECT_FLOAT_EQ(stock.assembler->CalculateCarReliability(), 1000);
    stock.assembler->gearboxReliability = -5000;
    EXPECT_FLOAT_EQ(stock.assembler->CalculateCarReliability(), 0);
}

TEST(CarPower, DiffRatioAndStability) {
    AssemblerFixture f;
    PlacedCar car = f.Build("Brawler", {Floats("Tuning", "DiffRatio", 3.5f), Floats("Tuning", "Stability", 0.4f)});
    EXPECT_FLOAT_EQ(car.controller->finalGearRatio, 5.0f);
    EXPECT_FLOAT_EQ(car.controller->carStability, 0.4f);
}

}  // namespace
