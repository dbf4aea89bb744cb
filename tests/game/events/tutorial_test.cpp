// The tutorial through its real scene: the fixed-car set-up, the explanation
// steps, the score bands, the crowd, the rear-burst ending, pause, settings
// and the ways out.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"
#include "game/camera/camera_follow.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/input_gatherer.h"
#include "game/events/car_spawn_procedure.h"
#include "tutorial_fixture.h"

namespace {

// Counts what was sent since the last TutorialFixture was built, as its constructor clears the
// recorder.
int Events(const char* name) { return services::AnalyticsRecorder().Count(name); }

// The names come back lowest band first, in the order of kBandPanels. Comparing the whole list
// catches a hint that should have gone as well as one that is lacking.
std::vector<std::string> ShownBandPanels(const TutorialFixture& f) {
    std::vector<std::string> shown;
    for (const char* panel : kBandPanels)
        if (f.Shown(panel)) shown.emplace_back(panel);
    return shown;
}

TEST(TutorialSetUp, BuildsTheTutorialCarWithoutAnOwnedCar) {
    TutorialFixture f;
    ASSERT_NE(f.car(), nullptr) << "a first-run profile owns no car, and still drives";
    EXPECT_TRUE(MyGameData::control->OwnedCars.empty());
    const CarDetails* details = f.car()->GetComponent<CarDetails>();
    EXPECT_EQ(details->CarName, "PROPSI");
    EXPECT_EQ(details->CarID, "0000000");
    EXPECT_EQ(details->CarLabel, "PROPSI");
    EXPECT_EQ(details->CarLevelPoints, 0);
    EXPECT_EQ(MyGameData::control->CurrentCarLevelPoints, 0);
    EXPECT_GT(f.car()->engineTorque, 0) << "the engine was fitted";
    EXPECT_EQ(f.car()->GetComponent<CarCustomisation>()->CustomisationReady, 1);
    // One vehicle in the scene: building the tutorial car must not leave a second one that also
    // drives.
    EXPECT_EQ(engine::FindObjectsOfType<VehicleController>().size(), 1u);
    EXPECT_EQ(f.tutorial->CarController.Get(), f.car());
    EXPECT_EQ(f.tutorial->PlayerScore.Get(), f.judge());
    EXPECT_EQ(f.setUp->InputMobile->m_VehicleController.Get(), f.car());
    const CameraFollow* rig = f.setUp->CameraController.Get();
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(rig->cameraTarget.Get(), nullptr);
    EXPECT_TRUE(rig->cameraTarget->IsChildOf(f.car()->transform())) << "the rig follows the tutorial car";
    EXPECT_EQ(rig->currentCamera, 1) << "the rig moves from its opening view to its next entry once";
}

TEST(TutorialSetUp, WiresEveryDisplayRowButTheOnesItHasNoUseFor) {
    TutorialFixture f;
    ASSERT_NE(f.car(), nullptr);
    const PlayerStatus& j = *f.judge();
    const VehicleController& c = *f.car();
    // The wired column is read as the table is built, right after the set-up frame. Rows with no
    // use here are listed as false, so the test also fails when one of them gets wired.
    struct Row { const char* path; bool wired; bool expected; } rows[] = {
        {"SteerSlider", bool(c.steeringSlider), true}, {"SteerLeft", bool(c.SteerLeft), true},
        {"SteerRight", bool(c.SteerRight), true},      {"AccelSlider", bool(c.AccelSlider), false},
        {"Accel", bool(c.AccelButton), false},         {"Gear", bool(j.tachometerGear), true},
        {"Drivetrain", bool(j.tachometerDrive), true}, {"Speed", bool(j.tachometerSpeed), true},
        {"Needle", bool(j.tachometerNeedle), true},    {"LaunchZone", bool(j.tachometerLaunchZone), false},
        {"HealthStatus", bool(j.healthStatus), true},  {"TempNeedle", bool(j.TempNeedle), true},
        {"ScoreText", bool(j.ScoreText), true},        {"imgScoreTicker", bool(j.ScoreImage), true},
        {"InnerImage", bool(j.ScoreImageInner), false}, {"InnerText", bool(j.ScoreTextInner), false},
        {"FrontRightTyre", bool(j.TyreFrontRight), true}, {"FrontLeftTyre", bool(j.TyreFrontLeft), true},
        {"RearRightTyre", bool(j.TyreRearRight), true},  {"RearLeftTyre", bool(j.TyreRearLeft), true},
    };
    for (const Row& row : rows) EXPECT_EQ(row.wired, row.expected) << row.path;
}

TEST(TutorialSetUp, SendsTheTutorialStartOnceAndTheFirstRunEventOnlyWithFirebase) {
    // Each round builds a new scene. The fixture sets the flag after loading and before the first
    // frame, which is when the set-up looks at it.
    for (bool firebase : {true, false}) {
        TutorialFixture f(firebase);
        EXPECT_EQ(Events("tutorial_start"), 1) << "firebase " << firebase;
        EXPECT_EQ(Events("ftua_start"), firebase ? 1 : 0) << "firebase " << firebase;
    }
}

TEST(TutorialSetUp, AppliesNoReflectionMap) {
    TutorialFixture f;
    ASSERT_NE(f.car(), nullptr);
    const auto* assembler = f.car()->GetComponent<CarCustomisation>();
    const std::shared_ptr<engine::Material> paint = assembler->PaintMaterial();
    // A car without a paint material passes too, as it has nothing to carry a reflection map.
    EXPECT_TRUE(!paint || !paint->GetTexture("_Cube"));
}

TEST(TutorialSetUp, ASceneWithoutTheTutorialCarLogsAndDrivesNothing) {
    TutorialFixture f;
    // Created before the second set-up runs, so that its error line is captured.
    engine::LogCapture log;
    engine::GameObject* go = engine::GameObject::Create("SecondSetUp");
    auto* second = go->AddComponent<SceneControllerTutorial>();
    second->RaceController = f.tutorial;  // no templates: nothing to build the car from
    // The added component does its set-up in this frame.
    f.Frames(1);
    EXPECT_EQ(second->spawnedCar(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no \"PROPSI\" car template")) << "a clear line, no crash";
    // The one vehicle left is the car the first set-up built; the failed one must neither add a
    // car nor take that one away.
    EXPECT_EQ(engine::FindObjectsOfType<VehicleController>().size(), 1u);
}

TEST(TutorialSteps, StartsOnTheWelcomePanelWithTheDisplayHiddenAndTheCarOff) {
    TutorialFixture f;
    EXPECT_TRUE(f.Shown("TutorialWelcomePanel"));
    // Starts at 1 because entry 0 is the welcome panel, the one that is meant to show.
    for (int i = 1; i < 6; ++i) EXPECT_FALSE(f.Shown(kExplanationPanels[i])) << kExplanationPanels[i];
    for (const char* panel : kBandPanels) EXPECT_FALSE(f.Shown(panel)) << panel;
    EXPECT_FALSE(f.Shown("TutorialFinishedTutorial"));
    for (const char* group : {"RaceUI/Tachometer", "RaceUI/TempGauge", "RaceUI/CarStatus", "RaceUI/ScoreBar",
                              "RaceUI/ScoreText", "RaceUI/Control"})
        EXPECT_FALSE(f.Shown(group)) << group;
    EXPECT_TRUE(f.Shown("RaceUI")) << "the display root shows from the first frame, its groups do not";
    EXPECT_FALSE(f.Shown("PausePanel"));
    EXPECT_FALSE(f.Shown("SettingsPanel"));
    EXPECT_FALSE(f.car()->CarEnabled);
}

TEST(TutorialSteps, EachButtonRevealsItsPartOfTheDisplay) {
    TutorialFixture f;
    // Row n belongs to the button on panel n of kExplanationPanels: next is the panel it opens,
    // and revealed lists the display groups that appear with it. The last button opens the first
    // hint panel and reveals nothing more.
    struct Case { const char* next; std::vector<const char*> revealed; } cases[] = {
        {"TutorialControlsAccellerator", {"RaceUI/Control"}},
        {"TutorialTacho", {"RaceUI/Tachometer"}},
        {"TutorialTempGauge", {"RaceUI/TempGauge"}},
        {"TutorialTyreStatus", {"RaceUI/CarStatus"}},
        {"TutorialScore", {"RaceUI/ScoreBar", "RaceUI/ScoreText"}},
        {"TutorialStartSkid", {}},
    };
    // Groups add up from step to step, so a button that hid something revealed earlier fails at
    // that step.
    std::vector<const char*> shownSoFar;
    for (int step = 0; step < 6; ++step) {
        const Case& c = cases[step];
        const std::string current = kExplanationPanels[step];
        // Checked before the press as well, so that the press is what brings the panel up.
        EXPECT_FALSE(f.Shown(c.next)) << "step " << step;
        ASSERT_TRUE(f.Press(current + "/btnNext")) << "step " << step;
        EXPECT_FALSE(f.Shown(current)) << "step " << step;
        EXPECT_TRUE(f.Shown(c.next)) << "step " << step;
        shownSoFar.insert(shownSoFar.end(), c.revealed.begin(), c.revealed.end());
        for (const char* group : shownSoFar) EXPECT_TRUE(f.Shown(group)) << "step " << step << ": " << group;
        // Steps 0 to 4 must leave the car off; the sixth press, step 5, sets ReadyToGo and
        // switches the car on together.
        EXPECT_EQ(f.tutorial->ReadyToGo, step == 5 ? 1 : 0) << "step " << step;
        EXPECT_EQ(f.car()->CarEnabled, step == 5) << "step " << step;
    }
    EXPECT_EQ(Events("ftua_popup_complete"), 1);
    EXPECT_FALSE(f.Shown("TrackIntroPanel")) << "the intro goes once the car drives";
}

TEST(TutorialSteps, WithoutTheLastStepTheCarNeverDrives) {
    TutorialFixture f;
    // Five presses stop on the score panel, one short of the press that lets the car drive.
    f.StepThrough(5);
    f.input.Hold(engine::Key::W);
    // 300 frames are five seconds at 1/60 s, ample for the engine to rev up if the throttle
    // reached it.
    f.Frames(300);
    EXPECT_FALSE(f.car()->CarEnabled);
    EXPECT_EQ(f.tutorial->ReadyToGo, 0);
    EXPECT_LT(f.car()->engineRPM, 1500) << "the throttle does nothing while the car is off";
}

TEST(TutorialSteps, AnUnknownStepDoesNothing) {
    TutorialFixture f;
    engine::AudioSource* click = f.tutorial->AudioButtonClickSource.Get();
    ASSERT_NE(click, nullptr);
    // The values sit just outside the known steps: -1 below the first, 6 and 7 after the last
    // button's step 5, and 98 and 100 on either side of 99, the step that leaves the tutorial.
    for (int step : {-1, 6, 7, 98, 100}) {
        f.tutorial->NextTutorialStep(step);
        f.Frames(1);
        EXPECT_TRUE(f.Shown("TutorialWelcomePanel")) << step;
        EXPECT_EQ(f.tutorial->ReadyToGo, 0) << step;
        EXPECT_FALSE(click->isPlaying()) << step;
    }
    f.tutorial->NextTutorialStep(0);
    // Shows that the click source does work, so the silence above comes from the step numbers.
    EXPECT_TRUE(click->isPlaying()) << "a known step clicks";
}

TEST(TutorialBands, EachBandShowsItsHintAtItsThreshold) {
    TutorialFixture f;
    f.StepThrough(6);
    // Rising through the bands: each band hides the band below's hint and shows its own.
    struct Case { float score; std::vector<std::string> shown; } cases[] = {
        {0, {"TutorialStartSkid"}},
        {2500, {"TutorialStartSkid"}},
        {2501, {"TutorialBasicMoves"}},
        {5000, {"TutorialBasicMoves"}},
        {5001, {"TutorialReverse"}},
        {7500.5f, {"TutorialWallTaps"}},
        {10000, {"TutorialWallTaps"}},
        {10001, {"TutorialEngineDamage"}},
        {12501, {"TutorialEngineTemp"}},
        {15000, {"TutorialEngineTemp"}},
        {15001, {"TutorialPopTyres"}},
        {90000, {"TutorialPopTyres"}},
    };
    // The cases share one scene, so their order matters. Each starts from the hints the one before
    // left, and since a band hides just the hint right below it, the scores have to climb without
    // jumping a band.
    for (const Case& c : cases) {
        f.HoldScore(c.score);
        EXPECT_EQ(ShownBandPanels(f), c.shown) << c.score;
    }
}

TEST(TutorialBands, FallingBackShowsTheLowerHintAndKeepsTheHigherOne) {
    TutorialFixture f;
    f.StepThrough(6);
    // From band 0 straight to band 3: the hint of band 2 is hidden, which was not showing, and
    // that of band 0 stays.
    f.HoldScore(8000);
    EXPECT_EQ(ShownBandPanels(f), (std::vector<std::string>{"TutorialStartSkid", "TutorialWallTaps"}))
        << "a jump over bands hides only the band right below";
    f.HoldScore(6000);  // a penalty takes the total back a band
    // 6000 is band 2. It hides the hint of band 1 and shows its own, but nothing hides the one
    // above, so three hints are up together.
    EXPECT_EQ(ShownBandPanels(f), (std::vector<std::string>{"TutorialStartSkid", "TutorialReverse", "TutorialWallTaps"}));
}

TEST(TutorialBands, TheProgressSoundPlaysOnceForEachNewHint) {
    TutorialFixture f;
    f.StepThrough(6);
    engine::AudioSource* progress = f.tutorial->AudioProgressTutorialSource.Get();
    ASSERT_NE(progress, nullptr);
    EXPECT_FLOAT_EQ(progress->volume, 0) << "silent until a band is reached";
    f.HoldScore(3000);
    EXPECT_TRUE(progress->isPlaying());
    EXPECT_FLOAT_EQ(progress->volume, 1);
    // Stopped by hand, so that isPlaying can turn true again only through a new start.
    progress->Stop();
    // 3100 lies in the same band as 3000, and 5100 below is the first score in the next one.
    f.HoldScore(3100);
    EXPECT_FALSE(progress->isPlaying()) << "the same hint does not sound again";
    f.HoldScore(5100);
    EXPECT_TRUE(progress->isPlaying());
}

TEST(TutorialBands, TheFirstRunBurnoutEventFollowsTheTotal) {
    TutorialFixture f;
    f.StepThrough(6);
    // The limit is passed above 50, not at it: 50 sends nothing and 51 sends the event.
    f.HoldScore(50);
    EXPECT_EQ(Events("ftua_burnout"), 0) << "50 is not yet a burnout";
    f.HoldScore(51);
    EXPECT_EQ(Events("ftua_burnout"), 1);
    f.HoldScore(2600);
    EXPECT_EQ(Events("ftua_burnout"), 1) << "only the first band sends it";
}

TEST(TutorialCrowd, TheCrowdSwellsAndFadesWithTheTotal) {
    TutorialFixture f;
    f.StepThrough(6);
    engine::AudioSource* mid = f.tutorial->AudioCrowdMidSource.Get();
    ASSERT_NE(mid, nullptr);
    EXPECT_FLOAT_EQ(f.tutorial->AudioCrowdIdleSource->volume, 0.1f);
    // Up to 5000 the volume holds, above that up to 15000 it rises to 1, above that up to 30000 it
    // fades to 0, and beyond it rises again. The holding case starts at 0.4, because from 0 or 1 a
    // hold would look like a finished fade.
    struct Case { float score; float start; float after; } cases[] = {
        {5000, 0.4f, 0.4f},   // at 5000 or less it holds
        {5001, 0, 1},  {15000, 0, 1}, {15001, 1, 0}, {30000, 1, 0}, {30001, 0, 1},
    };
    for (const Case& c : cases) {
        // The source is shared by the cases, so each sets its own starting volume.
        mid->volume = c.start;
        // Each frame leaves five sixths of the distance, so after 60 frames about 0.00002 of it
        // remains, well inside the tolerance of 0.001.
        for (int i = 0; i < 60; ++i) f.HoldScore(c.score);
        EXPECT_NEAR(mid->volume, c.after, 1e-3) << c.score;
    }
    // One frame moves a sixth of the way at 1/60 s (10 dt of the distance).
    mid->volume = 0;
    // 6000 lies in the rising range, with a target of 1: from 0 the first step is 10 / 60, about
    // 0.167.
    f.HoldScore(6000);
    EXPECT_NEAR(mid->volume, 10.0f / 60.0f, 1e-4);
}

TEST(TutorialEnd, AFrontBurstDoesNotEndItARearBurstDoes) {
    TutorialFixture f;
    f.StepThrough(6);
    ASSERT_TRUE(f.car()->CarEnabled);
    // Both front tyres are brought down, one to a low value and one to 0, and neither may score or
    // end the tutorial.
    f.judge()->tireHealth_FL = 2;
    f.judge()->tireHealth_FR = 0;
    f.Frames(10);
    EXPECT_EQ(f.judge()->CurrentScoreTyres, 0);
    EXPECT_FALSE(f.tutorial->finished());
    EXPECT_FALSE(f.Shown("TutorialFinishedTutorial"));
    EXPECT_TRUE(f.car()->CarEnabled) << "a burst front tyre leaves the car driving";

    // A rear health of 4 is already enough: a tyre bursts before it reaches 0.
    f.judge()->tireHealth_RR = 4;
    f.Frames(10);
    EXPECT_GT(f.judge()->CurrentScoreTyres, 0);
    EXPECT_TRUE(f.tutorial->finished());
    EXPECT_TRUE(f.Shown("TutorialFinishedTutorial"));
    EXPECT_FALSE(f.Shown("TutorialPopTyres"));
    EXPECT_FALSE(f.car()->CarEnabled);
    EXPECT_EQ(f.tutorial->ReadyToGo, 0);
    // These further frames run with the tyre still burst, so an ending that fired again each frame
    // would show up in the event count below.
    f.Frames(30);
    EXPECT_FALSE(f.car()->CarEnabled) << "the car stays stopped";
    EXPECT_FALSE(f.Shown("TutorialPopTyres"));
    EXPECT_EQ(Events("ftue_burnout_complete"), 1) << "one tutorial is one completion";
    const auto& events = services::AnalyticsRecorder().events();
    const auto done = std::find_if(events.begin(), events.end(),
                                   [](const auto& e) { return e.name == "ftue_burnout_complete"; });
    // Asserted before done is dereferenced, since a missing event would leave it at the end of the
    // list.
    ASSERT_NE(done, events.end());
    ASSERT_EQ(done->parameters.size(), 11u);
    // Parameters are checked by position, so their order is part of what the test holds fixed.
    // Values are recorded as text.
    EXPECT_EQ(done->parameters[0].name, "total_score");
    EXPECT_EQ(done->parameters[2].name, "tyre_score");
    // The front tyres scored nothing, so the 10000 comes from the rear burst alone.
    EXPECT_EQ(done->parameters[2].value, "10000");
}

TEST(TutorialEnd, ARearBurstEndsItWhateverTheTotal) {
    for (float total : {0.0f, 16000.0f}) {
        TutorialFixture f;
        f.StepThrough(6);
        // The engine part is used to shift the total: 6000 beside the 10000 of a rear burst makes
        // 16000, in the top band, while -12000 outweighs the burst and pulls the total below zero.
        f.judge()->CurrentScoreEngine = total > 0 ? 6000 : -12000;  // any total
        f.judge()->tireHealth_RL = 0;
        f.Frames(10);
        EXPECT_TRUE(f.tutorial->finished()) << total;
        EXPECT_TRUE(f.Shown("TutorialFinishedTutorial")) << total;
        // TutorialPopTyres is the hint of the top band, so with the high total the ending has to
        // win over the band that would show it.
        EXPECT_FALSE(f.Shown("TutorialPopTyres")) << total;
    }
}

TEST(TutorialEnd, HoldingTheBurnoutBurstsARearTyreAndFinishes) {
    TutorialFixture f;
    f.StepThrough(6);
    f.input.Hold(engine::Key::S);
    f.input.Hold(engine::Key::W);
    int frames = 0;
    // At most 3600 frames, one minute at 1/60 s; if no tyre has burst by then the loop ends and
    // the assertion below fails.
    while (!f.tutorial->finished() && frames < 60 * 60) {
        f.Frames(1);
        ++frames;
    }
    ASSERT_TRUE(f.tutorial->finished()) << "a held burnout wears a rear tyre through within a minute";
    // Either side will do, as the test does not fix which rear tyre wears through first.
    EXPECT_TRUE(f.judge()->tirePoppedLeft || f.judge()->tirePoppedRight);
    EXPECT_EQ(f.tutorial->ReadyToGo, 0);
    // No timer runs here, so the judge's timed windows never opened.
    EXPECT_EQ(f.judge()->CurrentScoreTipIn, 0);
    EXPECT_EQ(f.judge()->CurrentScoreLaunch, 0);
    EXPECT_EQ(f.judge()->CurrentScorePadUse, 0);
    EXPECT_EQ(f.judge()->CurrentScoreReverse, 0);
    EXPECT_GT(f.judge()->CurrentScoreSmoke, 0) << "the smoke part scored";
    EXPECT_TRUE(f.Shown("TutorialFinishedTutorial"));
}

TEST(TutorialPause, PauseStopsTimeHoldsTheSoundAndResumes) {
    TutorialFixture f;
    f.StepThrough(6);
    ASSERT_TRUE(f.Press("RaceUI/btnPause"));
    EXPECT_TRUE(f.Shown("PausePanel"));
    EXPECT_FALSE(f.Shown("RaceUI")) << "the display stays behind the pause menu";
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0);
    EXPECT_TRUE(engine::AudioListener::pause());
    // Frames go on running at time scale 0, so this catches a per-frame update that would bring
    // the display back behind the menu.
    f.Frames(5);
    EXPECT_FALSE(f.Shown("RaceUI"));
    ASSERT_TRUE(f.Press("PausePanel/btnResume"));
    EXPECT_FALSE(f.Shown("PausePanel"));
    EXPECT_TRUE(f.Shown("RaceUI"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(engine::AudioListener::pause());
}

TEST(TutorialPause, EscapePausesAndResumesOnePressAtATime) {
    TutorialFixture f;
    // One frame down and one frame up make a full press. Without the frame after the release, the
    // next Hold could look like the same press going on.
    auto escape = [&f] {
        f.input.Hold(engine::Key::Escape);
        f.Frames(1);
        f.input.Release(engine::Key::Escape);
        f.Frames(1);
    };
    escape();
    EXPECT_TRUE(f.Shown("PausePanel"));
    escape();
    EXPECT_FALSE(f.Shown("PausePanel"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
}

TEST(TutorialPause, SettingsShowTheStoredValuesAndStoreChanges) {
    TutorialFixture f;
    // Written after the scene is set up and before the panel opens, so the controls can show these
    // values only by reading the preferences when the settings are opened.
    engine::Prefs::Current().SetFloat("Volume", 0.3f);
    engine::Prefs::Current().SetInt("Quality", 1);
    ASSERT_TRUE(f.Press("RaceUI/btnPause"));
    ASSERT_TRUE(f.Press("PausePanel/btnSettings"));
    EXPECT_TRUE(f.Shown("SettingsPanel"));
    EXPECT_FLOAT_EQ(f.tutorial->sldVolume->value(), 0.3f);
    EXPECT_EQ(f.tutorial->ddlQuality->value(), 1);
    EXPECT_TRUE(engine::AudioListener::pause()) << "showing the settings does not resume the sound";

    f.tutorial->sldVolume->SetValue(0.7f);
    // The fallback of 0 differs from the expected 0.7, so a value that was never stored cannot
    // pass. The quality check below uses 2 against an expected 0 for the same reason.
    EXPECT_FLOAT_EQ(engine::Prefs::Current().GetFloat("Volume", 0), 0.7f);
    // The change has to reach the listener at once, not only the stored preference.
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.7f);
    f.tutorial->ddlQuality->SetValue(0);
    EXPECT_EQ(engine::Prefs::Current().GetInt("Quality", 2), 0);
    EXPECT_EQ(engine::Platform::Current().quality().level(), 0);
    ASSERT_TRUE(f.Press("SettingsPanel/btnBack"));
    EXPECT_FALSE(f.Shown("SettingsPanel"));
    EXPECT_TRUE(f.Shown("PausePanel"));
}

// The ways out all request the main menu by name; whether it exists is the menu's business.
bool RequestedMainMenu(const engine::LogCapture& log) {
    // Either line proves that the menu was asked for. The capture has to exist before the tutorial
    // is left, or the line is missed.
    return log.Contains(engine::LogLevel::Info, "Scene loaded: MainMenuSimple") ||
           log.Contains(engine::LogLevel::Error, "Scene \"MainMenuSimple\" not found");
}

TEST(TutorialLeaving, EveryWayOutLeadsToTheMainMenu) {
    struct Case {
        const char* what;
        void (*leave)(TutorialFixture&);
        // How many completion and skip events this way out sends; saves tells whether it writes
        // the profile. Finishing saves but sends neither event, because the completion is reported
        // by step 99.
        int complete, skip;
        bool saves;
    } cases[] = {
        {"finish", [](TutorialFixture& f) { f.tutorial->FinishLevel(); }, 0, 0, true},
        {"quit from the pause menu",
         [](TutorialFixture& f) {
             f.Press("RaceUI/btnPause");
             // False holds back the frame that normally follows a press, so that the save file can
             // be looked at before the menu scene loads.
             f.Press("PausePanel/btnQuit", false);
         },
         0, 1, false},
        {"skip on the welcome panel", [](TutorialFixture& f) { f.Press("TutorialWelcomePanel/btnSkip", false); }, 0, 1,
         false},
        {"the last step", [](TutorialFixture& f) { f.tutorial->NextTutorialStep(99); }, 1, 0, false},
    };
    for (const Case& c : cases) {
        // A new fixture for each way out brings an empty data folder and a cleared recorder, so no
        // save or event carries over from the case before.
        TutorialFixture f;
        engine::LogCapture log;
        c.leave(f);
        // Read before the menu scene comes in: that scene saves on its own account.
        EXPECT_EQ(std::filesystem::exists(f.folder() / "_icon.ico"), c.saves) << c.what;
        f.Frames(2);
        EXPECT_TRUE(RequestedMainMenu(log)) << c.what;
        EXPECT_EQ(Events("tutorial_complete"), c.complete) << c.what;
        EXPECT_EQ(Events("tutorial_skip"), c.skip) << c.what;
        // Matters most for quitting from the pause menu, where time and sound were stopped when
        // the player left.
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1) << c.what;
        EXPECT_FALSE(engine::AudioListener::pause()) << c.what;
    }
}

TEST(TutorialLeaving, FinishingSavesTheProfileUnchanged) {
    TutorialFixture f;
    f.StepThrough(6);
    f.judge()->tireHealth_RL = 0;
    f.Frames(10);
    ASSERT_TRUE(f.tutorial->finished());
    // Noted before the finish button is pressed, as the values the save has to give back.
    const int coins = MyGameData::control->coins, rep = MyGameData::control->rep;
    engine::LogCapture log;
    ASSERT_TRUE(f.Press("TutorialFinishedTutorial/btnFinish"));
    f.Frames(1);
    EXPECT_TRUE(RequestedMainMenu(log));
    // Checked before Load, so the comparison below does not rest on values that merely stayed in
    // memory.
    ASSERT_TRUE(std::filesystem::exists(f.folder() / "_icon.ico"));
    // The save read back holds what the profile held: the tutorial pays nothing and owns nothing.
    MyGameData* profile = MyGameData::control.Get();
    ASSERT_NE(profile, nullptr);
    profile->Load();
    EXPECT_EQ(profile->coins, coins);
    EXPECT_EQ(profile->rep, rep);
    EXPECT_TRUE(profile->OwnedCars.empty());
}

TEST(TutorialLeaving, RestartReloadsTheTutorialRunning) {
    TutorialFixture f;
    f.Press("RaceUI/btnPause");
    // Made after the fixture's own load, so the line checked below can only come from the restart.
    engine::LogCapture log;
    ASSERT_TRUE(f.Press("PausePanel/btnRestartLevel"));
    f.Frames(2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Scene loaded: 12 Tutorial"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(engine::AudioListener::pause());
    // Shown looks the panel up by path again and so finds the reloaded scene's object. The
    // fixture's tutorial and setUp pointers still date from the first load and are not used after
    // the restart.
    EXPECT_TRUE(f.Shown("TutorialWelcomePanel"));
}

TEST(TutorialBands, ScoreBandBoundaries) {
    // A limit belongs to the band below it: 2500 is band 0 and 2500.01 is band 1. Negative totals
    // stay in band 0, and anything above 15000 stays in band 6, so the result can index the seven
    // entries of kBandPanels.
    struct Case { float s; int band; } cases[] = {
        {-500, 0}, {0, 0}, {2500, 0}, {2500.01f, 1}, {5000, 1}, {5000.5f, 2}, {7500, 2}, {7501, 3},
        {10000, 3}, {10001, 4}, {12500, 4}, {12501, 5}, {15000, 5}, {15000.5f, 6}, {1e9f, 6},
    };
    for (auto [s, band] : cases) EXPECT_EQ(GameStatusTutorial::ScoreBand(s), band) << s;
}

}  // namespace
