// The engine's sound and effects step of the driving model, on a car without
// wheels (the engine speed stays where the test puts it) and on an authored car
// in a burnout on the test pad. 50 frames a second.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/engine_sound_player.h"
#include "engine/core/resources.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/effects/engine_effects.h"
#include "tests/game/car/drive_fixture.h"

namespace drive_test {
namespace {

using engine::Key;

// Hangs one silent source under the car. With playOnAwake off, a source found playing in a test
// must have been started by the code under test. The sources share one clip, so tests tell them
// apart by pointer and not by what they play.
engine::AudioSource* Sound(engine::GameObject* car, const char* name, bool loop) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform().SetParent(&car->transform());
    auto* source = go->AddComponent<engine::AudioSource>();
    source->clip = "Audio/Backfire";
    source->loop = loop;
    source->playOnAwake = false;
    return source;
}

// The 0.3 s duration matters to the timing tests: it is longer than the 14 frames (0.28 s) after
// which they expect the flames out, so a flame found stopped then was stopped by code and did not
// simply run out.
engine::ParticleSystem* Flame(engine::GameObject* car, const char* name) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform().SetParent(&car->transform());
    auto* flame = go->AddComponent<engine::ParticleSystem>();
    flame->playOnAwake = false;
    flame->loop = false;
    flame->duration = 0.3f;
    return flame;
}

// A driving model with its sources and flames but no wheels or body, so the
// physics step leaves the engine speed alone.
struct EngineBay {
    // The car stays inactive until its sources, flames and engine speed range are assigned, so
    // code that runs on activation finds them in place. Anything added to this setup belongs
    // before the last SetActive.
    EngineBay() : run(Settings()) {
        go = engine::GameObject::Create("Car");
        go->SetActive(false);
        car = go->AddComponent<VehicleController>();
        sound = go->AddComponent<engine::EngineSoundPlayer>();
        car->SoundController = sound;
        car->engineSound = Sound(go, "EngineSound", true);
        car->tireSound = Sound(go, "TireSound", true);
        car->TurboSound = Sound(go, "TurboSound", true);
        car->SuperchargerSound = Sound(go, "SuperchargerSound", true);
        car->BOVSound = Sound(go, "BOVSound", false);
        car->exhaustExplosion = Sound(go, "Bang", false);
        car->exhaustExplosionSecond = Sound(go, "SecondBang", false);
        car->exhaustBurst1 = Flame(go, "Burst1");
        car->exhaustBurst2 = Flame(go, "Burst2");
        car->exhaustBurstEngine = {Flame(go, "EngineFlame")};
        car->exhaustBurstCar = {Flame(go, "ExhaustFlame")};
        // These two limits enter the expected levels in the tests below, so changing them moves
        // those levels. At 5000 rpm, for example, the share is (5000 - 900 + 1000) / (900 + 8200 +
        // 1500) = 5100 / 10600, about 0.48.
        car->minRPM = 900;
        car->maxRPM = 8200;
        car->CarEnabled = true;
        go->SetActive(true);
    }
    // Writes the model's inputs directly. They take effect with the next frame and hold over later
    // ones, so one call is enough for a long run.
    void At(float rpm, float throttle) {
        car->engineRPM = rpm;
        car->directinputThrottle = throttle;
    }
    void Frames(int n) { run.RunFrames(n); }

    engine::Engine run;
    engine::GameObject* go = nullptr;
    VehicleController* car = nullptr;
    engine::EngineSoundPlayer* sound = nullptr;
};

