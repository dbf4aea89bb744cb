// The judge on a real car of the event scene, fed controlled inputs: the
// burnout controller is held (ReadyToGo 0) so the test sets the event timer.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/wheel_physics.h"
#include "engine/text/number_format.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/game/events/event_fixture.h"

namespace {

// Steps the judge by hand on a car of the event scene. ExtTimer counts down from ExtTimerStart,
// and the tests think in seconds elapsed, which ScoreAt converts. The pointers j and car belong to
// the scene in f and are set anew for each test.
class JudgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // judge.
        ASSERT_NE(f.judge(), nullptr);
        f.status->ReadyToGo = 0;
        j = f.judge();
        car = f.car();
        j->ExtTimerStart = 75;
        j->ExtTimer = 75;
    }
    // One scoring step at `elapsed` seconds into the event.
    void ScoreAt(float elapsed) {
        // Elapsed 40 sets the timer to 75 - 40 = 35. The timer is set outright, so a test may also
        // step back in time.
        j->ExtTimer = j->ExtTimerStart - elapsed;
        j->DoScore();
    }
    std::string Popup() const { return j->ScoreTextInner ? j->ScoreTextInner->text : ""; }
    void ClearPopup() {
        // Long enough for the current popup to finish. The whole scene runs meanwhile, so values a
        // test needs for its next step must be set after this call.
        f.engine().RunFor(1.6f);
    }

    EventFixture f;
    PlayerStatus* j = nullptr;
    VehicleController* car = nullptr;
};

// The rows share one judge and build on each other: no counter is reset, so the total at the end
// holds all six parts. The amounts are per count, for example 3 taps at -250 and 2 donuts at 300.
TEST_F(JudgeTest, CountedPartsFollowTheirCountersWithTheirPopups) {
    struct Case {
        const char* what;
        void (*set)(VehicleController&, PlayerStatus&);
        float PlayerStatus::* part;
        float expected;
        const char* popup;
    } cases[] = {
        {"taps", [](VehicleController& c, PlayerStatus&) { c.HitCount = 3; }, &PlayerStatus::CurrentScoreTaps, -750, "OUCH!"},
        {"close calls", [](VehicleController& c, PlayerStatus&) { c.CloseCallCount = 2; },
         &PlayerStatus::CurrentScoreCloseCalls, 2000, "SO CLOSE!"},
        {"donuts", [](VehicleController&, PlayerStatus& p) { p.Spins = 2; }, &PlayerStatus::CurrentScoreDonuts, 600,
         "DONUT!"},
        {"reverse", [](VehicleController&, PlayerStatus& p) { p.usedReverse = true; },
         &PlayerStatus::CurrentScoreReverse, -5000, "BACK?!?!"},
        {"engine", [](VehicleController&, PlayerStatus& p) { p.engineBlown = true; },
         &PlayerStatus::CurrentScoreEngine, -10000, "COOKED IT!"},
        {"tyres", [](VehicleController&, PlayerStatus& p) { p.tiresPopped = 1; }, &PlayerStatus::CurrentScoreTyres,
         10000, "BOOM!"},
    };
    for (const Case& c : cases) {
        c.set(*car, *j);
        ScoreAt(40);
        EXPECT_FLOAT_EQ(j->*c.part, c.expected) << c.what;
        EXPECT_EQ(Popup(), c.popup) << c.what;
        // A second step with the same counters must leave the part alone. It is set from the
        // counter, so adding on each step would double it here.
        ScoreAt(41);
        EXPECT_FLOAT_EQ(j->*c.part, c.expected) << c.what << " is set once";
        ClearPopup();
    }
    // Smoke is read back instead of fixed, because it may grow in the steps; the other parts come
    // to -3150. Elapsed 40 and 41 lie outside the launch and tip-in windows, so those add nothing.
    EXPECT_FLOAT_EQ(j->CurrentScore, -750 + 2000 + 600 - 5000 - 10000 + 10000 + j->CurrentScoreSmoke);
    EXPECT_EQ(engine::Prefs::Current().GetInt("Engines Destroyed", 0), 1);
    // The saved count goes up by 2 for a tiresPopped of 1.
    EXPECT_EQ(engine::Prefs::Current().GetInt("Tyres Destroyed", 0), 2);
    EXPECT_EQ(car->TyreSlapLevel, 1) << "a scored burst raises the tyre slap";
    EXPECT_EQ(engine::Prefs::Current().GetInt("TyreSlapLevel|car-1", 0), 1);
}

