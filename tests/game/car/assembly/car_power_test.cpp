// Power, reliability, torque and value of the authored cars, by the fitting rules.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "assembler_fixture.h"
#include "game/car/assembly/part_details.h"
#include "game/car/judge/player_status.h"

namespace {

using List = std::vector<OwnedCarSelection>;

// What a finished build should report: power in hp after percentages and tune, reliability after
// clamping, and value as half the price plus the entries.
struct Expected {
    float power;
    float reliability;
    float value;
};

// Checks the calculated figures together with the places the build stores them: torque is four
// times the power, and the reliability is passed on as the engine temperature modifier. Because it
// is a function of its own, a failed assertion leaves only this helper and the caller goes on to
// its next case.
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
    // The prices add up to 9,600. The tune is 131 against an ideal of 130 and 26 against 28, so it
    // is 1 + 2 = 3 units off.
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
    // For the full Brawler the figures run 335 x 1.4 = 469, then x 1.07 = 501.83 hp, so the torque
    // has to be about 2,007.3.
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

// One engine part's record, as a case rewrites it on the fitted engine.
struct PartRecord {
    // For a Percentage part this is a level around 100, not a bonus: 150 adds 50 points, 80 takes
    // 20 away. For a Static part it is plain horsepower.
    int power;
    const char* type;
    float reliability = 0;
    bool shown = true;
    const char* partType = "EnginePart";
    // Ideals count only on a record whose part type is Engine. The defaults of 0 let the other
    // records leave them out.
    int idealAFR = 0, idealTiming = 0;
};

struct RuleCase {
    const char* label;
    PartRecord root;
    std::vector<PartRecord> parts;
    // An afr of 0 means there is no manual tune, whatever the timing says. A timing of 0 beside a
    // set afr isn't ignored: it counts as its full distance from the ideal.
    int afr = 0, timing = 0;  // the car's manual tune
    float gearbox = 0;
    float power;
    float reliability;
};

// The fitted V8's root and first parts rewritten from the case, every other part hidden.
void Rewrite(PlacedCar& car, const RuleCase& c) {
    engine::GameObject* engine = car.Find("CarMesh/Engine/Engine_V8Big(Clone)");
    ASSERT_TRUE(engine);
    // The child pointers are copied into a vector so that the part at index i in a case can be
    // written to the child at index i.
    std::vector<engine::Transform*> children(engine->transform().children().begin(), engine->transform().children().end());
    // Without this, a case with more parts than the engine has children would lose the surplus
    // without notice and test something other than what it says.
    ASSERT_GE(children.size(), c.parts.size());
    auto write = [](PartDetails& d, const PartRecord& r) {
        d.EnginePartPower = r.power;
        d.EnginePartPowerType = r.type;
        d.EngineReliability = r.reliability;
        d.IdealAFR = r.idealAFR;
        d.IdealIgnitionTiming = r.idealTiming;
    };
    write(*engine->GetComponent<PartDetails>(), c.root);
    for (std::size_t i = 0; i < children.size(); ++i) {
        engine::GameObject& part = children[i]->gameObject();
        // Children beyond the case's parts are switched off, and hidden parts don't count. That is
        // why the loop can leave their records as an earlier case wrote them.
        part.SetActive(i < c.parts.size() && c.parts[i].shown);
        if (i >= c.parts.size()) continue;
        auto* d = part.GetComponent<PartDetails>();
        ASSERT_TRUE(d);
        write(*d, c.parts[i]);
        // Set on the children only: the root keeps the part type it already has, so partType in a
        // root record has no effect. A case uses this to turn a child into a second Engine record.
        d->PartType = c.parts[i].partType;
    }
    car.details->TuningAFR = c.afr;
    car.details->TuningIgnitionTiming = c.timing;
    // Writes the tune and the gearbox figure straight to where the calculations read them. Going
    // through ApplyCustomisations would fit a new engine and lose the rewritten records.
    car.assembler->gearboxReliability = c.gearbox;
}

// Each case states the sum it expects. Power is the static total times (100 + the points of the
// percentage parts) %, then times 1.1 less a hundredth per unit off the ideals. With ideals of 130
// and 25, a tune of 120 and 20 is 10 + 5 = 15 units off, which gives 0.95.
TEST(CarPower, PowerAndReliabilityRulesOnOneEngine) {
    AssemblerFixture f;
    const PartRecord root100{100, "Static", 0, true, "Engine", 130, 25};
    const PartRecord pct150{150, "Percentage"};
    // The order of the reliability steps shows in the cases just outside the range: 1,005 - 10
    // must give 995, where clamping the parts first would give 990, and -5 + 10 must give 5, not
    // 10. In the last case a percentage of 1 takes off 99 points, so 101 hp becomes 1.01.
    const RuleCase cases[] = {
        {"root alone", root100, {}, 0, 0, 0, 100, 0},
        {"one percentage part", root100, {pct150}, 0, 0, 0, 150, 0},
        {"percentages add before they scale", root100, {pct150, {120, "Percentage"}}, 0, 0, 0, 170, 0},
        {"below 100 per cent lowers", root100, {{80, "Percentage"}}, 0, 0, 0, 80, 0},
        {"static parts add before the scale", root100, {{20, "Static"}, pct150}, 0, 0, 0, 180, 0},
        {"hidden parts count for nothing", root100, {{150, "Percentage", 40, false}, {50, "Static", 500, false}},
         0, 0, 0, 100, 0},
        {"another power type counts neither way", root100, {{500, "Boost", 7}}, 0, 0, 0, 100, 7},
        {"no static power, no power", {0, "Static"}, {pct150}, 0, 0, 0, 0, 0},
        // Manual tune against the root's ideals 130 / 25.
        {"tune on both ideals", root100, {pct150}, 130, 25, 0, 150 * 1.1f, 0},
        {"tune 15 units off", root100, {pct150}, 120, 20, 0, 150 * 0.95f, 0},
        {"timing alone is no tune", root100, {pct150}, 0, 40, 0, 150, 0},
        {"an unset timing counts as off", root100, {pct150}, 130, 0, 0, 150 * 0.85f, 0},
        {"deviations above and below add", root100, {}, 140, 15, 0, 100 * 0.9f, 0},
        {"the last engine record met gives the ideals", root100,
         {{0, "Static", 0, true, "Engine", 120, 20}}, 130, 25, 0, 100 * 0.95f, 0},
        // Reliability: parts plus the gearbox, clamped after the sum.
        {"parts over the top", {100, "Static", 1200}, {}, 0, 0, -10, 100, 1000},
        {"parts below nothing", {100, "Static", -10}, {{1, "Static", -20}}, 0, 0, 0, 101, 0},
        {"the gearbox lifts a negative sum", {100, "Static", -5}, {}, 0, 0, 10, 100, 5},
        {"the gearbox lowers a sum over the top", {100, "Static", 1005}, {}, 0, 0, -10, 100, 995},
        {"parts add up", {100, "Static", 250.5f}, {{1, "Static", 12.25f}, {1, "Percentage", 100}}, 0, 0, 5, 1.01f, 367.75f},
    };
    // One car serves all cases, since Rewrite sets the root, the visible parts, the tune and the
    // gearbox figure again each time.
    PlacedCar car = f.Build("Brawler", {});
    for (const RuleCase& c : cases) {
        Rewrite(car, c);
        EXPECT_FLOAT_EQ(car.assembler->CalculateCarPower(), c.power) << c.label;
        EXPECT_FLOAT_EQ(car.assembler->CalculateCarReliability(), c.reliability) << c.label;
    }
}

// The price is halved as an integer and the entries are added as floats: 25,001 gives 12,500, plus
// 500 and 1,250 makes 14,250. A price of 3 gives 1, plus 0.5 makes 1.5. Negative entries are
// subtracted, so 10 with -3 gives 2.
TEST(CarPower, ValueIsHalfThePriceTruncatedPlusTheEntries) {
    AssemblerFixture f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int price;
        std::vector<float> values;
        float value;
    } cases[] = {
        {25001, {500, 1250}, 14250},
        {1, {}, 0},
        {0, {}, 0},
        {8000, {0, 0}, 4000},
        {3, {0.5f}, 1.5f},
        {10, {-3}, 2},
        // A damaged entry from another device or the cloud adds nothing.
        {25001, {500, nan, 1250, inf, -inf}, 14250},
    };
    PlacedCar car = f.Build("Brawler", {});
    for (const Case& c : cases) {
        car.details->Price = c.price;
        // Must be emptied for each case, since the car is shared and prices from the case before
        // would still be counted.
        car.assembler->CarInformation.clear();
        for (float v : c.values) car.assembler->CarInformation.push_back(Entry("BodyPart", "Bonnet", "BonnetScoop", v));
        EXPECT_FLOAT_EQ(car.assembler->CalculateCarValue(), c.value) << c.price << " with " << c.values.size() << " entries";
    }
}

