// The authored cars and engines load and build as the assembler expects them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "assembler_fixture.h"
#include "engine/core/content.h"
#include "engine/render/text_mesh.h"
#include "game/car/assembly/number_plate.h"
#include "game/car/assembly/part_details.h"
#include "game/car/effects/car_pieces.h"
#include "game/car/judge/player_status.h"

namespace {

// A bad file is reported by path and the loop goes on, so one run lists all the failures. A
// missing folder makes the directory iterator throw, which fails the test as well.
TEST(CarContent, EveryAuthoredTemplateLoads) {
    AssemblerFixture f;
    int checked = 0;
    for (const char* folder : {"Cars", "Engines", "SoundSets", "Effects"}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(GAME_CONTENT_DIR) / "resources" / folder)) {
            if (entry.path().extension() != ".json") continue;
            EXPECT_NO_THROW(engine::CheckContentFile(entry.path())) << entry.path();
            ++checked;
        }
    }
    // The lower bound of 8 keeps the test from passing on empty folders; it is a minimum, so added
    // content doesn't break it.
    EXPECT_GE(checked, 3 + 3 + 1 + 1);
}

TEST(CarContent, TheGeneratedFilesAreInStepWithTheGenerator) {
    // Needs python3 on the machine that runs the tests. The script path is quoted so that a source
    // directory with spaces still works.
    const std::string command = "python3 \"" GAME_SOURCE_DIR "/tools/content/generate_cars.py\" --check";
    EXPECT_EQ(std::system(command.c_str()), 0) << "run tools/content/generate_cars.py and commit its output";
}

// The three cars differ in type and engine, and between them cover all-wheel and rear-wheel drive.
TEST(CarContent, TheCatalogueCoversEveryRule) {
    AssemblerFixture f;
    struct Case {
        const char* car;
        const char* type;
        const char* engine;
        const char* drive;
    } cases[] = {
        {"KestrelGT", "Premium", "FlatSix", "AWD"},
        {"Brawler", "Wrecker", "V8Big", "RWD"},
        {"Wisp", "Barn", "RotaryTwin", "RWD"},
    };
    for (const Case& c : cases) {
        PlacedCar car = f.Place(c.car);
        ASSERT_TRUE(car) << c.car;
        EXPECT_EQ(car.details->CarType, c.type) << c.car;
        EXPECT_EQ(car.details->EngineType, c.engine) << c.car;
        // Place alone must bring the engine type from the details to the assembler; no parts list
        // has been applied yet.
        EXPECT_EQ(car.assembler->EngineTypeSelected, c.engine) << c.car;
        // Indexed by the driveTrain value, so the order here has to match the enum. EXPECT_STREQ
        // compares the text and not the pointers.
        const char* drives[] = {"FWD", "RWD", "AWD", "NOWD"};
        EXPECT_STREQ(drives[static_cast<int>(car.controller->driveTrain)], c.drive) << c.car;
        EXPECT_EQ(car.assembler->EngineCollection.size(), 3u) << c.car;
        EXPECT_EQ(car.assembler->WheelsCollection.size(), 3u) << c.car;
        EXPECT_TRUE(car.assembler->TyreFL && car.assembler->TyreRR) << c.car;
        EXPECT_EQ(car.assembler->PlateText.size(), 2u) << c.car;
        EXPECT_TRUE(car.assembler->roofAnchor) << c.car;
        EXPECT_TRUE(car.assembler->EngineHolder) << c.car;
        // The engine collection is a stock to choose from and must be switched off on a prepared
        // car.
        EXPECT_FALSE(car.assembler->EngineCollectionGO->activeSelf()) << c.car;
    }
    PlacedCar pro = f.Place("KestrelGT");
    EXPECT_EQ(pro.assembler->liveryList.size(), 3u);
    EXPECT_EQ(pro.assembler->ProWheelsFL.size(), 2u);
    EXPECT_TRUE(pro.Shown("Wheel_FL/WheelFL/ProSpoke"));
    EXPECT_FALSE(pro.Shown("Wheel_FL/WheelFL/ProMesh"));
    // Every engine offers parts for all three inductions.
    for (const char* engineName : {"V8Big", "FlatSix", "RotaryTwin"}) {
        // The loaded template is inspected directly; nothing is placed, as only its flags are
        // read.
        engine::GameObject* model = engine::Resources::Load(std::string("Engines/Engine_") + engineName);
        ASSERT_TRUE(model) << engineName;
        int na = 0, blown = 0, turbo = 0;
        // Only direct children are visited, and one without PartDetails stops the test, so loose
        // helper objects can't sit at this level of an engine.
        for (engine::Transform* part : model->transform().children()) {
            auto* d = part->gameObject().GetComponent<PartDetails>();
            ASSERT_TRUE(d) << engineName << " " << part->gameObject().name;
            // The flags are added as 0 or 1, and a part flagged for several inductions counts in
            // each of them.
            na += d->EngineDefault;
            blown += d->EngineDefaultBlown;
            turbo += d->EngineDefaultTurbo;
        }
        EXPECT_GT(na, 0) << engineName;
        EXPECT_GT(blown, 0) << engineName;
        EXPECT_GT(turbo, 0) << engineName;
    }
}

