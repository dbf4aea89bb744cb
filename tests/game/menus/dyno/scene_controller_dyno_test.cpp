/*
 * Drives the dyno room scene in a real engine instance and checks what the player sees against
 * what the profile stores. A fixture builds a profile with one owned car, saves it, loads the
 * scene and hands out the scene controller; tests then press buttons, move sliders or step frames,
 * and read back both the widgets and the car's parts list. The same parts list feeds a car in at
 * the start and shows what the controller stored, so a second scene load can test persistence. One
 * test skips the fixture and runs the whole application from a script instead.
 */
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <sstream>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_run.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/line_graph.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/catalogue_records.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/menus/dyno/induction_sound_button.h"
#include "game/menus/dyno/scene_controller_dyno.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

namespace {

// Builds a stored tuning entry in the form the tests later read back: the number sits in
// flOption1, and the fields not set here keep their defaults.
OwnedCarSelection Tune(const char* sub, float value) {
    OwnedCarSelection e;
    e.Category = "Tuning";
    e.SubCategory = sub;
    e.flOption1 = value;
    return e;
}

// Tests override single fields through designated initialisers, which C++ requires in declaration
// order, so reordering these members can break a test that names more than one.
struct DynoSetup {
    std::string carName = "Brawler";
    int levelPoints = 20000;       // car level 7: tuning open
    std::vector<OwnedCarSelection> partsList = {};
};

// The dyno room on the game's content, with one owned car selected. Frames are 1/60 s.
class DynoFixture {
public:
    // Order matters here: the subsystems are added first, then the profile object is created,
    // filled and saved, and only then is the scene loaded, so the controller starts with the car
    // already selected. The fixed random seed keeps runs repeatable.
    explicit DynoFixture(DynoSetup setup = {}) {
        engine_ = std::make_unique<engine::Engine>(engine::EngineSettings{});
        engine::PlatformDef def;
        def.dataFolder = folder_.path();
        engine_->AddSubsystem<engine::Platform>(0, def);
        engine_->AddSubsystem<engine::Input>(engine::Input::kSubsystemOrder).SetSource(&input);
        engine_->AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, folder_.path());
        engine::Random::Current().InitState(1);
        profile = engine::GameObject::Create("GameData")->AddComponent<MyGameData>();
        OwnedCar car;
        car.CarName = setup.carName;
        car.CarID = "car-1";
        car.CarLabel = "PLATE";
        car.CarLevelPoints = setup.levelPoints;
        car.PartsList = setup.partsList;
        profile->OwnedCars = {car};
        // Must equal the CarID given above, since the selection is made by ID and not by position
        // in OwnedCars.
        profile->SelectedCarID = "car-1";
        profile->coins = 1000;
        profile->Save();
        Load();
    }
    ~DynoFixture() { engine_.reset(); }

    // The frame between loading and searching lets the scene come up before its controller is
    // looked up. Calling this again replaces the dyno pointer, so widget pointers taken from the
    // earlier visit must not be reused. The profile pointer is not refreshed, so the GameData
    // object has to survive the scene change.
    void Load() {
        engine::SceneManager::LoadScene("14 - Dyno Room");
        engine_->RunFrame();
        dyno = engine::FindObjectOfType<SceneControllerDyno>();
    }
    void Frames(int n) { engine_->RunFrames(n); }
    // Runs until the power run has passed its limit (or a minute has gone).
    int RunToLimit() {
        int frames = 0;
        // The cap of 3600 frames is 60 seconds at 1/60 s. Reaching it is not reported as a failure
        // here, so callers must check hitmax themselves.
        while (dyno->hitmax != 1 && frames < 3600) {
            Frames(1);
            ++frames;
        }
        return frames;
    }
    // Returns the last match, or null when there is none. The pointer leads into the PartsList
    // vector, so it can dangle once an entry is added; fetch it again after a change.
    const OwnedCarSelection* Entry(const char* cat, const char* sub) const {
        const OwnedCarSelection* found = nullptr;
        for (const OwnedCarSelection& e : profile->OwnedCars[0].PartsList)
            if (e.Category == cat && e.SubCategory == sub) found = &e;
        return found;
    }
    // A missing entry gives NAN, which compares unequal to any number, so both EXPECT_EQ and
    // EXPECT_NEAR fail on it instead of mistaking it for a stored 0.
    float Stored(const char* sub) const {
        const OwnedCarSelection* e = Entry("Tuning", sub);
        return e ? e->flOption1 : NAN;
    }