// Taps are looked at before close calls, so OUCH! takes the popup. A popup already taken must not
// hold back the second part's 1000 points.
TEST_F(JudgeTest, TheFirstEventOfAStepWinsThePopupAndBothPartsCount) {
    car->HitCount = 1;
    car->CloseCallCount = 1;
    ScoreAt(40);
    EXPECT_EQ(Popup(), "OUCH!");
    EXPECT_FLOAT_EQ(j->CurrentScoreTaps, -250);
    EXPECT_FLOAT_EQ(j->CurrentScoreCloseCalls, 1000);
}

// The rows run in order on one judge, and a bonus once earned stays in the later rows. Launch
// needs an rpm between 4500 and 5000, with both ends left out, and pays 2000. At 25.2 s the tip-in
// pays twice the smoke, 2 * 400 = 800, and the pad 500 for each use, 3 * 500 = 1500.
TEST_F(JudgeTest, WindowsOpenOnlyAtTheirTimes) {
    j->CurrentScoreSmoke = 400;
    car->PadUseCounter = 3;
    struct Case { float elapsed, rpm; float tip, pad, launch; int tipComplete; } cases[] = {
        {14.9f, 4700, 0, 0, 0, 0},     {15.5f, 4500, 0, 0, 0, 0}, {15.5f, 5000, 0, 0, 0, 0},
        {15.5f, 4700, 0, 0, 2000, 0},  {24.9f, 4700, 0, 0, 2000, 0}, {25.2f, 4700, 800, 1500, 2000, 1},
        {30, 4700, 800, 1500, 2000, 1},
    };
    for (const Case& c : cases) {
        car->engineRPM = c.rpm;
        const float smokeBefore = j->CurrentScoreSmoke;
        ScoreAt(c.elapsed);
        (void)smokeBefore;
        EXPECT_NEAR(j->CurrentScoreTipIn, c.tip, 1) << "tip-in at " << c.elapsed;
        EXPECT_FLOAT_EQ(j->CurrentScorePadUse, c.pad) << "pad use at " << c.elapsed;
        EXPECT_FLOAT_EQ(j->CurrentScoreLaunch, c.launch) << "launch at " << c.elapsed << ", " << c.rpm << " rpm";
        EXPECT_EQ(j->TipInComplete, c.tipComplete) << c.elapsed;
    }
}

TEST_F(JudgeTest, WithoutThePopupImageOnlyTheSmokeScores) {
    j->ScoreImage = nullptr;
    car->HitCount = 2;
    car->CloseCallCount = 2;
    j->Spins = 2;
    j->tiresPopped = 1;
    car->PadUseCounter = 4;
    // This moment lies inside the tip-in window and the pad has been used, so the zeros below come
    // from the missing image and not from the time.
    ScoreAt(25.5f);
    for (float part : {j->CurrentScoreTaps, j->CurrentScoreCloseCalls, j->CurrentScoreDonuts, j->CurrentScoreTyres,
                       j->CurrentScorePadUse, j->CurrentScoreTipIn})
        EXPECT_EQ(part, 0);
    EXPECT_EQ(j->TipInComplete, 0);

    ASSERT_TRUE(j->tachometerLaunchZone);
    j->tachometerLaunchZone->gameObject().SetActive(true);
    // An rpm that would earn the launch bonus if the image were there.
    car->engineRPM = 4700;
    ScoreAt(14.9f);
    EXPECT_TRUE(j->tachometerLaunchZone->gameObject().activeSelf());
    ScoreAt(15.5f);
    EXPECT_FALSE(j->tachometerLaunchZone->gameObject().activeSelf()) << "the launch window closes the zone";
    EXPECT_EQ(j->CurrentScoreLaunch, 0) << "but pays no launch bonus";
}

