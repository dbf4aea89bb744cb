// The control merge, steering smoothing and on-screen controls, on a car
// without wheels: the frame sequence alone.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/math/mathf.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/particle_system.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_driver.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/driving/input_gatherer.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/profile/my_game_data.h"

namespace {

using engine::Key;
using VC = VehicleController;

// The frame time is fixed, so a rate per second becomes an exact step per frame: 4 a second is
// 0.08 at 0.02 s and 0.0667 at 1/60 s. The tests below count frames on that basis.
engine::EngineSettings Settings(float frameTime) {
    engine::EngineSettings s;
    s.contentDirectory = GAME_SOURCE_DIR "/tests/game/car/content";
    s.fixedFrameTime = frameTime;
    return s;
}

// The Controls scene: a car without wheels, its on-screen controls and the adapter.
struct ControlsFixture {
    // The default of 0.02 s makes 50 frames a second. The scripted input is connected in the body,
    // when both the engine and the input member have been built.
    explicit ControlsFixture(float frameTime = 0.02f) : engine(Settings(frameTime)) {
        engine::Input::Current().SetSource(&input);
    }
    // Settings that the car reads at start-up must be stored before this call, because with start
    // set the first frame runs here. With start false the scene is loaded but no frame has run, so
    // a test can still add components or references that the start-up needs to find.
    void Load(bool enabled = true, bool start = true) {
        engine::SceneManager::LoadScene("Controls");
        car = engine::GameObject::Find("Car")->GetComponent<VC>();
        adapter = engine::GameObject::Find("Controls")->GetComponent<InputGatherer>();
        car->CarEnabled = enabled;
        if (start) engine.RunFrame();  // started: the start-up settings are read
    }
    bool Shown(const char* path) const { return engine::UiDriver::Find(path)->activeSelf(); }