// Sends the tune through the parts list, so reading the entries is tested together with the
// formula. This engine's ideals are 130 and 28: 150 and 38 are 20 + 10 = 30 units off, giving 0.8,
// and 250 is 120 off, where 1.1 - 1.2 would be negative and is held at 0.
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
        // Torque follows from power, so a negative adjustment that wasn't held at 0 would show up
        // here as negative torque.
        EXPECT_GE(car.controller->engineTorque, 0) << label;
    }
}

// The stock Brawler stands at 260, so the boxes add +10, +5, 0, -5 and -10 from two-speed to
// six-speed. A ratio list has one element more than the box has speeds. Text that isn't wholly a
// number, such as 5x, must not be read as its leading digit.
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

// Fits the Zoomies, then takes them off with an empty list. The tyre fire flag outlives the part,
// but it belongs to the one car: a newly built stock Brawler starts at 0.
TEST(CarPower, ReliabilityClampsAndTyreFireFollowsTheParts) {
    AssemblerFixture f;
    PlacedCar car = f.Build("Brawler", {Entry("EnginePart", "Exhaust", "Zoomies")});
    EXPECT_EQ(car.assembler->TyreFireEnabled, 1);
    car.assembler->ApplyCustomisations(List{});
    EXPECT_FALSE(car.Shown("CarMesh/Engine/Engine_V8Big(Clone)/Zoomies"));
    EXPECT_EQ(car.assembler->TyreFireEnabled, 1);  // once allowed, it stays on this car
    PlacedCar stock = f.Build("Brawler", {});
    EXPECT_EQ(stock.assembler->TyreFireEnabled, 0);
    // Set after the build to push the sum far past both ends. The result has to stop at 1,000 and
    // at 0 however large the gearbox share is.
    stock.assembler->gearboxReliability = 5000;
    EXPECT_FLOAT_EQ(stock.assembler->CalculateCarReliability(), 1000);
    stock.assembler->gearboxReliability = -5000;
    EXPECT_FLOAT_EQ(stock.assembler->CalculateCarReliability(), 0);
}

// The two tuning entries are treated differently: a DiffRatio of 3.5 is converted and gives a
// final drive of 5.0, while Stability reaches the controller unchanged.
TEST(CarPower, DiffRatioAndStability) {
    AssemblerFixture f;
    PlacedCar car = f.Build("Brawler", {Floats("Tuning", "DiffRatio", 3.5f), Floats("Tuning", "Stability", 0.4f)});
    EXPECT_FLOAT_EQ(car.controller->finalGearRatio, 5.0f);
    EXPECT_FLOAT_EQ(car.controller->carStability, 0.4f);
}

}  // namespace