    engine::ScriptedInput input;
    MyGameData* profile = nullptr;
    SceneControllerDyno* dyno = nullptr;

private:
    // Members are destroyed in reverse order, so the folder and the scripted input, both declared
    // before the engine, outlive the engine that was given them.
    testing_support::TempFolder folder_;
    std::unique_ptr<engine::Engine> engine_;
};

TEST(DynoStart, BuildsTheSelectedCarAndShowsItsStoredTune) {
    DynoFixture f({.partsList = {Tune("AFR", 140),
                                 Tune("Timing", 28),
                                 Tune("DiffRatio", 3.9f),
                                 Tune("Stability", 1.4f)}});
    ASSERT_NE(f.dyno, nullptr);
    ASSERT_NE(f.dyno->LoadedCarController.Get(), nullptr);
    EXPECT_EQ(f.dyno->LoadedCarIndex, 0);
    EXPECT_TRUE(f.dyno->TglCustomTune->isOn());
    EXPECT_FLOAT_EQ(f.dyno->SliderAFR->value(), 140);
    EXPECT_FLOAT_EQ(f.dyno->SliderIgnitionTiming->value(), 28);
    // The slider counts steps of 0.2 up from a ratio of 2.7, so a stored 3.9 sits at position 6.
    // The tolerance absorbs float rounding in the division.
    EXPECT_NEAR(f.dyno->SliderDiffRatio->value(), 6, 1e-3f) << "(3.9 - 2.7) / 0.2";
    EXPECT_EQ(f.dyno->txtDiffRatio->text, "3.9");
    EXPECT_NEAR(f.dyno->SliderStability->value(), 1.4f, 1e-4f);
    EXPECT_TRUE(f.dyno->SliderDiffRatio->interactable);
    EXPECT_EQ(f.dyno->EngineSoundList.size(), 2u) << "the sets of the car's V8";
    EXPECT_EQ(f.dyno->txtEngineSoundDescription->text, "ADJUST ENGINE SOUND");
}

// Guards against scene start overwriting stored values while it sets up its sliders. Position 7
// stores 2.7 + 7 x 0.2 = 4.1. Two visits are made so that an error which builds up with repeated
// loading shows as well.
TEST(DynoStart, RevisitingKeepsTheStoredRatioAndStability) {
    DynoFixture f({.partsList = {Tune("AFR", 135),
                                 Tune("Timing", 27)}});
    f.dyno->AdjustDiffRatio(7);
    f.dyno->AdjustStability(1.6f);
    for (int visit = 0; visit < 2; ++visit) {
        f.Load();
        EXPECT_NEAR(f.Stored("DiffRatio"), 4.1f, 1e-4f) << "visit " << visit;
        EXPECT_NEAR(f.Stored("Stability"), 1.6f, 1e-4f) << "visit " << visit;
        EXPECT_NEAR(f.dyno->SliderDiffRatio->value(), 7, 1e-3f) << "visit " << visit;
        // The controller receives the stored ratio plus 1.5, here 5.6. The sum must not find its
        // way back into the profile, or the next visit would add 1.5 again and give 7.1.
        EXPECT_NEAR(f.dyno->LoadedCarController->finalGearRatio, 4.1f + 1.5f, 1e-4f) << "visit " << visit;
        EXPECT_NEAR(f.dyno->LoadedCarController->carStability, 1.6f, 1e-4f) << "visit " << visit;
        EXPECT_EQ(f.Stored("AFR"), 135) << "visit " << visit;
    }
}