    engine::Engine engine;
    engine::ScriptedInput input;
    VC* car = nullptr;
    InputGatherer* adapter = nullptr;
};

TEST(VehicleControls, BrakeAndHandBrakeRiseWhileHeldAndDropAtOnce) {
    // The same by key and by the on-screen pedals.
    for (bool onScreen : {false, true}) {
        ControlsFixture f;
        f.Load();
        if (onScreen) ASSERT_TRUE(engine::UiDriver::Hold("RaceUI/Control/Brake"));
        else f.input.Hold(Key::S);
        // One frame closes 6 % of the gap to full brake, which gives the 0.06 below. After 50
        // frames in all that makes 1 - 0.94^50, about 0.955. A linear rise of 0.06 a frame would
        // already be at 1 after 17 frames and fail the second check.
        f.engine.RunFrame();
        EXPECT_FLOAT_EQ(f.car->inputBrake, 0.06f) << onScreen;
        f.engine.RunFrames(49);
        EXPECT_NEAR(f.car->inputBrake, 0.95f, 0.005f) << onScreen;
        if (onScreen) {
            ASSERT_TRUE(engine::UiDriver::Release("RaceUI/Control/Brake"));
            ASSERT_TRUE(engine::UiDriver::Hold("RaceUI/Control/HandBrake"));
        } else {
            f.input.Release(Key::S);
            f.input.Hold(Key::Space);
        }
        // A single frame covers both halves of the swap: the released brake is exactly 0 with no
        // decay, while the hand brake has already made its first step. That step is 0.2, larger
        // than the foot brake's 0.06.
        f.engine.RunFrame();
        EXPECT_EQ(f.car->inputBrake, 0) << onScreen;
        EXPECT_FLOAT_EQ(f.car->inputHandbrake, 0.2f) << onScreen;
        if (onScreen) ASSERT_TRUE(engine::UiDriver::Release("RaceUI/Control/HandBrake"));
        else f.input.Release(Key::Space);
        f.engine.RunFrame();
        EXPECT_EQ(f.car->inputHandbrake, 0) << onScreen;
    }
}

TEST(VehicleControls, OnScreenThrottleButtonHoldsFullThrottle) {
    ControlsFixture f;
    f.Load();
    ASSERT_TRUE(engine::UiDriver::Hold("RaceUI/Control/Accel"));
    f.engine.RunFrame();
    EXPECT_EQ(f.car->inputThrottle, 1);
    ASSERT_TRUE(engine::UiDriver::Release("RaceUI/Control/Accel"));
    f.engine.RunFrame();
    EXPECT_EQ(f.car->inputThrottle, 0);
}

TEST(VehicleControls, SteeringButtonReachesFullLockInFifteenFramesAtSixty) {
    ControlsFixture f(1.0f / 60);
    f.Load();
    ASSERT_TRUE(engine::UiDriver::Hold("RaceUI/Control/SteerRight"));
    // At 4 a second a frame adds 4/60, so 14 frames give 0.933 and the fifteenth reaches 1.
    // Checking both sides of the limit catches a rate that is too fast as well as one that is too
    // slow.
    f.engine.RunFrames(14);
    EXPECT_LT(f.car->inputSteering, 1);
    f.engine.RunFrame();
    EXPECT_FLOAT_EQ(f.car->inputSteering, 1);
    // The slider shows the steering one step further on, toward the target.
    EXPECT_FLOAT_EQ(f.car->steeringSlider->value(), 1);
    ASSERT_TRUE(engine::UiDriver::Release("RaceUI/Control/SteerRight"));
    // Three frames back toward the centre take off 3 × 0.0667 = 0.2, which leaves 0.8.
    f.engine.RunFrames(3);
    EXPECT_NEAR(f.car->inputSteering, 1 - 3 * 4.0f / 60, 1e-5f) << "returns toward the centre at 4 a second";
}

TEST(VehicleControls, ThrottleSliderThroughTheCurveAndBackToZero) {
    ControlsFixture f;
    f.Load();
    // Low positions are reduced (0.3 gives 0.2, 0.45 gives 0.375), 0.04 counts as released, and
    // 0.8 passes unchanged. Both the value from the slider and the merged throttle are compared,
    // so an error can be placed before or after the merge.
    struct Case { float slider; float throttle; } cases[] = {{0.3f, 0.2f}, {0.45f, 0.375f}, {0.04f, 0}, {0.8f, 0.8f}};
    for (auto [slider, throttle] : cases) {
        ASSERT_TRUE(engine::UiDriver::SetSlider("RaceUI/Control/AccelSlider", slider));
        f.engine.RunFrame();
        EXPECT_FLOAT_EQ(f.car->directinputThrottle, throttle) << slider;
        EXPECT_FLOAT_EQ(f.car->inputThrottle, throttle) << slider;
    }
    // The slider still stands at 0.8 from the last case. Its own value is checked too, because the
    // stop has to bring the control on the screen back to zero along with the throttle.
    f.adapter->StopThrottle();
    f.engine.RunFrame();
    EXPECT_EQ(f.car->inputThrottle, 0);
    EXPECT_EQ(f.car->AccelSlider->value(), 0);
}

TEST(VehicleControls, ThrottleIsKeptToThreeDecimalsAndCutDuringATimedShift) {
    ControlsFixture f;
    f.Load();
    f.car->directinputThrottle = 0.12345f;
    f.engine.RunFrame();
    EXPECT_FLOAT_EQ(f.car->inputThrottle, 0.123f);
    f.input.Hold(Key::W);
    f.engine.RunFrame();
    // The request is made between frames; the next frame shows the shift under way, with the old
    // gear still engaged and the throttle at 0 although W is held.
    f.car->ShiftUp();
    f.engine.RunFrame();
    EXPECT_TRUE(f.car->changingGear);
    EXPECT_EQ(f.car->inputThrottle, 0) << "the driving model's shift cuts the throttle";
    EXPECT_EQ(f.car->currentGear, 1);
    // Longer than the 0.25 s a timed upshift takes, so the new gear has landed and the held key
    // gives full throttle again.
    f.engine.RunFor(0.3f);
    EXPECT_FALSE(f.car->changingGear);
    EXPECT_EQ(f.car->currentGear, 2);
    EXPECT_EQ(f.car->inputThrottle, 1);
    // The adapter's shift is immediate and keeps the throttle.
    ASSERT_TRUE(engine::UiDriver::Press("RaceUI/Control/ShiftUp"));
    // Read before another frame runs, so the press itself must have changed the gear.
    EXPECT_EQ(f.car->currentGear, 3);
    f.engine.RunFrame();
    EXPECT_EQ(f.car->inputThrottle, 1);
}

TEST(VehicleControls, ShiftRequestsStopAtTopAndFirstGear) {
    ControlsFixture f;
    f.Load();
    // Gears index the list of ratios and index 0 is reverse, so four ratios end at gear 3 and gear
    // 1 is the lowest one going forward.
    f.car->currentGear = 3;  // top of four ratios
    f.car->ShiftUp();
    f.adapter->ShiftUp();
    // Half a second is enough for a timed shift to land. Checking at once would miss a request
    // that was accepted by mistake but had not finished yet.
    f.engine.RunFor(0.5f);
    EXPECT_EQ(f.car->currentGear, 3);
    f.car->currentGear = 1;
    f.car->ShiftDown();
    f.adapter->ShiftDown();
    f.engine.RunFor(0.5f);
    EXPECT_EQ(f.car->currentGear, 1);
    // Two quick requests both aim at the gear after the one engaged.
    f.input.Hold(Key::UpArrow);
    f.engine.RunFrame();
    f.input.Release(Key::UpArrow);
    // This second request comes one frame, 0.02 s, after the first, while gear 1 is still engaged.
    // Both therefore ask for 1 + 1 = 2, and the car must end in 2 rather than 3.
    f.input.Hold(Key::LeftShift);
    f.engine.RunFrame();
    f.engine.RunFor(0.5f);
    EXPECT_EQ(f.car->currentGear, 2);
}

TEST(VehicleControls, GameControllerOverridesUnlessLockedOutAndIsClamped) {
    ControlsFixture f;
    f.Load();
    engine::GameObject::Create("GameData")->AddComponent<MyGameData>();
    f.input.SetJoysticks({"Xbox Wireless Controller"});
    // Some frames pass before the static control reference is used; the assertion ends the test if
    // it is still null.
    f.engine.RunFor(0.2f);
    ASSERT_NE(MyGameData::control.Get(), nullptr);
    MyGameData::control->ControllerConnected = true;
    struct Case { float steer, brake, throttle; float wantSteer, wantBrake, wantThrottle; } cases[] = {
        {0.5f, 0.25f, 0.75f, 0.5f, 0.25f, 0.75f},
        // Triggers delivered past their range: no negative brake, no throttle above 1.
        {-1.5f, -0.4f, 1.6f, -1, 0, 1},
    };
    for (const Case& c : cases) {
        f.input.SetAxis("Horizontal", c.steer);
        f.input.SetAxis("Left Trigger", c.brake);
        f.input.SetAxis("Right Trigger", c.throttle);
        f.engine.RunFrame();
        EXPECT_FLOAT_EQ(f.car->inputBrake, c.wantBrake) << c.brake;
        EXPECT_FLOAT_EQ(f.car->inputThrottle, c.wantThrottle) << c.throttle;
        // The steering is smoothed toward the centre by one step after the override.
        EXPECT_NEAR(f.car->inputSteering, c.wantSteer - engine::Mathf::Sign(c.wantSteer) * 0.08f, 1e-5f) << c.steer;
    }
    f.input.HoldButton("Fire1");
    f.engine.RunFrame();
    EXPECT_EQ(f.car->inputHandbrake, 1);
    f.input.ReleaseButton("Fire1");
    // Fire2 and Fire3 request the timed gear changes.
    f.input.HoldButton("Fire2");
    f.engine.RunFrame();
    EXPECT_TRUE(f.car->changingGear) << "Fire2";
    f.input.ReleaseButton("Fire2");
    f.engine.RunFor(0.3f);
    EXPECT_EQ(f.car->currentGear, 2) << "Fire2";
    f.input.HoldButton("Fire3");
    f.engine.RunFrame();
    f.input.ReleaseButton("Fire3");
    // With the frame above, the downshift has 0.02 + 0.2 = 0.22 s to land.
    f.engine.RunFor(0.2f);
    EXPECT_EQ(f.car->currentGear, 1) << "Fire3";
    // The axes still hold the last case, with the right trigger at 1.6, so the throttle of 0 below
    // comes from the lockout and not from a released trigger. Fire2 is held for 0.3 s, in which an
    // accepted upshift would have landed.
    f.car->LockoutController = true;
    f.input.HoldButton("Fire2");
    f.engine.RunFor(0.3f);
    EXPECT_EQ(f.car->currentGear, 1) << "locked out: the gear buttons are ignored";
    EXPECT_EQ(f.car->inputThrottle, 0) << "locked out: the triggers are ignored";
    EXPECT_EQ(f.car->inputBrake, 0);
}

TEST(VehicleControls, TiltSteersWithTheDeviceAndTheClutchKeyPushesTheClutch) {
    ControlsFixture f;
    // Stored after the engine exists but before Load, whose first frame reads the setting.
    engine::Prefs::Current().SetString("SteeringType", "Tilt");
    f.Load();
    f.input.Tilt({0.25f, 0, -0.9f});
    f.engine.RunFrame();
    EXPECT_EQ(f.car->steeringType, VC::SteeringType::Tilt);
    // A sideways tilt of 0.25 steers 0.5, twice as much; one smoothing step of 0.08 toward the
    // centre leaves 0.42.
    EXPECT_NEAR(f.car->inputSteering, 0.5f - 0.08f, 1e-5f);
    // The clutch value runs the other way from a pedal: 1 is engaged and 0 is pushed. The key and
    // the adapter's call must both bring it to 0, so the key is released before the adapter is
    // tried.
    EXPECT_EQ(f.car->inputClutch, 1);
    f.input.Hold(Key::X);
    f.engine.RunFrame();
    EXPECT_EQ(f.car->inputClutch, 0);
    f.input.Release(Key::X);
    f.adapter->StartClutch();
    f.engine.RunFrame();
    EXPECT_EQ(f.car->inputClutch, 0);
}

TEST(VehicleControls, FrozenCarShowsTheControlsOfItsSettings) {
    // The first two flags follow the steering setting and the last two follow the throttle
    // setting. Tilt has no steering control on the screen, so both of its steering flags are false
    // while the throttle button stays.
    struct Case { const char* steering; const char* accel; bool slider, buttons, accelSlider, accelButton; } cases[] = {
        {"Buttons", "Buttons", false, true, false, true},
        {"Slider", "Slider", true, false, true, false},
        {"Tilt", "Buttons", false, false, false, true},
        {"Sideways", "Sideways", false, true, false, true},  // unknown names keep the defaults
    };
    for (const Case& c : cases) {
        ControlsFixture f;
        engine::Prefs::Current().SetString("SteeringType", c.steering);
        engine::Prefs::Current().SetString("AccelType", c.accel);
        f.Load(false);
        f.engine.RunFrame();
        EXPECT_EQ(f.Shown("RaceUI/Control/SteerSlider"), c.slider) << c.steering;
        EXPECT_EQ(f.Shown("RaceUI/Control/SteerLeft"), c.buttons) << c.steering;
        EXPECT_EQ(f.Shown("RaceUI/Control/SteerRight"), c.buttons) << c.steering;
        EXPECT_EQ(f.Shown("RaceUI/Control/AccelSlider"), c.accelSlider) << c.accel;
        EXPECT_EQ(f.Shown("RaceUI/Control/Accel"), c.accelButton) << c.accel;
        EXPECT_EQ(f.car->inputThrottle, 0);
        EXPECT_EQ(f.car->inputHandbrake, 1);
    }
}

TEST(VehicleControls, SmokeSettingsAndQualityAtStartUp) {
    // In the third row neither text is exactly "False", and both settings come out switched on.
    // The particle cap grows with fullsend: 500 × 3 = 1500 at quality 5, and 250 × 3 = 750 at
    // quality 2.
    struct Case { const char* moreSmoke; const char* counterSteer; int quality; int fullsend, autocounter, smokeMax; } cases[] = {
        {"False", "True", 5, 1, 1, 500},
        {"True", "False", 5, 3, 0, 1500},
        {"yes", "false", 2, 3, 1, 750},
    };
    for (const Case& c : cases) {
        ControlsFixture f;
        engine::Prefs::Current().SetString("EffectMoreSmoke", c.moreSmoke);
        engine::Prefs::Current().SetString("CounterSteer", c.counterSteer);
        engine::Platform::Current().quality().SetLevel(c.quality);
        // Loaded without a frame, so the smoke system can be attached before the start-up sets its
        // particle cap and lifetime.
        f.Load(true, false);
        auto* smoke = engine::GameObject::Create("Smoke")->AddComponent<engine::ParticleSystem>();
        f.car->wheelSmoke_RL = smoke;
        f.engine.RunFrame();
        EXPECT_EQ(f.car->fullsendmode, c.fullsend) << c.moreSmoke;
        EXPECT_EQ(f.car->autocountersteer, c.autocounter) << c.counterSteer;
        EXPECT_EQ(f.car->QualityLevel, c.quality);
        EXPECT_EQ(smoke->maxParticles, c.smokeMax) << c.moreSmoke << " at quality " << c.quality;
        // More smoke also lives longer; a car without engine torque takes the floor share 0.2.
        EXPECT_FLOAT_EQ(smoke->startLifetime, 0.2f * (c.quality * 8) * c.fullsend + 5) << c.moreSmoke;
    }
}

TEST(VehicleControls, OneRunInFourMayShowTyreFire) {
    int mayBurn = 0;
    const int runs = 200;
    for (int seed = 1; seed <= runs; ++seed) {
        ControlsFixture f;
        // Seeded after the engine is built and before the first frame, in which the car makes its
        // draw. Fixed seeds 1 to 200 keep the count the same from run to run.
        engine::Random::Current().InitState(seed);
        f.Load(true, false);
        f.car->gameObject().AddComponent<CarCustomisation>()->TyreFireEnabled = 1;
        f.engine.RunFrame();
        ASSERT_NE(f.car->carCustomisation.Get(), nullptr);
        mayBurn += f.car->TyreFireEnabledForLevel;
        EXPECT_EQ(f.car->TyreFireEnabled, 0) << "latched only once the judge's score allows it";
        f.car->TyreFireScoreHit = 1;
        f.engine.RunFrame();
        // Holds for both outcomes: where the draw allowed no fire, a reached score must still
        // leave the flag at 0.
        EXPECT_EQ(f.car->TyreFireEnabled, f.car->TyreFireEnabledForLevel) << seed;
    }
    // A chance of one in four predicts 50 of 200, with a standard deviation of about 6. The margin
    // of 20 is over three of those, yet a chance of one in two, about 100 runs, would fail.
    EXPECT_GT(mayBurn, runs / 4 - 20);
    EXPECT_LT(mayBurn, runs / 4 + 20);
}

TEST(VehicleControls, ChangeDrivetrainCyclesAndKeepsNoDrive) {
    ControlsFixture f;
    f.Load();
    using D = VC::DriveTrain;
    // Three of the values form a ring, and NOWD lies outside it, so the button can't give drive to
    // a car that has none.
    struct Case { D from, to; } cases[] = {{D::FWD, D::RWD}, {D::RWD, D::AWD}, {D::AWD, D::FWD}, {D::NOWD, D::NOWD}};
    for (auto [from, to] : cases) {
        f.car->driveTrain = from;
        f.adapter->ChangeDrivetrain();
        EXPECT_EQ(f.car->driveTrain, to) << static_cast<int>(from);
    }
}

TEST(VehicleControls, AdapterWithoutACarDoesNothing) {
    ControlsFixture f;
    f.Load();
    // Cleared after the scene has started, so the calls below and the frame after them must cope
    // with a null car. The car itself still exists, and the fixture's own pointer shows that
    // nothing reached it.
    f.adapter->m_VehicleController = nullptr;
    f.adapter->StartAddingThrottle();
    f.adapter->SteerLeft();
    f.adapter->ShiftUp();
    f.adapter->StartThrottle();
    f.engine.RunFrame();
    EXPECT_EQ(f.car->inputThrottle, 0);
    EXPECT_EQ(f.car->inputSteering, 0);
    EXPECT_EQ(f.car->currentGear, 1);
}

}  // namespace

namespace {

TEST(VehicleControls, NoShiftWhileReversingAndTheMenuExitLoadsTheMenuScene) {
    ControlsFixture f;
    f.Load();
    // Reverse is a pair of values, the flag and gear index 0, and the two are set together here.
    // An upshift that looked at the index alone would go from 0 to 1.
    f.car->isReverse = true;
    f.car->currentGear = 0;
    // Both shift roads leave reverse alone: only the throttle leaves it.
    f.adapter->ShiftUp();
    f.adapter->ShiftDown();
    f.car->ShiftUp();
    EXPECT_EQ(f.car->currentGear, 0);
    EXPECT_FALSE(f.car->changingGear);
    f.car->isReverse = false;
    f.car->currentGear = 2;
    f.adapter->ShiftDown();
    EXPECT_EQ(f.car->currentGear, 1) << "forward, the adapter shifts as before";

    // The capture must exist before the call, since the scene that was asked for is read from the
    // error log. The quotes in the search text matter: without them MainMenu would also be found
    // inside MainMenuSimple, and the last check would fail.
    engine::LogCapture log;
    f.adapter->GoToMainMenu();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"MainMenuSimple\"")) << "the menu scene this game has";
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "\"MainMenu\""));
}

}  // namespace