// Burst means health of 5 or less. Both left tyres reach it, but only the rear one counts in
// tiresPopped and tirePoppedLeft; the front one just loses grip.
TEST_F(JudgeTest, TyresBurstAtHealthFiveWithTheirGrips) {
    engine::WheelPhysics* rl = j->wheelColl_RL.Get();
    engine::WheelPhysics* fl = j->wheelColl_FL.Get();
    ASSERT_TRUE(rl && fl && j->tireMesh_RL);
    j->tireHealth_RL = 5.01f;
    j->CalculateTiresHealth();
    EXPECT_EQ(j->tiresPopped, 0) << "5.01 holds";
    EXPECT_TRUE(j->tireMesh_RL->gameObject().activeSelf());
    j->tireHealth_RL = 5;
    j->tireHealth_FL = 5;
    j->CalculateTiresHealth();
    EXPECT_EQ(j->tiresPopped, 1);
    EXPECT_EQ(j->tirePoppedLeft, 1);
    EXPECT_EQ(j->tirePoppedRight, 0);
    EXPECT_FALSE(j->tireMesh_RL->gameObject().activeSelf()) << "the tyre mesh is gone";
    // With 5 % health left the rear comes to 0.35 forward and 0.06 sideways, and the front below
    // to 0.525 and 0.069. The leading factors 2, 1, 1 and 1.15 are the bases of each wheel and
    // direction.
    EXPECT_FLOAT_EQ(rl->forwardGrip->slipCoefficient, 2 * (0.15f + 0.5f * 0.05f));
    EXPECT_FLOAT_EQ(rl->sideGrip->slipCoefficient, 1 * (0.02f + 0.8f * 0.05f));
    EXPECT_FLOAT_EQ(fl->forwardGrip->slipCoefficient, 1 * (0.5f + 0.5f * 0.05f));
    EXPECT_FLOAT_EQ(fl->sideGrip->slipCoefficient, 1.15f * (0.02f + 0.8f * 0.05f));
    j->RestoreTyres();
    j->RestoreFrontTyres();
    EXPECT_EQ(j->tiresPopped, 0);
    EXPECT_TRUE(j->tireMesh_RL->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(j->tireHealth_RL, 100);
}

TEST_F(JudgeTest, EngineHeatsByReliabilityAndBlowsThenDies) {
    struct Case { float load, reliability, perSecond; } cases[] = {{1, 0, 3}, {1, 150, 1.5f}, {1, 300, 0}, {0.4f, 0, -0.75f}};
    for (const Case& c : cases) {
        j->engineTemperature = 50;
        j->engineTempFactor = c.load;
        j->engineTempModifier = c.reliability;
        // No frame runs between these calls, so each one adds the same time step and 60 of them
        // make up one second.
        for (int i = 0; i < 60; ++i) j->CalculateEngineTemperature();  // one second of 1/60 s frames
        EXPECT_NEAR(j->engineTemperature, 50 + c.perSecond, 1e-3f) << c.reliability << " at load " << c.load;
    }
    // One step at 3 degrees a second adds 0.05, which takes the temperature from 98.99 to 99.04
    // and over the limit.
    j->engineTemperature = 98.99f;
    j->engineTempFactor = 1;
    j->engineTempModifier = 0;
    j->CalculateEngineTemperature();
    EXPECT_TRUE(j->engineBlown);
    EXPECT_FALSE(j->waterWasted);
    // Boiling off 25 units at 2 a second takes 12.5 s. The loop allows 13 s and leaves early, so
    // the wait for the engine's death starts right when the coolant is gone.
    for (int i = 0; i < 60 * 13 && !j->waterWasted; ++i) {
        f.Frames(1);
        j->CalculateEngineTemperature();
    }
    EXPECT_TRUE(j->waterWasted) << "the coolant boils off from 30 to 5 at 2 a second";
    EXPECT_FALSE(j->engineDead);
    // 130 frames are about 2.17 s, just past the 2 s delay.
    for (int i = 0; i < 130; ++i) {
        f.Frames(1);
        j->CalculateEngineTemperature();
    }
    EXPECT_TRUE(j->engineDead) << "dead 2 s after the coolant ran out";
}

}  // namespace