TEST(DynoStart, LevelGateLocksTuningAndSounds) {
    DynoFixture f({.levelPoints = 4000});   // level 3
    EXPECT_FALSE(f.dyno->engineTuningActive);
    EXPECT_FALSE(f.dyno->TglCustomTune->interactable);
    EXPECT_EQ(f.dyno->TglCustomTune->GetComponent<engine::Image>()->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    // Browsing and applying are called directly on the controller, so the refusal has to come from
    // its own level check and not from a greyed-out button.
    f.dyno->NextSoundSet();
    f.dyno->ApplySoundSet();
    EXPECT_TRUE(f.dyno->PanelNotification->activeSelf());
    EXPECT_EQ(f.dyno->NotificationText->text, "Engine Tuning unlocked at Vehicle Level 5.");
    EXPECT_EQ(f.Entry("EngineSound", "SoundSet"), nullptr);
    // Calls the handler although the toggle is not interactable, to show that the lock also covers
    // this path.
    f.dyno->ToggleTuning(true);
    EXPECT_EQ(f.Entry("Tuning", "AFR"), nullptr) << "a locked tune stores nothing";
}

TEST(DynoTuning, SliderShowsWhatIsStored) {
    DynoFixture f;
    // Covers both ends of the slider and two positions between: 2.7 + 0 x 0.2 = 2.7 and 2.7 + 10 x
    // 0.2 = 4.7.
    struct Case { float slider; float stored; const char* shown; } cases[] = {
        {4, 3.5f, "3.5"}, {0, 2.7f, "2.7"}, {10, 4.7f, "4.7"}, {6, 3.9f, "3.9"},
    };
    for (const Case& c : cases) {
        // The slider is enabled by hand and the tuning toggle stays off, so the stored ratio comes
        // from the slider move and not from the toggle's starting tune.
        f.dyno->SliderDiffRatio->interactable = true;
        f.dyno->SliderDiffRatio->SetValue(c.slider);
        EXPECT_NEAR(f.Stored("DiffRatio"), c.stored, 1e-4f) << c.slider;
        EXPECT_EQ(f.dyno->txtDiffRatio->text, c.shown) << c.slider;
        // Checks that the conversion back is the exact inverse, for example (3.5 - 2.7) / 0.2 = 4.
        // If the two formulas drifted apart, a reloaded scene would show a different position from
        // the one the player chose.
        EXPECT_NEAR(SceneControllerDyno::DiffRatioSliderValue(f.Stored("DiffRatio")), c.slider, 1e-4f) << c.slider;
    }
}

TEST(DynoTuning, ToggleStoresAStartingTuneAndNeutralGearing) {
    DynoFixture f;
    EXPECT_FALSE(f.dyno->TglCustomTune->isOn()) << "an untuned car";
    EXPECT_FALSE(f.dyno->SliderAFR->interactable);
    // Goes through the widget, so the link from the toggle to the controller is tested along with
    // the storing.
    f.dyno->TglCustomTune->SetIsOn(true);
    EXPECT_EQ(f.Stored("AFR"), 130);
    EXPECT_EQ(f.Stored("Timing"), 25);
    EXPECT_NEAR(f.Stored("DiffRatio"), 3.5f, 1e-5f);
    EXPECT_EQ(f.Stored("Stability"), 1);
    EXPECT_NEAR(f.dyno->SliderDiffRatio->value(), 4, 1e-4f) << "the slider stands for the 3.5 it stored";
    EXPECT_EQ(f.dyno->txtDiffRatio->text, "3.5");
    EXPECT_FLOAT_EQ(f.dyno->SliderAFR->value(), 130);
    EXPECT_EQ(f.dyno->LoadedCarDetails()->TuningAFR, 130);
    EXPECT_TRUE(f.dyno->SliderAFR->interactable);
    // One slider move has to reach two places: the profile entry, and the details of the car
    // already loaded in the scene.
    f.dyno->SliderAFR->SetValue(141.0f);
    EXPECT_EQ(f.Stored("AFR"), 141);
    EXPECT_EQ(f.dyno->LoadedCarDetails()->TuningAFR, 141);
    f.dyno->TglCustomTune->SetIsOn(false);
    // Switching off writes zeros into the AFR and timing entries and leaves them in the list, so
    // an entry holding 0 stands for untuned.
    EXPECT_EQ(f.Stored("AFR"), 0);
    EXPECT_EQ(f.Stored("Timing"), 0);
    EXPECT_FALSE(f.dyno->SliderDiffRatio->interactable);
    int tuning = 0;
    // Counts entries directly because Entry returns only the last match and would hide duplicates
    // left by the on, adjust and off steps.
    for (const OwnedCarSelection& e : f.profile->OwnedCars[0].PartsList) tuning += e.Category == "Tuning";
    EXPECT_EQ(tuning, 4) << "one entry per value, updated in place";
}

TEST(DynoSounds, SetsWrapAndTheEquippedOneIsStored) {
    DynoFixture f;
    ASSERT_EQ(f.dyno->EngineSoundList.size(), 2u);
    // With two sets the index goes 0, back to 1, forward to 0 by wrapping, then to 1 again, so the
    // set applied below is not the one the scene started on.
    f.dyno->PrevSoundSet();
    EXPECT_EQ(f.dyno->selectedSoundSetID, 1) << "back from the first wraps to the last";
    EXPECT_TRUE(f.dyno->btnEngineSoundEquip->interactable);
    f.dyno->NextSoundSet();
    EXPECT_EQ(f.dyno->selectedSoundSetID, 0);
    f.dyno->NextSoundSet();
    f.dyno->ApplySoundSet();
    const OwnedCarSelection* e = f.Entry("EngineSound", "SoundSet");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->strOption1, f.dyno->EngineSoundList[1]->resourceName);
    EXPECT_EQ(e->value, 0);
    // The equip button is enabled while the shown set differs from the equipped one, and goes off
    // again once that set is stored.
    EXPECT_FALSE(f.dyno->btnEngineSoundEquip->interactable);
}

