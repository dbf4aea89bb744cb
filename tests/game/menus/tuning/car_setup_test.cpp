/*
 * Drives the car set-up overlay through the names of its buttons and checks three places that must
 * agree: the overlay's own fields, the values stored per car in the preferences, and the car they
 * are applied to. The fixture builds a bare car and overlay by hand in an engine with a temporary
 * folder, so every test starts with an empty store. Most tests press the default button first,
 * since the steps and gear changes need a known starting point. The last test runs the whole game
 * with a script instead and reads the stored values afterwards.
 */
#include <cmath>
#include <memory>
#include <string>

#include <sstream>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_run.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/menus/tuning/car_setup.h"
#include "tests/support/temp_folder.h"

namespace {

// A car body with four engine wheels, a driving model and the overlay on it.
class CarSetupFixture {
public:
    explicit CarSetupFixture(int carIndex = 0) {
        engine_ = std::make_unique<engine::Engine>(engine::EngineSettings{});
        engine::PlatformDef def;
        def.dataFolder = folder_.path();
        engine_->AddSubsystem<engine::Platform>(0, def);
        engine_->AddSubsystem<engine::Input>(engine::Input::kSubsystemOrder).SetSource(&input);
        engine_->AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, folder_.path());
        Build(carIndex);
    }
    // The engine is destroyed before the input source and the folder that it was given.
    ~CarSetupFixture() { engine_.reset(); }

    // Can be called again on the same engine to stand for a reload of the scene: the members then
    // point to the new objects, while the preferences keep what was stored before.
    void Build(int carIndex) {
        car = engine::GameObject::Create("Car");
        body = car->AddComponent<engine::Rigidbody>();
        vc = car->AddComponent<VehicleController>();
        screen = engine::GameObject::Create("CarSetupScreen");
        screen->SetActive(false);
        controls = engine::GameObject::Create("CarControls");
        engine::GameObject* ui = engine::GameObject::Create("CarSetupUI");
        setup = ui->AddComponent<CarSetup>();
        // The index and the references are set before the frame below runs, so the overlay's start
        // already finds its car and reads the right set.
        setup->carIndex = carIndex;
        setup->carRigidbody = body;
        setup->m_VehicleController = vc;
        setup->carSetupScreen = screen;
        setup->carControls = controls;
        setup->titles1 = engine::GameObject::Create("titles1")->AddComponent<engine::Text>();
        setup->titles2 = engine::GameObject::Create("titles2")->AddComponent<engine::Text>();
        // Five pairs of buttons serve gears 2 to 6, since the first gear cannot be removed: one
        // gear shows no pair and six gears show all five.
        for (int i = 0; i < 5; ++i) {
            setup->gearPlus.emplace_back(engine::GameObject::Create("plus")->AddComponent<engine::Button>());
            setup->gearMinus.emplace_back(engine::GameObject::Create("minus")->AddComponent<engine::Button>());
        }
        engine_->RunFrame();
    }
    void Frame() { engine_->RunFrame(); }
    // A missing key comes back as NaN, which equals nothing, so a value that was never stored
    // fails any comparison instead of passing as 0.
    float PrefFloat(const std::string& key) const { return engine::Prefs::Current().GetFloat(key, NAN); }
    int ShownGearPairs() const {
        int n = 0;
        for (const auto& b : setup->gearPlus) n += b->gameObject().activeSelf();
        return n;
    }

    engine::ScriptedInput input;
    engine::GameObject* car = nullptr;
    engine::GameObject* screen = nullptr;
    engine::GameObject* controls = nullptr;
    engine::Rigidbody* body = nullptr;
    VehicleController* vc = nullptr;
    CarSetup* setup = nullptr;

private:
    testing_support::TempFolder folder_;
    std::unique_ptr<engine::Engine> engine_;
};