// Times at which the first bang of a backfire went off while the engine is held.
std::vector<float> BackfireTimes(EngineBay& bay, float rpm, float seconds) {
    std::vector<float> times;
    bay.At(rpm, 1);
    // A backfire leaves its trace as a changed lastExplosionTime, so the loop compares against the
    // last value seen. Starting from the current value keeps an earlier backfire from being
    // counted.
    float last = bay.car->lastExplosionTime;
    const int frames = static_cast<int>(seconds * 50);
    for (int i = 0; i < frames; ++i) {
        // Single steps are needed: the clock is read right after the frame that fired, so the
        // recorded time is that frame's time. With larger steps two changes could merge into one.
        bay.Frames(1);
        if (bay.car->lastExplosionTime != last) {
            last = bay.car->lastExplosionTime;
            times.push_back(engine::Time::time());
            // The stamp lies 0.2 s ahead of the frame that fired. A wait of 3 s measured from the
            // stamp therefore shows as 3.2 s between recorded times, which is where the spacing
            // limits of the next tests come from.
            EXPECT_FLOAT_EQ(last, engine::Time::time() + 0.2f) << "the second bang moves the spacing on";
            EXPECT_TRUE(bay.car->exhaustExplosion->isPlaying());
            EXPECT_TRUE(bay.car->exhaustExplosionSecond->isPlaying()) << "every backfire is a double bang";
            // The second source already counts as playing while its start is still pending, so its
            // offset from the first bang is read from the playback's delay.
            const float delay = bay.car->exhaustExplosionSecond->playback().delay;
            EXPECT_GE(delay, 0.0f);
            EXPECT_LE(delay, 0.5f);
        }
    }
    return times;
}

// Twenty seconds are 1000 frames, several times the longest wait for a backfire, so an empty list
// means the engine speed ruled it out. 8000 itself is among the silent values: the limit must be
// exceeded.
TEST(EngineAudio, NoBackfireUpTo8000Rpm) {
    // A new car for each speed keeps the clock and the last explosion time of one case out of the
    // next.
    for (float rpm : {7000.0f, 8000.0f}) {
        EngineBay bay;
        EXPECT_TRUE(BackfireTimes(bay, rpm, 20).empty()) << rpm;
        EXPECT_FALSE(bay.car->exhaustBurst1->isPlaying());
    }
}

TEST(EngineAudio, BackfiresAboveEightThousandAreSpacedByThreeSecondsAtLeast) {
    EngineBay bay;
    const std::vector<float> times = BackfireTimes(bay, 8100, 30);
    // Even at the slowest spacing, three waits of 7.25 s come to 21.75 s and fit in the 30 s run.
    // The check also keeps the loop below from passing on an empty list.
    ASSERT_GE(times.size(), 3u);
    // The stamp starts at 0, so the waiting time applies to the first backfire too.
    EXPECT_GT(times.front(), 3.0f);
    for (std::size_t i = 1; i < times.size(); ++i) {
        // The lower limit is 3 s of waiting plus the 0.2 s shift, less a little for float
        // rounding. The upper one is 7 s plus the same shift, with 0.05 s to spare because a bang
        // can only happen on a frame, every 0.02 s.
        EXPECT_GT(times[i] - times[i - 1], 3.2f - 1e-3f) << i;
        EXPECT_LT(times[i] - times[i - 1], 7.2f + 0.05f) << i;
    }
}

// The first field is the setting given to the car, the second whether exhaustBurst1 and
// exhaustBurst2 are expected to light. The flames in the two lists must light in both cases.
struct FlameCase {
    bool disableInbuilt;
    bool builtInFlames;
};

class EngineAudioFlames : public ::testing::TestWithParam<FlameCase> {};