// The graph's points follow the curve at each rpm step: torque c x (B - 55),
// power c x B x rpm / 5252, B = 200 untuned and 220 at the engine's ideal tune.
TEST(DynoPowerRun, GraphPointsFollowTheCurveAndTheTune) {
    // The third case is 10 below the ideal in both AFR and timing, 20 in total, and B drops by 40,
    // from 220 to 180. For scale, a curve value of 1 at 5252 rpm with B = 200 gives a torque of
    // 145 and a power of 200.
    struct Case { const char* label; int afr, timing; float B; } cases[] = {
        {"untuned", 0, 0, 200}, {"ideal tune (130, 28)", 130, 28, 220}, {"20 off", 120, 18, 180},
    };
    for (const Case& c : cases) {
        std::vector<OwnedCarSelection> list;
        // Zero means no tuning entries at all, so the first case runs a car whose parts list is
        // empty.
        if (c.afr) list = {Tune("AFR", float(c.afr)),
                           Tune("Timing", float(c.timing))};
        DynoFixture f({.partsList = list});
        f.dyno->StartPowerRun();
        EXPECT_EQ(f.dyno->hitmax, 0) << c.label;
        f.RunToLimit();
        ASSERT_EQ(f.dyno->hitmax, 1) << c.label << ": the run reaches the limit";
        // The run ends 500 rpm below the car's maximum, and the curve is read as a fraction of
        // that limit, so 1.0 on the curve is the end of the run and not maxRPM.
        const float limit = f.dyno->LoadedCarController->maxRPM - 500;
        const engine::LineGraph& torque = *f.dyno->TorqueCurve;
        const engine::LineGraph& power = *f.dyno->PowerCurve;
        ASSERT_EQ(torque.Points.size(), 15u);
        for (int k = 0; k < 15; ++k) {
            const float rpm = float(f.dyno->rpmSteps[k]);
            const float curve = f.dyno->CurrentTorqueCurve.Evaluate(rpm / limit);
            EXPECT_NEAR(torque.Points[k].y, curve * (c.B - 55), 1e-3f) << c.label << " point " << k;
            EXPECT_NEAR(power.Points[k].y, curve * c.B * rpm / 5252, 1e-3f) << c.label << " point " << k;
        }
    }
}