TEST(CarSetupDefaults, EachSetIsWrittenUnderItsOwnCar) {
    struct Case { int set; float mass, heightF, heightR, angle, power; } cases[] = {
        {0, 2000, 0.1f, 0.1f, 30, 500}, {1, 2000, 0.1f, 0.1f, 30, 500},
        {2, 2000, 0.15f, 0.2f, 40, 600}, {3, 2600, 0.15f, 0.2f, 30, 1000},
    };
    for (const Case& c : cases) {
        // A new fixture means a new folder, so no case can pass on values that an earlier set has
        // stored. The index becomes part of each key, as in "Car_2_carMass".
        CarSetupFixture f(c.set);
        f.setup->DoChange("00_DEFAULT");
        const std::string car = "Car_" + std::to_string(c.set) + "_";
        EXPECT_FLOAT_EQ(f.PrefFloat(car + "carMass"), c.mass) << "set " << c.set;
        EXPECT_FLOAT_EQ(f.PrefFloat(car + "springHeightFront"), c.heightF) << "set " << c.set;
        EXPECT_FLOAT_EQ(f.PrefFloat(car + "springHeightRear"), c.heightR) << "set " << c.set;
        EXPECT_FLOAT_EQ(f.PrefFloat(car + "maxTurnAngle"), c.angle) << "set " << c.set;
        EXPECT_FLOAT_EQ(f.PrefFloat(car + "carPower"), c.power) << "set " << c.set;
        EXPECT_FLOAT_EQ(f.PrefFloat(car + "springCoefficientRear"), 40000) << "set " << c.set;
        EXPECT_EQ(engine::Prefs::Current().GetInt(car + "gearCount", -1), 2) << "set " << c.set;
        EXPECT_EQ(engine::Prefs::Current().GetInt(car + "defaultsSet", -1), 1) << "set " << c.set;
        // Applied to the car: two forward gears, reverse -7, final drive 2.75.
        EXPECT_FLOAT_EQ(f.body->mass, c.mass) << "set " << c.set;
        // Reverse is at index 0, a zero ratio at index 1, and forward gear n at index n + 1. Two
        // gears therefore make four entries.
        EXPECT_EQ(f.vc->gearRatios, (std::vector<float>{-7, 0, 7.5f, 5.11f})) << "set " << c.set;
        EXPECT_FLOAT_EQ(f.vc->finalGearRatio, 2.75f) << "set " << c.set;
        EXPECT_FLOAT_EQ(f.vc->engineTorque, c.power) << "set " << c.set;
        // The number in the key is the index in the list and not the gear: index 6 is the fifth
        // gear, with a ratio of 2.
        EXPECT_FLOAT_EQ(f.PrefFloat(car + "gearRatios6"), 2) << "gears 3 to 6 wait in the store";
    }
    CarSetupFixture f;
    // The set is passed directly here and is not the overlay's own index. An unknown number must
    // write nothing, so the key is still missing.
    f.setup->SetDefaults(4);
    EXPECT_TRUE(std::isnan(f.PrefFloat("Car_4_carMass"))) << "only sets 0 to 3 exist";
}

TEST(CarSetupButtons, StepsAreAddedAndClamped) {
    // The steps start from set 0. One press takes the mass from 2000 to 2100, while 20 presses
    // down would reach 0 and stop at 500. The rear spring height starts at its lower limit of 0.1,
    // so five presses down leave it there.
    struct Case { const char* button; int presses; float CarSetup::*field; float expected; } cases[] = {
        {"01_CarMass+", 1, &CarSetup::carMass, 2100}, {"01_CarMass-", 20, &CarSetup::carMass, 500},
        {"01_SpringH F +", 1, &CarSetup::springHeightFront, 0.12f}, {"02_SpringH R -", 5, &CarSetup::springHeightRear, 0.1f},
        {"06_MaxAngle +", 30, &CarSetup::maxTurnAngle, 75}, {"07_CarPower -", 100, &CarSetup::carPower, 100},
        {"08_BrakesPowerFront +", 50, &CarSetup::brakesFrontPower, 7000},
        {"10_TractionFWD F -", 1, &CarSetup::tireForwardFrictionFront, 0.85f},
        {"13_TractionSIDE R +", 2, &CarSetup::tireSidewaysFrictionRear, 1.2f},
        {"05_FinalGear +", 1, &CarSetup::finalGearRatio, 2.8f},
    };
    for (const Case& c : cases) {
        CarSetupFixture f;
        f.setup->DoChange("00_DEFAULT");
        for (int i = 0; i < c.presses; ++i) f.setup->DoChange(c.button);
        // The tolerance allows for the rounding that builds up when a float step is added many
        // times.
        EXPECT_NEAR(f.setup->*c.field, c.expected, 1e-4f) << c.button << " x" << c.presses;
    }
}

TEST(CarSetupButtons, PowerIsStoredAndAppliedForItsCar) {
    // Set 2 starts with a power of 600, and two steps of 50 make 700. The overlay's text, the
    // store and the car must all show it.
    CarSetupFixture f(2);
    f.setup->DoChange("00_DEFAULT");
    f.setup->DoChange("07_CarPower +");
    f.setup->DoChange("07_CarPower +");
    EXPECT_FLOAT_EQ(f.vc->engineTorque, 700);
    EXPECT_FLOAT_EQ(f.PrefFloat("Car_2_carPower"), 700);
    EXPECT_NE(f.setup->titles1->text.find("CAR POWER: 700\n"), std::string::npos) << f.setup->titles1->text;
}