namespace {

// The trigger methods are called by hand, while the 30 s run through the engine's own frames.
// Scoring ends at 30 s even if the car is still in the zone; leaving it is what turns
// multiplayerScoreActive off and hands over the score.
TEST_F(JudgeTest, ScoreZonesScoreForThirtySecondsAndHandTheScoreOver) {
    engine::GameObject* zone = engine::GameObject::Create("Zone7");
    zone->tag = "ScoreZone";
    zone->transform().SetPosition({100, 0, 100});  // away from the car: the test does the entering
    auto* collider = zone->AddComponent<engine::BoxCollider>();
    collider->isTrigger = true;
    j->CurrentScoreTaps = -500;
    j->OnTriggerEnter(*collider);
    EXPECT_EQ(j->CurrentScoreTaps, 0) << "the parts start from zero";
    EXPECT_TRUE(j->multiplayerScoreActive);
    EXPECT_FLOAT_EQ(j->multiplayerTimer, 30);
    // 29.9 s and then 0.2 s more put one check on each side of the 30 s limit.
    f.engine().RunFor(29.9f);
    EXPECT_TRUE(j->doScore);
    f.engine().RunFor(0.2f);
    EXPECT_FALSE(j->doScore) << "scoring stops when the zone's time is up";
    j->OnTriggerExit(*collider);
    EXPECT_FALSE(j->multiplayerScoreActive);
    EXPECT_EQ(EventLinksRecorder().Count("zone score Zone7"), 1);
    EXPECT_EQ(EventLinksRecorder().Count("zone scoring"), 2);
}

// While the window is open the bonus is worked out anew on each step as twice the smoke, so it
// climbs from 200 to 700. At exactly 26.0 the window is shut, and 1000 smoke no longer raises it
// to 2000.
TEST_F(JudgeTest, TheTipInBonusFollowsTheSmokeUntilItsWindowCloses) {
    struct Case { float elapsed, smoke, tip; } cases[] = {
        {25.1f, 100, 200}, {25.5f, 300, 600}, {25.99f, 350, 700}, {26.0f, 1000, 700}, {40, 2000, 700},
    };
    for (const Case& c : cases) {
        j->CurrentScoreSmoke = c.smoke;
        ScoreAt(c.elapsed);
        EXPECT_FLOAT_EQ(j->CurrentScoreTipIn, c.tip) << "at " << c.elapsed;
    }
    EXPECT_EQ(Popup(), "TIP!");
}

TEST_F(JudgeTest, HeavySmokeShowsItsPopupOnceInARow) {
    engine::WheelPhysics* rl = car->wheelCollider_RL.Get();
    engine::WheelPhysics* rr = car->wheelCollider_RR.Get();
    ASSERT_TRUE(rl && rr && rl->forwardGrip && rr->forwardGrip);
    // Below the 7000 at which burnout::SmokeSlip begins to scale slip down.
    car->engineTorque = 1000;
    car->engineTorqueEXTRA = 0;
    struct Case { float slipRL, slipRR; bool enabled, lastWasSmoke, shows; } cases[] = {
        {15, 15, true, false, false},    // 30 / 6 is not above 5
        {15.1f, 15, true, false, true},
        {15.1f, 15, false, false, false},  // a disabled car
        {15.1f, 15, true, true, false},    // the last popup was already smoke
    };
    for (const Case& c : cases) {
        ClearPopup();
        car->CarEnabled = c.enabled;
        // Set after ClearPopup, whose frames could change these flags and the wheel slips. No
        // frame runs between here and the step, so the judge sees exactly the row's values.
        j->LastScoreWasSmoke = c.lastWasSmoke ? 1 : 0;
        // Text left from an earlier row would read as a new popup, so it is emptied first.
        if (j->ScoreTextInner) j->ScoreTextInner->text.clear();
        rl->forwardGrip->slip = c.slipRL;
        rr->forwardGrip->slip = c.slipRR;
        ScoreAt(40);
        EXPECT_EQ(Popup() == "SMOKE!", c.shows) << c.slipRL << " + " << c.slipRR << (c.enabled ? "" : " disabled");
        if (c.shows) {
            EXPECT_EQ(j->LastScoreWasSmoke, 1);
        }
    }
}

// The limit itself isn't enough: 30000 leaves the flag at 0 and 30001 sets it.
TEST_F(JudgeTest, TyreFireMayStartOnlyAboveItsScore) {
    j->TyreFireScoreRequirement = 30000;
    car->TyreFireScoreHit = 0;
    j->CurrentScoreSmoke = 30000;
    ScoreAt(40);
    EXPECT_EQ(car->TyreFireScoreHit, 0);
    j->CurrentScoreSmoke = 30001;
    ScoreAt(40);
    EXPECT_EQ(car->TyreFireScoreHit, 1);
}

// The display shows gear + 1, so index 2 reads 3, and R for gear -1 or when isReverse is set.
// Reverse gets held against the player only later in the event: not yet at 19.9 s, but at 21 s.
TEST_F(JudgeTest, DashboardShowsGearReverseAndTyres) {
    ASSERT_TRUE(j->tachometerGear && j->TyreRearLeft && j->ScoreText);
    struct Case { int gear; bool reverse; float elapsed; const char* shown; bool usedReverse; } cases[] = {
        {2, false, 10, "3", false}, {0, false, 10, "1", false}, {-1, false, 10, "R", false},
        {1, true, 19.9f, "R", false}, {1, false, 21, "2", false}, {-1, false, 21, "R", true},
    };
    for (const Case& c : cases) {
        j->currentGear = c.gear;
        j->isReverse = c.reverse;
        j->ExtTimer = j->ExtTimerStart - c.elapsed;
        j->SetGUI();
        EXPECT_EQ(j->tachometerGear->text, c.shown) << c.gear << " at " << c.elapsed;
        EXPECT_EQ(j->usedReverse, c.usedReverse) << c.gear << " at " << c.elapsed;
    }
    // Above 5 the colour runs from green to red, with green at health / 100 and red the rest, so
    // 5.5 gives 0.055 and 0.945. At 5, where a tyre bursts, it turns black.
    struct Tyre { float health; engine::Color color; } tyres[] = {
        {100, {0, 1, 0, 1}}, {50, {0.5f, 0.5f, 0, 1}}, {5.5f, {0.945f, 0.055f, 0, 1}}, {5, {0, 0, 0, 1}}, {0, {0, 0, 0, 1}},
    };
    for (const Tyre& t : tyres) {
        j->tireHealth_RL = t.health;
        j->SetGUI();
        const engine::Color shown = j->TyreRearLeft->color;
        EXPECT_NEAR(shown.r, t.color.r, 1e-5f) << t.health;
        EXPECT_NEAR(shown.g, t.color.g, 1e-5f) << t.health;
        EXPECT_EQ(shown.b, 0);
        EXPECT_EQ(shown.a, 1);
    }
    j->CurrentScore = 1234.6f;
    j->SetGUI();
    EXPECT_EQ(j->ScoreText->text, "1235");
}

// The score text is formatted only when the shown figure changes: every step
// across a rounding edge (ties go to even), a sign or a non-finite value must
// still show, and a display another car's judge wrote over gets this one's back.
TEST_F(JudgeTest, ScoreTextFollowsEveryShownChangeOfTheScore) {
    ASSERT_TRUE(j->ScoreText);
    struct Case { float score; bool overwritten; } cases[] = {
        {0, false}, {-0.0f, false}, {-0.4f, false}, {0.4f, false}, {2.4f, false}, {2.5f, false}, {2.6f, false},
        {3.5f, false}, {3.4f, false}, {3.4f, true}, {1234.6f, false}, {1e9f, false}, {-7.5f, false},
        {-8.5f, true}, {INFINITY, false}, {NAN, false}, {NAN, true}, {12, false}, {12.2f, true},
    };
    for (const Case& c : cases) {
        // In these rows the figure is the same as in the row before, for instance -7.5 and -8.5
        // both show -8. Comparing only with the last figure written would therefore leave the 99
        // standing.
        if (c.overwritten) j->ScoreText->text = "99";
        j->CurrentScore = c.score;
        j->SetGUI();
        EXPECT_EQ(j->ScoreText->text, engine::FormatNumber(c.score, "f0")) << c.score;
    }
}

}  // namespace