TEST(DynoPowerRun, ReadoutPeaksAtTheCarsPowerAndNeverFalls) {
    DynoFixture f;
    f.dyno->StartPowerRun();
    const float power = f.dyno->Assembler()->CalculateCarPower();
    EXPECT_GT(power, 100);
    float last = 0;
    while (f.dyno->hitmax != 1) {
        f.Frames(1);
        // MaxCarPower is a running maximum, so it may stand still between frames but must not
        // drop, even where the torque curve falls towards the limit.
        EXPECT_GE(f.dyno->MaxCarPower, last);
        last = f.dyno->MaxCarPower;
    }
    float curveMax = 0;
    // The default car is naturally aspirated, so its expected peak is the computed car power times
    // the highest key of the NA curve.
    for (const auto& k : f.dyno->NATorqueCurve.keys()) curveMax = std::max(curveMax, k.value);
    // The engine speed moves in whole frames and can step over the exact top of the curve, hence a
    // tolerance of 1 percent of the power.
    EXPECT_NEAR(f.dyno->MaxCarPower, power * curveMax, power * 0.01f) << "the peak of the curve was reached";
    EXPECT_EQ(f.dyno->PowerLabel->text, std::to_string(std::lround(f.dyno->MaxCarPower)) + " HP");
    // Taken at the limit as a baseline. After 120 more frames, two seconds, the engine must have
    // slowed while the label still shows the peak.
    const float rpm = f.dyno->LoadedCarController->engineRPM;
    f.Frames(120);
    EXPECT_FALSE(f.dyno->LoadedCarController->startThrottle) << "past the limit the throttle is off";
    EXPECT_LT(f.dyno->LoadedCarController->engineRPM, rpm);
    EXPECT_EQ(f.dyno->PowerLabel->text, std::to_string(std::lround(f.dyno->MaxCarPower)) + " HP");
}

TEST(DynoPowerRun, CurveFollowsTheInduction) {
    struct Case { const char* car; const char* induction; } cases[] = {
        {"Brawler", "NA"}, {"Vandal", "Blown"}, {"KestrelGT", "Turbo"},
    };
    for (const Case& c : cases) {
        DynoFixture f({.carName = c.car});
        // Stops early if the content gives the car another induction type, since the curve
        // comparison below would then test the wrong case.
        ASSERT_EQ(f.dyno->LoadedCarDetails()->EngineInductionType, c.induction) << c.car;
        f.dyno->StartPowerRun();
        const auto& expected = std::string(c.induction) == "NA" ? f.dyno->NATorqueCurve
                               : std::string(c.induction) == "Blown" ? f.dyno->BlownTorqueCurve
                                                                     : f.dyno->TurboTorqueCurve;
        // Compares the curves by sampling them near the start, in the middle and near the end.
        for (float t : {0.1f, 0.5f, 0.9f})
            EXPECT_FLOAT_EQ(f.dyno->CurrentTorqueCurve.Evaluate(t), expected.Evaluate(t)) << c.car << " at " << t;
    }
}

}  // namespace

namespace {

// The player's road: the workshop's dyno button, a power run, the peak read out.
TEST(DynoRun, AScriptedPowerRunReadsOutTheCarsComputedPeak) {
    testing_support::TempFolder data;
    // The argument list holds string views, which do not own their text, so the path strings need
    // named variables that live until Main returns.
    const std::string dataText = data.path().string();
    const std::string script = std::string(GAME_CONTENT_DIR) + "/scripts/dyno_power_run.json";
    std::vector<std::string_view> args = {"--headless", "--new-profile", "--data", dataText, "--seed", "1",
                                          "--scene", "08 - Customisation", "--script", script};
    std::ostringstream out, err;
    // Both output streams are printed on failure, as the scripted run has no other trace in the
    // test log.
    ASSERT_EQ(app::Main(args, out, err), 0) << err.str() << out.str();
    EXPECT_NE(out.str().find("Scene loaded: 14 - Dyno Room"), std::string::npos);
}

}  // namespace