// Holds the engine above the limit until the first backfire, looks at the flames in that same
// frame, then steps on to both sides of the moment they are put out.
TEST_P(EngineAudioFlames, PlayOnABackfireAndStopAQuarterSecondLater) {
    EngineBay bay;
    bay.car->disableInbuiltBackfire = GetParam().disableInbuilt;
    bay.At(8500, 1);
    float fired = -1;
    // At most 400 frames, or 8 s, which is longer than the longest wait. The loop ends with the
    // frame that fired, so the flames are looked at before their stop is due.
    for (int i = 0; i < 50 * 8 && fired < 0; ++i) {
        bay.Frames(1);
        if (bay.car->lastExplosionTime > 0) fired = engine::Time::time();
    }
    ASSERT_GT(fired, 0) << "a backfire within 8 s";
    EXPECT_EQ(bay.car->exhaustBurst1->isPlaying(), GetParam().builtInFlames);
    EXPECT_EQ(bay.car->exhaustBurst2->isPlaying(), GetParam().builtInFlames);
    EXPECT_TRUE(bay.car->exhaustBurstEngine[0]->isPlaying());
    EXPECT_TRUE(bay.car->exhaustBurstCar[0]->isPlaying());
    bay.Frames(10);   // 0.2 s: still within the second bang's flames
    EXPECT_TRUE(bay.car->exhaustBurstEngine[0]->isPlaying());
    // Fourteen frames after the backfire, 0.28 s, the quarter second has passed but the 0.3 s
    // duration of the flames has not.
    bay.Frames(4);
    EXPECT_FALSE(bay.car->exhaustBurst1->isPlaying());
    EXPECT_FALSE(bay.car->exhaustBurstEngine[0]->isPlaying());
    EXPECT_FALSE(bay.car->exhaustBurstCar[0]->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(BuiltInOrFitted, EngineAudioFlames,
                         ::testing::Values(FlameCase{false, true}, FlameCase{true, false}));

// The rows run in order on one car, and each depends on the state the earlier ones left. BOVPlayed
// is a latch: it is set when the valve sounds and blocks a repeat until full throttle above 4000
// rpm clears it. Moving or removing a row changes what the later ones should show.
TEST(EngineAudio, BlowOffValveSoundsOnceUntilFullThrottleAtSpeedRearmsIt) {
    struct Step {
        float rpm, throttle;
        int played;       // BOVPlayed after the frame
        bool sounding;
    };
    const Step steps[] = {
        {3900, 0, 0, false},   // lifting off below 4000: nothing
        {5000, 0, 1, true},    // lift-off at speed: one blow-off
        {5000, 0.5f, 1, true}, // part throttle neither stops nor re-arms it
        {5000, 0, 1, true},    // lifting again: not replayed (still the first one)
        {3000, 1, 1, false},   // full throttle below 4000 stops it without re-arming
        {3000, 0, 1, false},
        {5000, 1, 0, false},   // full throttle at speed re-arms
        {5000, 0, 1, true},    // and the next lift-off sounds again
    };
    EngineBay bay;
    for (const Step& s : steps) {
        bay.At(s.rpm, s.throttle);
        // One frame per row is enough for the latch to react. It also keeps the whole table to
        // eight frames, so the first blow-off is still sounding when the third and fourth rows
        // look at it.
        bay.Frames(1);
        EXPECT_EQ(bay.car->BOVPlayed, s.played) << s.rpm << " rpm, throttle " << s.throttle;
        EXPECT_EQ(bay.car->BOVSound->isPlaying(), s.sounding) << s.rpm << " rpm, throttle " << s.throttle;
    }
    EXPECT_FALSE(bay.car->BOVSound->loop);
    EXPECT_FLOAT_EQ(bay.car->BOVSound->volume, 1);
}

TEST(EngineAudio, EngineNoteFollowsTheEngineAndFallsSilentWhenDead) {
    EngineBay bay;
    // The bay has no PlayerStatus of its own, so the test adds one and hands it to the model
    // directly.
    auto* judge = bay.go->AddComponent<PlayerStatus>();
    bay.car->m_PlayerStatus = judge;
    bay.At(5000, 1);
    // The volumes are eased towards their levels, a tenth of the remaining distance a frame. After
    // 60 frames less than 0.2 percent of the distance is left, well inside the tolerance below.
    bay.Frames(60);
    EXPECT_FLOAT_EQ(bay.sound->engineCurrentRPM, 5000);
    EXPECT_FLOAT_EQ(bay.sound->throttle, 1);
    // With 5000 rpm this is about 0.481, so the turbo should reach about 0.144. The supercharger
    // heads for the full share, which is why it must be above 0.4.
    const float n = (5000.0f - 900 + 1000) / (900 + 8200 + 1500);
    EXPECT_NEAR(bay.car->TurboSound->volume, 0.3f * n, 0.01f) << "the whine reaches its level";
    EXPECT_GT(bay.car->SuperchargerSound->volume, 0.4f);

    judge->engineDead = true;
    bay.Frames(1);
    EXPECT_FLOAT_EQ(bay.sound->engineCurrentRPM, 0);
    // One easing step from zero gives 0.3 * 0.481 * 0.1, about 0.014. Had the volume not been
    // dropped to zero first, a single frame could not bring it down this far from 0.144.
    EXPECT_FLOAT_EQ(bay.car->TurboSound->volume, 0.3f * n * 0.1f) << "the turbo starts again from silence";
}

TEST(EngineAudio, TurboHoldsBetweenTheThrottleEndsAndTheBlowerHalvesOffThrottle) {
    EngineBay bay;
    bay.At(6000, 1);
    // 120 frames leave nothing measurable of the easing, so both volumes can be held to a tight
    // tolerance. Here n is 6100 / 10600, about 0.575, and the turbo level about 0.173.
    bay.Frames(120);
    const float turbo = bay.car->TurboSound->volume;
    const float blower = bay.car->SuperchargerSound->volume;
    const float n = (6000.0f - 900 + 1000) / (900 + 8200 + 1500);
    EXPECT_NEAR(turbo, 0.3f * n, 1e-3f);
    EXPECT_NEAR(blower, n, 1e-3f);
    // Only the idle speed is divided by 1.5: 0.2 + 1.8 * (6000 - 600) / 9100 gives about 1.27.
    EXPECT_NEAR(bay.car->SuperchargerSound->pitch, 0.2f + 1.8f * (6000 - 900 / 1.5f) / (900 + 8200), 1e-3f);

    bay.At(6000, 0.5f);
    bay.Frames(30);
    // The comparison is exact on purpose. Between the throttle ends the volume is left alone, not
    // eased towards a level that happens to be close.
    EXPECT_FLOAT_EQ(bay.car->TurboSound->volume, turbo) << "part throttle holds the turbo";

    bay.At(6000, 0);
    bay.Frames(1);
    // Closing the throttle cuts the turbo to zero in a single frame, while the supercharger below
    // settles at a lower level.
    EXPECT_FLOAT_EQ(bay.car->TurboSound->volume, 0);
    bay.Frames(120);
    // Two steps towards n then halved, each frame: it settles at n k (2 - k) / (2 - (1 - k)^2).
    const float k = 0.1f;
    // Two steps of a tenth turn a volume v into 0.19 n + 0.81 v, and halving gives 0.095 n + 0.405
    // v. The value that maps onto itself is 0.095 / 0.595 of n, about 0.16 n or 0.092 here. The
    // distance to it shrinks to 0.405 each frame, so the starting volume no longer matters after
    // 120 frames.
    EXPECT_NEAR(bay.car->SuperchargerSound->volume, n * k * (2 - k) / (2 - (1 - k) * (1 - k)), 1e-3f);
}

// Only the camera turns while the car stays put, so the yaw alone decides the result.
TEST(EngineAudio, DopplerFromTheAngleToTheMainCamera) {
    EngineBay bay;
    engine::GameObject* view = engine::GameObject::Create("Main Camera");
    view->tag = "MainCamera";
    view->AddComponent<engine::Camera>();
    struct Case {
        float cameraYaw;
        float angle, doppler;
    };
    // Despite its name AngleToCamera is a cosine: 60 degrees gives 0.5 and 180 gives -1. The
    // Doppler values fit one minus that cosine, held between 0.1 and 0.7: 60 degrees lies inside
    // at 0.5, 0 degrees is raised to 0.1, and 90 and 180 are cut to 0.7.
    for (const Case& c : {Case{0, 1, 0.1f}, Case{90, 0, 0.7f}, Case{180, -1, 0.7f}, Case{60, 0.5f, 0.5f}}) {
        view->transform().SetEulerAngles({0, c.cameraYaw, 0});
        bay.Frames(2);
        EXPECT_NEAR(bay.car->AngleToCamera, c.angle, 1e-4f) << c.cameraYaw;
        EXPECT_NEAR(bay.sound->dopplerAmount, c.doppler, 1e-4f) << c.cameraYaw;
    }
}

struct SquealCase {
    VehicleController::DriveTrain drive;
    bool reverse;
    float slip;       // on each wheel, sideways and forward
    float volume;
};

class EngineAudioSqueal : public ::testing::TestWithParam<SquealCase> {};

// The same slip goes into all eight fields, so a difference in volume between two rows comes from
// the drive train, the direction or the slip value and not from the choice of wheel. With no
// wheels on the car the values stay as written through the frame.
TEST_P(EngineAudioSqueal, BySlipAndDriveTrain) {
    const SquealCase& c = GetParam();
    EngineBay bay;
    bay.car->driveTrain = c.drive;
    bay.car->isReverse = c.reverse;
    for (float* slip : {&bay.car->sideSlip_FL, &bay.car->sideSlip_FR, &bay.car->sideSlip_RL, &bay.car->sideSlip_RR,
                        &bay.car->frontSlip_FL, &bay.car->frontSlip_FR, &bay.car->frontSlip_RL,
                        &bay.car->frontSlip_RR})
        *slip = c.slip;
    bay.Frames(1);
    EXPECT_NEAR(bay.car->tireSound->volume, c.volume, 1e-5f);
}

using DT = VehicleController::DriveTrain;
// A slip of 0.5 gives 0.408 on two driven wheels and half of that, 0.204, with four. The FWD row
// uses a negative slip to show that only its size counts. The reverse rows must be silent even at
// a slip of 2.
INSTANTIATE_TEST_SUITE_P(Table, EngineAudioSqueal,
                         ::testing::Values(SquealCase{DT::RWD, false, 0.5f, 0.5f * 1.02f * 8 * 0.1f},
                                           SquealCase{DT::FWD, false, -0.5f, 0.5f * 1.02f * 8 * 0.1f},
                                           SquealCase{DT::AWD, false, 0.5f, 0.25f * 1.02f * 8 * 0.1f},
                                           SquealCase{DT::RWD, true, 0.5f, 0},
                                           SquealCase{DT::AWD, true, 2, 0},
                                           SquealCase{DT::RWD, false, 0, 0}));

TEST(EngineAudio, FlapOpensShortOfEightyAndClosesFully) {
    EngineBay bay;
    engine::GameObject* flapObject = engine::GameObject::Create("Flap");
    auto* flap = flapObject->AddComponent<FlapRotateSimple>();
    bay.car->engineFlaps = flap;
    bay.At(3000, 1);
    bay.Frames(120);
    // Angle is an integer, and its fraction is cut off each frame. On the way up a step of less
    // than a degree is lost, so the flap stalls before 80. On the way down the cut helps, which is
    // why it can reach exactly 0 at the end.
    EXPECT_LT(flap->Angle, 80);
    EXPECT_GT(flap->Angle, 60);
    const int open = flap->Angle;
    bay.Frames(60);
    EXPECT_EQ(flap->Angle, open) << "the truncation holds it there";
    bay.At(3000, 0);
    bay.Frames(120);
    EXPECT_EQ(flap->Angle, 0);
}

TEST(EngineAudio, EngineModelRocksWithTheEnginePitch) {
    EngineBay bay;
    engine::GameObject* block = engine::GameObject::Create("EngineModel");
    bay.car->engineAnimated = &block->transform();
    for (float pitch : {0.0f, 0.8f, 1.6f}) {
        // The pitch is written once and has to last for the 50 frames. It sets both the speed and
        // the size of the swing, so a pitch of 0 means no movement.
        bay.car->engineSound->pitch = pitch;
        float most = 0;
        for (int i = 0; i < 50; ++i) {
            bay.Frames(1);
            const float expected = std::sin(engine::Time::time() * pitch * 200) * 0.33f * pitch;
            const engine::Quat want = engine::Quat::Euler({0, 0, expected});
            // The dot product of two equal rotations is 1 or -1, since a quaternion and its
            // negative are the same turn. It is the cosine of half the angle between them, so even
            // 1e-6 lets about 0.16 degrees through, against a largest swing of 0.33 * 1.6 = 0.53
            // degrees.
            EXPECT_NEAR(std::abs(engine::Quat::Dot(want, block->transform().localRotation())), 1, 1e-6f) << pitch;
            most = std::max(most, std::abs(expected));
        }
        EXPECT_LE(most, 0.33f * pitch + 1e-6f);
    }
}

// The car is given a speed and a time, 9000 rpm for 10 s, that would bring a backfire if it were
// enabled. The explosion time staying at 0 thus shows that the step did not run.
TEST(EngineAudio, FrozenCarRunsNoAudioStep) {
    EngineBay bay;
    bay.car->CarEnabled = false;
    bay.At(9000, 1);
    bay.Frames(50 * 10);
    EXPECT_FLOAT_EQ(bay.car->lastExplosionTime, 0);
    // A waiting car idles: its note holds the idle rpm, off the throttle.
    EXPECT_FLOAT_EQ(bay.sound->engineCurrentRPM, bay.car->minRPM);
    EXPECT_FLOAT_EQ(bay.sound->throttle, 0);
}

// An authored car of the catalogue, assembled and held in a burnout on the pad.
struct AuthoredBurnout : DriveFixture {
    AuthoredBurnout() {
        // At this point car is still the fixture's own. Destroy takes effect with a frame, so one
        // is run before the new car is placed.
        engine::Object::Destroy(&car->gameObject());
        Frames(1);
        engine::GameObject* source = engine::Resources::Load("Cars/Brawler");
        // A constructor cannot use the ASSERT macros, which return from the function, so a missing
        // template ends the test by an exception.
        if (!source) throw std::runtime_error("no template Cars/Brawler");
        engine::GameObject* root = engine::Instantiate(source);
        root->transform().SetPosition({0, 0.3f, 0});
        root->SetActive(true);
        assembler = root->GetComponent<CarCustomisation>();
        assembler->StartManual();
        assembler->ApplyCustomisations({});
        // The fixture's pointers must move to the new car, because the inherited ones belong to
        // the car destroyed above.
        car = root->GetComponent<VehicleController>();
        judge = root->GetComponent<PlayerStatus>();
        body = root->GetComponent<engine::Rigidbody>();
        car->CarEnabled = true;
    }
    CarCustomisation* assembler = nullptr;
};

TEST(EngineAudio, AuthoredCarBurnoutBackfiresAndLightsItsBrakeLights) {
    AuthoredBurnout f;
    ASSERT_TRUE(f.car->exhaustExplosion && f.car->exhaustExplosionSecond && f.car->exhaustBurst1 &&
                f.car->exhaustBurst2)
        << "the template carries its backfire sounds and flames";
    const std::shared_ptr<engine::Material> lights = f.assembler->LightsMaterial();
    ASSERT_TRUE(lights);
    f.Run(1);
    EXPECT_FLOAT_EQ(lights->GetFloat("_EmissiveBrakes"), 0);

    // Brake and throttle together hold the car while the rear wheels spin, which takes the engine
    // above the 8000 rpm a backfire needs.
    f.input.Hold(Key::S);
    f.input.Hold(Key::W);
    float peak = 0;
    int bangs = 0;
    float last = f.car->lastExplosionTime;
    // Twelve seconds exceed the longest wait for a backfire, leaving time for the engine to climb
    // first.
    for (int frame = 0; frame < 50 * 12; ++frame) {
        f.Frames(1);
        peak = std::max(peak, f.car->engineRPM);
        if (f.car->lastExplosionTime != last) {
            last = f.car->lastExplosionTime;
            ++bangs;
        }
    }
    // The brake lights follow the brake input itself and not an on-off state, so the two values
    // are compared directly.
    EXPECT_NEAR(lights->GetFloat("_EmissiveBrakes"), f.car->inputBrake, 1e-6f);
    EXPECT_GT(f.car->inputBrake, 0.9f);
    EXPECT_FLOAT_EQ(lights->GetFloat("_Emissive"), 0);
    ASSERT_GT(peak, 8000) << "the burnout runs on the limiter";
    EXPECT_GE(bangs, 1);
    // Two rear tyres spinning on the spot (slip near pi/2 each) squeal at about a third.
    EXPECT_GT(f.car->tireSound->volume, 0.3f) << "the spinning rear tyres squeal";
    EXPECT_LE(f.car->tireSound->volume, 1);

    f.input.Release(Key::S);
    f.input.Release(Key::W);
    f.Run(0.5f);
    EXPECT_FLOAT_EQ(lights->GetFloat("_EmissiveBrakes"), 0);
}

TEST(EngineAudio, LockedFrontWheelsSquealBySpeed) {
    AuthoredBurnout f;
    ASSERT_TRUE(f.car->tireSound);
    // Half of 30000 is 15000 on a front wheel, above the 10000 the loop below uses to pick out
    // locked frames.
    f.car->brakesTorqueFront = 30000;   // half of it on each front wheel passes the lock-up level
    f.input.Hold(Key::W);
    f.Run(3);
    f.input.Release(Key::W);
    f.input.Hold(Key::S);
    int locked = 0;
    float loudest = 0;
    // Held on, the brake pedal ends in reverse: the squeal by speed falls silent backwards.
    for (int frame = 0; frame < 50 * 10; ++frame) {
        f.Frames(1);
        // The rule checked here holds only while the wheel is locked. Other frames take their
        // volume from slip and are passed over.
        if (f.Wheel(FL).brakeTorque <= 10000) continue;
        ++locked;
        // The volume is a tenth of the forward speed, cut to the range 0 to 1: a speed of 5 gives
        // 0.5, anything from 10 up gives 1, and reversing gives 0.
        EXPECT_FLOAT_EQ(f.car->tireSound->volume, std::clamp(f.car->carVelocityZ / 10, 0.0f, 1.0f)) << frame;
        loudest = std::max(loudest, f.car->tireSound->volume);
    }
    // Guards against a run in which the wheel hardly locked and the comparison above was seldom
    // made.
    EXPECT_GT(locked, 20);
    EXPECT_GT(loudest, 0.5f);
    EXPECT_LT(f.car->carVelocityZ, 0) << "reversing";
    EXPECT_FLOAT_EQ(f.car->tireSound->volume, 0);
}


// Parts removed from under the driving model (a swapped engine, a lost sound) are
// skipped; the flames that are left still light and still go out.
TEST(EngineAudio, DestroyedSoundsAndFlamesAreSkipped) {
    EngineBay bay;
    engine::ParticleSystem* secondEngineFlame = Flame(bay.go, "EngineFlame2");
    secondEngineFlame->loop = true;  // only the flame stop puts it out
    bay.car->exhaustBurstEngine.emplace_back(secondEngineFlame);
    engine::ParticleSystem* carFlame = bay.car->exhaustBurstCar[0].Get();
    carFlame->loop = true;
    engine::GameObject* block = engine::GameObject::Create("EngineBlock");
    block->transform().SetParent(&bay.go->transform());
    // With the sound destroyed below, the rocking step has a part to turn but no source to take a
    // pitch from.
    bay.car->engineAnimated = &block->transform();
    // The list keeps its first entry, now empty, in front of the living one. Both lighting and
    // stopping must pass over it to reach the second flame.
    engine::Object::DestroyImmediate(&bay.car->exhaustBurstEngine[0]->gameObject());
    engine::Object::DestroyImmediate(&bay.car->exhaustBurst2->gameObject());
    engine::Object::DestroyImmediate(&bay.car->exhaustExplosionSecond->gameObject());
    engine::Object::DestroyImmediate(&bay.car->engineSound->gameObject());
    // Only the component goes here and its object stays. The raw pointer in bay.sound must not be
    // used after this.
    engine::Object::DestroyImmediate(bay.sound);
    bay.At(8500, 1);
    float fired = -1;
    for (int i = 0; i < 50 * 8 && fired < 0; ++i) {
        bay.Frames(1);
        if (bay.car->lastExplosionTime > 0) fired = engine::Time::time();
    }
    ASSERT_GT(fired, 0) << "a backfire within 8 s";
    EXPECT_TRUE(bay.car->exhaustExplosion->isPlaying());
    EXPECT_FALSE(bay.car->exhaustBurst1->isPlaying()) << "the built-in pair needs both flames";
    EXPECT_TRUE(secondEngineFlame->isPlaying());
    EXPECT_TRUE(carFlame->isPlaying());
    // Fourteen frames are past the quarter second. The two looping flames cannot end by
    // themselves, so finding them out proves that the stop reached them.
    bay.Frames(14);
    EXPECT_FALSE(secondEngineFlame->isPlaying()) << "a destroyed first entry must not keep the others burning";
    EXPECT_FALSE(carFlame->isPlaying());
}

}  // namespace
}  // namespace drive_test