// The plate label goes to the two plates only; the dashboard's gear digit keeps
// showing the gear and follows each change.
TEST(CarContent, PlatesTakeTheLabelAndTheGearDigitFollowsTheGear) {
    AssemblerFixture f;
    int cars = 0;
    // The cars are found by listing the folder, so a newly added car is covered without changing
    // this test.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(GAME_CONTENT_DIR) / "resources" / "Cars")) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().stem().string();
        PlacedCar car = f.Place(name);
        ASSERT_TRUE(car) << name;
        ++cars;
        // The gear is set by hand here: the driving model's own gearbox stays out of it.
        car.controller->SetEnabled(false);
        car.details->CarLabel = "SMOKY1";
        car.assembler->ApplyCustomisations({});
        ASSERT_EQ(car.assembler->PlateText.size(), 2u) << name;
        for (auto& plate : car.assembler->PlateText) {
            EXPECT_EQ(plate->text, "SMOKY1") << name;
            // The text has to hang below a NumberPlate; this is what tells a plate from other text
            // on the car, such as the gear digit.
            EXPECT_TRUE(plate->GetComponentInParent<NumberPlate>()) << name << ": only plates take the label";
        }
        engine::GameObject* digitObject = car.Find("Dashboard/GearDigit");
        ASSERT_TRUE(digitObject) << name;
        auto* digit = digitObject->GetComponent<GaugeDigital>();
        ASSERT_TRUE(digit) << name;
        ASSERT_TRUE(digit->gearText) << name;
        // One frame has to pass before the digit knows its controller and shows a gear.
        f.run().RunFrames(1);
        EXPECT_EQ(digit->vehicleController.Get(), car.controller) << name;
        EXPECT_EQ(digit->gearText->text, "1") << name << ": a car starts in first gear";

        struct Shift { int gear; const char* shown; };
        // The row includes a jump from 3 to 0, which must blank the digit, and ends in gear 1,
        // which the check after the loop relies on.
        for (const Shift s : {Shift{2, "2"}, Shift{3, "3"}, Shift{0, ""}, Shift{1, "1"}}) {
            car.controller->currentGear = s.gear;
            f.run().RunFrames(1);
            EXPECT_EQ(digit->gearText->text, s.shown) << name << " in gear " << s.gear << " (0 is reverse)";
        }
        // No frame runs between this call and the check. Otherwise the digit would redraw itself
        // and hide a plate label written over it.
        car.assembler->SetNumberPlates();
        EXPECT_EQ(digit->gearText->text, "1") << name << ": writing the plates leaves the digit alone";
        engine::Object::Destroy(car.root);
        // The extra frame lets the removal take effect before the next car is placed.
        f.run().RunFrames(1);
    }
    // Guards against an empty folder, where the loop would check nothing.
    EXPECT_GE(cars, 3);
}

}  // namespace