namespace {

TEST(DynoExits, BackAndTheWorkshopButtonReturnToTheWorkshop) {
    // Leaving the room unloads the controller, so a new fixture is built for each way out.
    for (const char* way : {"Canvas/HeaderBar/btnBack", "Canvas/btnWorkshop"}) {
        DynoFixture f;
        engine::GameObject* b = engine::GameObject::Find(way);
        ASSERT_NE(b, nullptr) << way;
        b->GetComponent<engine::Button>()->Press();
        // Half a second of frames gives the scene change time to finish before the active scene is
        // read.
        f.Frames(30);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "08 - Customisation") << way;
    }
}

}  // namespace

namespace {

TEST(DynoSounds, ABlownYardCarPicksAndStoresItsInductionSound) {
    DynoFixture f({.carName = "Vandal"});
    ASSERT_EQ(f.dyno->LoadedCarDetails()->EngineInductionType, "Blown");
    EXPECT_TRUE(f.dyno->btnInductionSound->gameObject().activeSelf());
    EXPECT_TRUE(f.dyno->imgInductionSoundSupercharger->gameObject().activeSelf());
    EXPECT_FALSE(f.dyno->imgInductionSoundTurbo->gameObject().activeSelf());
    auto buttons = f.dyno->pnlInductionSoundSuperchargerHolder->GetComponentsInChildren<InductionSoundButton>(true);
    // At least two sounds are needed because the test picks the second and uses the first as the
    // unselected one.
    ASSERT_GE(buttons.size(), 2u) << "the car's blower sounds, listed";
    for (InductionSoundButton* b : buttons) EXPECT_EQ(b->txtDescription->text, b->Description);
    f.dyno->ShowInductionSoundTuning();
    EXPECT_TRUE(f.dyno->pnlInductionSoundSupercharger->activeSelf());
    EXPECT_FALSE(f.dyno->pnlInductionSoundTurbo->activeSelf());
    // Apply stays disabled until a sound is picked, and is disabled again once the pick has been
    // stored.
    EXPECT_FALSE(f.dyno->btnInductionSoundSuperchargerApply->interactable);
    buttons[1]->OnClick();
    EXPECT_EQ(f.dyno->InductionSoundTypeSelected, buttons[1]->Description);
    // The highlight is the byte colour 255, 235, 4 written as fractions of 255. Picking one button
    // must leave the others white.
    EXPECT_EQ(buttons[1]->txtDescription->color, (engine::Color{1, 0.92156863f, 0.015686275f, 1}));
    EXPECT_EQ(buttons[0]->txtDescription->color, engine::Color::white);
    EXPECT_TRUE(f.dyno->btnInductionSoundSuperchargerApply->interactable);
    f.dyno->ApplyInductionSound();
    // The induction sound shares the EngineSound category with the sound set but has its own
    // subcategory, so storing one does not replace the other.
    const OwnedCarSelection* e = f.Entry("EngineSound", "Induction");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->strOption1, buttons[1]->Description);
    EXPECT_FALSE(f.dyno->btnInductionSoundSuperchargerApply->interactable);
}

TEST(DynoSounds, PremiumAndAtmosphericCarsHaveNoInductionChoice) {
    // The KestrelGT is turbocharged and still gets no button, so the induction type alone does not
    // decide whether the choice is offered.
    for (const char* car : {"Brawler", "KestrelGT"}) {
        DynoFixture f({.carName = car});
        EXPECT_FALSE(f.dyno->btnInductionSound->gameObject().activeSelf()) << car;
        EXPECT_TRUE(f.dyno->pnlInductionSoundTurboHolder->GetComponentsInChildren<InductionSoundButton>(true).empty())
            << car;
    }
}

}  // namespace