TEST(CarSetupGears, CountIsBoundedAndRatiosComeFromTheStore) {
    CarSetupFixture f;
    f.setup->DoChange("00_DEFAULT");
    f.setup->DoChange("04_NumOfGears -");
    // The second press would leave no gear at all, so the count stays at 1 and the list keeps
    // three entries: reverse, zero and first gear.
    f.setup->DoChange("04_NumOfGears -");
    EXPECT_EQ(f.setup->gearCount, 1);
    EXPECT_EQ(f.setup->gearRatios.size(), 3u);
    EXPECT_EQ(f.ShownGearPairs(), 0);
    // Five of the eight presses reach the limit of six gears and the rest change nothing. The
    // ratios of the added gears come from the values that the default set stored in advance.
    for (int i = 0; i < 8; ++i) f.setup->DoChange("04_NumOfGears +");
    EXPECT_EQ(f.setup->gearCount, 6);
    EXPECT_EQ(f.vc->gearRatios, (std::vector<float>{-7, 0, 7.5f, 5.11f, 3.5f, 2.75f, 2, 1.5f}));
    EXPECT_EQ(f.ShownGearPairs(), 5);
    EXPECT_NE(f.setup->titles2->text.find("GEAR RATIO 6: 1.500\n"), std::string::npos) << f.setup->titles2->text;
}

TEST(CarSetupGears, AMissingGearChangesNothingButStillSaves) {
    CarSetupFixture f;
    f.setup->DoChange("00_DEFAULT");       // two gears
    // Written straight into the field, past the buttons, so the value can reach the store and the
    // car only if the next press saves and applies everything.
    f.setup->carPower = 1234;              // changed on the overlay, not yet stored
    // With two gears the list ends at index 3, while the fourth gear would be at index 5. The
    // press must not lengthen the list or write past its end.
    f.setup->DoChange("10_Gear04 +");
    EXPECT_EQ(f.setup->gearRatios.size(), 4u);
    EXPECT_FLOAT_EQ(f.PrefFloat("Car_0_carPower"), 1234) << "every value saved";
    EXPECT_FLOAT_EQ(f.vc->engineTorque, 1234) << "and applied";
    f.setup->DoChange("07_Gear01 -");
    EXPECT_NEAR(f.setup->gearRatios[2], 7.45f, 1e-4f);
    // Reverse is negative, so plus moves it towards zero: -7 and a step of 0.05 give -6.95.
    f.setup->DoChange("06_Reverse +");
    EXPECT_NEAR(f.vc->gearRatios[0], -6.95f, 1e-4f);
}

TEST(CarSetupScreen, OpensWithTimeStoppedAndF8Toggles) {
    CarSetupFixture f;
    f.setup->DoChange("00_CARSETUP");
    EXPECT_TRUE(f.screen->activeSelf());
    EXPECT_FALSE(f.controls->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    f.setup->DoChange("00_SAVE");
    EXPECT_TRUE(f.controls->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    f.input.Hold(engine::Key::F8);
    f.Frame();
    EXPECT_TRUE(f.screen->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    // One frame passes with the key up, so that the second hold counts as a new press and not as
    // the first one going on.
    f.input.Release(engine::Key::F8);
    f.Frame();
    f.input.Hold(engine::Key::F8);
    f.Frame();
    EXPECT_FALSE(f.screen->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST(CarSetupStore, AStoredSetIsTakenUpAtStart) {
    CarSetupFixture f(1);
    f.setup->DoChange("00_DEFAULT");
    f.setup->DoChange("01_CarMass+");          // 2100 stored
    f.Build(1);                                // the scene again: authored 1600 on the new overlay
    // The new overlay must have read 2100 from the store for this step to give 2200. Had it kept
    // its authored 1600, the result would be 1700.
    f.setup->DoChange("01_CarMass+");
    EXPECT_FLOAT_EQ(f.PrefFloat("Car_1_carMass"), 2200) << "the stored tune goes on, not the authored value";
}

}  // namespace

namespace {

// In the test drive: F8, the default set, a power step and a third gear, then driving on.
TEST(CarSetupRun, TheTestDriveOverlayStoresWhatItsButtonsSet) {
    testing_support::TempFolder data;
    // The arguments are string views and own no text, so the path and the script name are kept in
    // named strings that live until the run has ended.
    const std::string dataText = data.path().string();
    const std::string script = std::string(GAME_CONTENT_DIR) + "/scripts/car_setup_overlay.json";
    std::vector<std::string_view> args = {"--headless", "--new-profile", "--data", dataText, "--seed", "1",
                                          "--scene", "ZZTestDrive Tuning", "--script", script};
    std::ostringstream out, err;
    ASSERT_EQ(app::Main(args, out, err), 0) << err.str() << out.str();
    // The game's own engine is finished by now. A second one, with nothing but the preferences,
    // opens the same folder and so sees only what the run wrote to disk.
    engine::Engine engine{engine::EngineSettings{}};
    engine::Prefs& prefs = engine.AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, data.path());
    // The default power of 500 and one step of 50 make 550. The fallback of 0 would fail all three
    // checks if a key were missing.
    EXPECT_FLOAT_EQ(prefs.GetFloat("Car_0_carPower", 0), 550);
    EXPECT_EQ(prefs.GetInt("Car_0_gearCount", 0), 3);
    // Index 4 is the third gear, the one the script adds to the two default gears.
    EXPECT_FLOAT_EQ(prefs.GetFloat("Car_0_gearRatios4", 0), 3.5f);
}

}  // namespace
