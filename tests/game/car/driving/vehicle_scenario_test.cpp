// The driving model on the real physics: the car of the test pad, driven with keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "game/car/assembly/car_customisation.h"
#include "tests/game/car/drive_fixture.h"

namespace drive_test {
namespace {

using engine::Key;

TEST(VehicleScenario, BurnoutOnTheFrontBrakesHoldsTheCarAndWearsTheRearTyres) {
    DriveFixture f;
    f.Run(1);  // settle on the wheels
    const engine::Vec3 start = f.Position();
    // Both keys go down before the next frame, so the car sees brake and throttle together. The
    // brake alone at rest would engage reverse instead of starting a burnout.
    f.input.Hold(Key::S);
    f.input.Hold(Key::W);
    float minRearSlip = 1e9f, maxRpm = 0;
    for (int frame = 0; frame < 250; ++frame) {
        f.Frames(1);
        // The first 50 frames, one second, are spin-up. Including them would pull the least slip
        // below 1 even when the burnout itself is steady.
        if (frame >= 50) {
            minRearSlip = std::min({minRearSlip, f.car->frontSlip_RL, f.car->frontSlip_RR});
            maxRpm = std::max(maxRpm, f.car->engineRPM);
        }
    }
    EXPECT_FALSE(f.car->isReverse);
    EXPECT_LT((f.Position() - start).magnitude(), 1.0f) << "nearly still";
    EXPECT_GE(minRearSlip, 1) << "the rear tyres spin past their grip all along";
    EXPECT_GT(maxRpm, f.car->maxRPM - 400) << "the engine reaches the limiter";
    EXPECT_TRUE(f.car->hitLimiter || f.car->engineRPM > f.car->maxRPM - 1000);
    // About 1000 wheel rpm at a slip of 1.55: (0.78 + 1.0) / 5, some 0.35 a second.
    for (float health : {f.judge->tireHealth_RL, f.judge->tireHealth_RR}) {
        // At 0.356 a second, five seconds cost about 1.8 points and leave 98.2, near the middle of
        // the band from 97.8 to 98.8.
        EXPECT_LT(health, 98.8f);
        EXPECT_GT(health, 97.8f);
    }
    EXPECT_GT(f.judge->tireHealth_FL, 99);
    EXPECT_GT(f.judge->tireHealth_FR, 99);
    EXPECT_GT(f.car->wheelSmoke_RL->rateOverTime, 0) << "rear smoke";
    EXPECT_EQ(f.car->wheelSmoke_FL->rateOverTime, 0) << "no smoke from the undriven front";
}

TEST(VehicleScenario, FullThrottleFromRestAcceleratesAndShiftsUp) {
    DriveFixture f;
    f.Run(1);
    ASSERT_EQ(f.car->currentGear, 1);
    f.car->automaticTrans = true;
    f.input.Hold(Key::W);
    int highestGear = 1;
    bool sawThrottleCut = false;
    for (int frame = 0; frame < 400; ++frame) {
        f.Frames(1);
        highestGear = std::max(highestGear, f.car->currentGear);
        // Collected over the whole run, because a cut lasts just for the fraction of a second of a
        // shift and would rarely coincide with a check at the end.
        sawThrottleCut |= f.car->changingGear && f.car->inputThrottle == 0;
    }
    EXPECT_GT(f.car->carVelocityZ, 12) << "accelerates forward";
    EXPECT_GE(highestGear, 3) << "the automatic gearbox shifts up";
    EXPECT_TRUE(sawThrottleCut) << "each shift cuts the throttle";
    EXPECT_GT(f.car->wheelSpeed, 0);
    // The judge counts one lower than the car: reverse is -1, first gear 0, second gear 1.
    EXPECT_EQ(f.judge->currentGear, f.car->currentGear - 1);
    EXPECT_EQ(f.judge->driveTrain, "RWD");
    EXPECT_FLOAT_EQ(f.judge->currentVelocity, f.car->carVelocityZ);
}

TEST(VehicleScenario, BrakePedalAtRestEngagesReverseAndThrottleLeavesIt) {
    DriveFixture f;
    f.Run(1);
    f.input.Hold(Key::S);
    f.Run(2);
    EXPECT_TRUE(f.car->isReverse);
    EXPECT_EQ(f.car->currentGear, 0);
    EXPECT_EQ(f.judge->currentGear, -1);
    EXPECT_TRUE(f.judge->isReverse);
    EXPECT_LT(f.car->carVelocityZ, -0.5f) << "the front wheels pull the car backwards";
    // In reverse the brake pedal acts as the accelerator and the front wheels do the pulling, even
    // on this rear-drive car. Half a pedal gives -250, a full one -500.
    EXPECT_FLOAT_EQ(f.Wheel(FL).motorTorque, f.car->inputBrake * -500);
    EXPECT_FLOAT_EQ(f.Wheel(RL).motorTorque, 0);
    f.input.Release(Key::S);
    f.input.Hold(Key::W);
    // Two frames are enough: throttle with the brake released puts the car straight back into
    // first, without the delay of a timed shift.
    f.Frames(2);
    EXPECT_FALSE(f.car->isReverse);
    EXPECT_EQ(f.car->currentGear, 1);
}

TEST(VehicleScenario, SteeringLockShrinksWithSpeedAndTheCarTurnsThatWay) {
    DriveFixture f;
    f.Run(1);
    f.input.Hold(Key::D);
    // Steering grows by 0.08 a frame, so full deflection takes 13 of these 25 frames.
    f.Run(0.5f);
    EXPECT_FLOAT_EQ(f.car->inputSteering, 1);
    EXPECT_FLOAT_EQ(f.car->currentSteeringAngle, f.car->maxSteeringAngle) << "full lock at rest";
    f.input.Release(Key::D);
    f.input.Hold(Key::W);
    f.Run(6);
    f.input.Hold(Key::D);
    f.Frames(20);
    const float speed = f.Speed();
    ASSERT_GT(speed, 12);
    // The lock is 35 degrees up to 10 m/s and loses half a degree for each further m/s, down to a
    // floor of 20: at 20 m/s it is 35 - 5 = 30, and from 40 m/s on it stays at 20.
    const float expectedLock = std::max(20.0f, std::min(35.0f, 35 - (speed - 10) * 0.5f));
    // The step reads the speed before its solve; the car slows a little meanwhile.
    EXPECT_NEAR(f.car->currentSteeringAngle, expectedLock * f.car->inputSteering, 2.0f) << speed << " m/s";
    // Needed beside the tolerance above: at just over 12 m/s the lock has shrunk by little more
    // than one degree, so a constant 35 would still lie within the 2 degrees allowed.
    EXPECT_LT(f.car->currentSteeringAngle, 35 * f.car->inputSteering);
    EXPECT_GT(f.body->angularVelocity().y, 0.05f) << "steering right turns the car right";
}

TEST(VehicleScenario, FrozenCarIdlesOnItsHandBrakeAndStillWearsItsTyres) {
    DriveFixture f;
    // Frozen before the first frame, with W held all along, so idling can't be explained by a
    // throttle nobody pressed.
    f.car->CarEnabled = false;
    f.input.Hold(Key::W);
    f.Run(2);
    EXPECT_EQ(f.car->inputThrottle, 0) << "the controls are frozen";
    EXPECT_EQ(f.car->inputHandbrake, 1);
    EXPECT_LT(f.Speed(), 0.1f);
    EXPECT_NEAR(f.car->engineRPM, f.car->minRPM, 1) << "the engine idles";
    // Pushed, the car slides on its locked rear wheels: wear runs whether or not it is enabled.
    f.body->SetVelocity(f.body->rotation() * engine::Vec3{0, 0, 6});
    // The push gives 6 m/s along the car's own forward axis. With the rear wheels locked at 0 rpm,
    // the tyres slide for half a second and must lose some health, though less than 5 points.
    f.Run(0.5f);
    EXPECT_EQ(f.Wheel(RL).rpm(), 0) << "the hand brake holds the rear wheels";
    EXPECT_LT(f.judge->tireHealth_RL, 100);
    EXPECT_GT(f.judge->tireHealth_RL, 95);
}

TEST(VehicleScenario, ClutchPushedInFirstFreeRevsWithoutDrive) {
    DriveFixture f;
    f.Run(1);
    // With the automatic gearbox off, high revs can't lead to an upshift, so the car stays in
    // first while the engine runs up to its limit.
    f.car->automaticTrans = false;
    f.car->StartClutch();
    f.input.Hold(Key::W);
    f.Run(1.5f);
    EXPECT_NEAR(f.car->engineRPM, f.car->maxRPM, 1);
    for (int w = 0; w < 4; ++w) EXPECT_EQ(f.Wheel(w).motorTorque, 0) << w;
    EXPECT_LT(f.Speed(), 0.2f);
    EXPECT_EQ(f.car->currentGear, 1);
}

}  // namespace
}  // namespace drive_test

namespace drive_test {
namespace {

using engine::Key;

TEST(VehicleScenario, BrakeAndMotorTorquesByPedal) {
    DriveFixture f;
    f.Run(1);
    // The brake columns hold torque per wheel. In reverse the pedal drives instead of braking, so
    // full brake there leaves 10 in front and 50 behind while the front motor pulls with -500.
    // With throttle the same pedal is a real front brake: 12000 × 0.5 + 10 = 6010.
    struct Case {
        const char* what;
        float throttle, brake, handbrake;
        bool startReversing;
        float frontBrake, rearBrake, frontMotor;
        bool reversing;
    } cases[] = {
        {"nothing pressed: idle holds and engine braking", 0, 0, 0, false, 50, 250, 0, false},
        {"a touch of brake below the threshold", 0, 0.05f, 0, false, 50, 250, 0, false},
        {"brake at rest engages reverse: the front wheels pull back", 0, 0.5f, 0, false, 10, 50, -250, true},
        {"full brake in reverse", 0, 1, 0, true, 10, 50, -500, true},
        {"hand brake: the rear wheels only", 0, 0, 1, false, 50, f.car->brakesTorqueRear * 100 * 0.5f + 10, 0, false},
        {"foot brake with throttle: a brake stand", 1, 1, 0, false, 12000 * 0.5f + 10, 50, 0, false},
        {"throttle leaves reverse", 0.5f, 0, 0, true, 50, 50, 0, false},
    };
    for (const Case& c : cases) {
        // Flag and gear are set as a pair, so a case starts either properly in reverse or properly
        // in first, whatever the case before it ended in.
        f.car->isReverse = c.startReversing;
        f.car->currentGear = c.startReversing ? 0 : 1;
        f.car->directinputThrottle = c.throttle;
        // No key is held, so the frame's control merge will drop hand-set pedals again. The single
        // frame below works because the driving step reads these values before the merge does.
        f.car->inputThrottle = c.throttle;
        f.car->inputBrake = c.brake;
        f.car->inputHandbrake = c.handbrake;
        f.Frames(1);
        EXPECT_FLOAT_EQ(f.Wheel(FL).brakeTorque, c.frontBrake) << c.what;
        EXPECT_FLOAT_EQ(f.Wheel(FR).brakeTorque, c.frontBrake) << c.what;
        EXPECT_FLOAT_EQ(f.Wheel(RL).brakeTorque, c.rearBrake) << c.what;
        EXPECT_FLOAT_EQ(f.Wheel(RR).brakeTorque, c.rearBrake) << c.what;
        EXPECT_FLOAT_EQ(f.Wheel(FL).motorTorque, c.frontMotor) << c.what;
        EXPECT_EQ(f.car->isReverse, c.reversing) << c.what;
        EXPECT_EQ(f.car->currentGear, c.reversing ? 0 : 1) << c.what;
        if (c.throttle == 0 && !c.reversing) {
            EXPECT_EQ(f.Wheel(RL).motorTorque, 0) << c.what;
        }
        f.car->directinputThrottle = 0;
        // The throttle is taken off and ten frames pass before the motion is cleared, so the next
        // case starts at rest and a pedal left from this one can't count.
        f.Frames(10);
        f.body->SetVelocity({});
        f.body->SetAngularVelocity({});
    }
}

TEST(VehicleScenario, GearChangeThatEndsAfterReverseWasEngagedIsDropped) {
    DriveFixture f;
    f.Run(1);
    f.car->ShiftUp();          // lands 0.25 s from now
    f.input.Hold(Key::S);      // reverse is engaged within a few steps
    // Covers both events: reverse comes in first, then the shift reaches its landing at 0.25 s.
    // Its gear is dropped, but changingGear must still clear, because the throttle stays cut while
    // that flag is set.
    f.Run(0.5f);
    EXPECT_TRUE(f.car->isReverse);
    EXPECT_EQ(f.car->currentGear, 0) << "the late second gear does not replace reverse";
    EXPECT_FALSE(f.car->changingGear);
}

TEST(VehicleScenario, DestroyedAndBurningRearTyres) {
    // The stages build on one another: a burnout with both tyres whole, then the left one
    // destroyed, then the right one on fire, then the car off the track. What an earlier stage set
    // stays set.
    DriveFixture f;
    f.Run(1);
    f.input.Hold(Key::S);
    f.input.Hold(Key::W);
    f.Run(2);
    ASSERT_GT(f.car->wheelSmoke_RL->rateOverTime, 0);
    EXPECT_EQ(f.car->wheelSparks_RL->rateOverTime, 0);

    // Just the left tyre is ruined; the right one goes on as the comparison, so an effect switched
    // off for the whole axle would fail.
    f.judge->tireHealth_RL = 4;
    f.Frames(1);
    EXPECT_EQ(f.car->wheelSmoke_RL->rateOverTime, 0) << "a destroyed tyre makes no smoke";
    EXPECT_GT(f.car->wheelSparks_RL->rateOverTime, 0) << "the rim sparks";
    EXPECT_LE(f.car->wheelSparks_RL->rateOverTime, 250);
    EXPECT_TRUE(f.car->wheelDebris_RL->isPlaying());
    EXPECT_GT(f.car->wheelSmoke_RR->rateOverTime, 0) << "the other side still smokes";

    f.car->engineTorque = 1600;
    f.car->TyreFireEnabled = 1;
    f.Frames(1);
    EXPECT_EQ(f.car->wheelFire_RR->rateOverTime, 20);
    EXPECT_EQ(f.car->wheelSmoke_RR->rateOverTime, 0) << "it burns instead of smoking";
    EXPECT_FLOAT_EQ(f.car->wheelFire_RR->speedModifier, f.car->inputThrottle);

    // The fire flag and the high torque are still in place, so this shows that being off the track
    // takes precedence over burning. Dirt flies from the ruined left wheel as well.
    f.car->Offtrack = 1;
    f.Frames(1);
    EXPECT_EQ(f.car->wheelFire_RR->rateOverTime, 0) << "off track: no fire";
    EXPECT_EQ(f.car->wheelSmoke_RR->rateOverTime, 0) << "off track: no smoke";
    EXPECT_EQ(f.car->wheelDirt_RL->rateOverTime, 100) << "dirt flies";
    EXPECT_EQ(f.car->wheelDirt_RR->rateOverTime, 100);
}

TEST(VehicleScenario, AirborneWheelsStopSmokingButKeepTheirSlipsAndWear) {
    DriveFixture f;
    f.Run(1);
    f.input.Hold(Key::S);
    f.input.Hold(Key::W);
    f.Run(2);
    ASSERT_GT(f.car->wheelSmoke_RR->rateOverTime, 0);
    // Lifted by 3 m with its rotation kept and its speed cleared. Under ordinary gravity the car
    // falls about 5 cm in the five frames that follow, so the wheels stay off the ground for both
    // readings.
    f.body->SetPositionAndRotation(f.Position() + engine::Vec3{0, 3, 0}, f.body->rotation());
    f.body->SetVelocity({});
    f.Frames(2);
    ASSERT_FALSE(f.Wheel(RR).isGrounded());
    // Taken once the wheel is already in the air, so the exact comparison below proves the slip is
    // held and not recalculated. Since the held slip is at least 1, the tyre goes on wearing.
    const float slip = f.car->frontSlip_RR;
    const float health = f.judge->tireHealth_RR;
    f.Frames(3);
    ASSERT_FALSE(f.Wheel(RR).isGrounded());
    EXPECT_EQ(f.car->wheelSmoke_RR->rateOverTime, 0);
    EXPECT_EQ(f.car->frontSlip_RR, slip) << "the last contact's slip";
    EXPECT_GE(slip, 1);
    EXPECT_LT(f.judge->tireHealth_RR, health) << "still wearing";
}

TEST(VehicleScenario, RearGripFollowsTheCompoundInEventsAndHoldsTheRoadInFreeDrive) {
    DriveFixture f;
    f.Run(1);
    ASSERT_TRUE(f.car->IsFreeDrive());
    EXPECT_FLOAT_EQ(f.Wheel(RL).sideGrip->forceCoefficient, 1.8f) << "free drive, off the throttle";
    // In free drive the side grip depends on the throttle: 1.8 off it, for a car that holds the
    // road, and the compound's own 0.7 on it, so that the tail can still break away.
    f.input.Hold(Key::W);
    f.Frames(5);
    EXPECT_FLOAT_EQ(f.Wheel(RL).sideGrip->forceCoefficient, 0.7f) << "on the throttle: the Street compound";
    EXPECT_FLOAT_EQ(f.Wheel(RL).forwardGrip->forceCoefficient, 1.2f);
    f.input.Release(Key::W);
    // Only the name changes and no scene is loaded. The throttle is released as well, which in
    // free drive would raise the grip to 1.8, so 0.7 here shows that the raise is missing in
    // events.
    f.car->CurrentSceneName = "02 - Stadium";  // as if set up in an event
    f.Frames(5);
    EXPECT_FLOAT_EQ(f.Wheel(RR).sideGrip->forceCoefficient, 0.7f) << "events: always the compound";
    f.car->tyreCompound = VehicleController::TyreCompound::Sport;
    f.Frames(1);
    EXPECT_FLOAT_EQ(f.Wheel(RR).sideGrip->forceCoefficient, 1.0f);
    EXPECT_FLOAT_EQ(f.Wheel(RR).forwardGrip->forceCoefficient, 1.6f);
    // 7 matches no compound. The grip must stay at the 1.6 set for Sport one frame earlier, rather
    // than fall to zero or to some default.
    f.car->tyreCompound = static_cast<VehicleController::TyreCompound>(7);
    f.Frames(1);
    EXPECT_FLOAT_EQ(f.Wheel(RR).forwardGrip->forceCoefficient, 1.6f) << "an unknown compound keeps the last grip";
}

TEST(VehicleScenario, FrontGripRisesWhenCoastingStraight) {
    DriveFixture f;
    f.Run(1);
    const float authored = f.car->WheelColliderSideForceFrontDefault;
    // No throttle is applied here either, so the raised grip needs speed as well as a released
    // pedal.
    EXPECT_FLOAT_EQ(f.Wheel(FL).sideGrip->forceCoefficient, authored) << "at rest";
    f.input.Hold(Key::W);
    f.Run(2);
    EXPECT_FLOAT_EQ(f.Wheel(FL).sideGrip->forceCoefficient, authored) << "on the throttle";
    f.input.Release(Key::W);
    // Three frames let the released key pass through the control merge and reach a driving step,
    // while the car has hardly slowed down.
    f.Frames(3);
    EXPECT_FLOAT_EQ(f.Wheel(FL).sideGrip->forceCoefficient, 1.8f) << "coasting";
    EXPECT_FLOAT_EQ(f.Wheel(FR).sideGrip->forceCoefficient, 1.8f);
}

TEST(VehicleScenario, CounterSteerInFreeDrivePullsAgainstTheTurn) {
    for (int counterSteer : {1, 0}) {
        DriveFixture f;
        f.Run(1);
        f.car->autocountersteer = counterSteer;
        // A positive yaw turns the car right, so the help must steer left. One frame allows one
        // step of 4 × 0.02 = 0.08, hence -0.08; with the setting off the steering stays at 0.
        f.body->SetAngularVelocity({0, 1, 0});
        f.Frames(1);
        EXPECT_NEAR(f.car->inputSteering, counterSteer ? -0.08f : 0.0f, 1e-5f) << counterSteer;
    }
}

TEST(VehicleScenario, SpeedPropertiesOfTheBody) {
    DriveFixture f;
    f.Run(1);
    EXPECT_EQ(f.car->CarDirection(), 0) << "at rest";
    // The rotation turns the car's own forward axis into world space, so the check doesn't depend
    // on which way the car stands on the pad. 10 m/s are 36 km/h.
    f.body->SetVelocity(f.body->rotation() * engine::Vec3{0, 0, 10});
    EXPECT_NEAR(f.car->CurrentSpeed(), 10, 1e-4f);
    EXPECT_NEAR(f.car->SpeedInHour(), 36, 1e-3f);
    EXPECT_EQ(f.car->CarDirection(), 1);
    f.body->SetVelocity(f.body->rotation() * engine::Vec3{0, 0, -10});
    EXPECT_EQ(f.car->CarDirection(), 1) << "the angle behind it is never set";
}

// Everything a burnout leaves behind, as exact bits: a change in determinism shows at once.
std::uint64_t BurnoutStateHash() {
    DriveFixture f;
    f.Run(1);
    f.input.Hold(Key::S);
    f.input.Hold(Key::W);
    // Steering makes the run asymmetric, so sideways movement and the difference between left and
    // right enter the hash too.
    f.input.Hold(Key::A);
    f.Run(4);
    const engine::Vec3 p = f.Position(), v = f.body->velocity();
    const float values[] = {p.x, p.y, p.z, v.x, v.y, v.z, f.car->engineRPM, f.car->frontSlip_RL, f.car->sideSlip_RR,
                            f.judge->tireHealth_RL, f.judge->tireHealth_FR, f.car->currentSteeringAngle};
    std::uint64_t hash = 1469598103934665603ull;
    for (float value : values) {
        std::uint32_t bits;
        // Copying the bits compares values more strictly than == would: a change in the last digit
        // shows, and so does 0 turning into -0. A copy is also the well-defined way to read a
        // float's bits.
        std::memcpy(&bits, &value, sizeof bits);
        // Multiplying after each mix makes the order of the values count, so two swapped values
        // change the result. The unsigned product wraps around on overflow, which the language
        // defines.
        hash = (hash ^ bits) * 1099511628211ull;
    }
    return hash;
}

// Two runs in one process are compared with each other and not with a stored number, so retuning
// the car doesn't break the test. State left over from the first run that affects the second does.
TEST(VehicleScenario, BurnoutIsDeterministic) { EXPECT_EQ(BurnoutStateHash(), BurnoutStateHash()); }

// The four tyre healths after a two-second burnout, with what the car reported at start-up.
struct BurnoutWear {
    // Filled in the order FL, FR, RL, RR, so the wheel constants can be used as indices.
    std::array<float, 4> health;
    bool warned;
};

BurnoutWear BurnoutWearAtQuality(float tyreQuality) {
    // Created before the fixture so that a warning from the start-up is caught. The quality is
    // then set before the first Run, in time for the car to judge it.
    engine::LogCapture log;
    DriveFixture f;
    f.car->TyreQuality = tyreQuality;
    f.Run(1);
    f.input.Hold(Key::S);
    f.input.Hold(Key::W);
    f.Run(2);
    return {{f.judge->tireHealth_FL, f.judge->tireHealth_FR, f.judge->tireHealth_RL, f.judge->tireHealth_RR},
            log.Contains(engine::LogLevel::Warning, "TyreQuality")};
}

TEST(VehicleScenario, TyreQualityThatIsNotPositiveWearsAsTheDefaultAndIsReported) {
    const BurnoutWear normal = BurnoutWearAtQuality(driving::kDefaultTyreQuality);
    EXPECT_FALSE(normal.warned);
    ASSERT_LT(normal.health[RL], 99.6f) << "the burnout wears the rear tyres";
    // NaN compares false with every number, so a test written as quality <= 0 would let it
    // through, and the wear would then turn the healths into NaN. That is why the results are also
    // checked to be finite.
    for (float quality : {0.0f, -2.0f, NAN}) {
        const BurnoutWear bad = BurnoutWearAtQuality(quality);
        EXPECT_TRUE(bad.warned) << quality;
        for (int w = 0; w < 4; ++w) {
            EXPECT_TRUE(std::isfinite(bad.health[w])) << quality << " wheel " << w;
            EXPECT_FLOAT_EQ(bad.health[w], normal.health[w]) << quality << " wheel " << w;
        }
    }
    // A valid quality keeps its own rate: twice the quality, about half the wear.
    const BurnoutWear tough = BurnoutWearAtQuality(2 * driving::kDefaultTyreQuality);
    EXPECT_FALSE(tough.warned);
    // Two seconds of burnout at about 0.35 a second cost some 0.7 points with the default, so
    // twice the quality should cost about 0.35.
    EXPECT_NEAR(100 - tough.health[RL], (100 - normal.health[RL]) / 2, 0.01f);
}

TEST(VehicleScenario, DriveSplitByDrivetrain) {
    using D = VehicleController::DriveTrain;
    DriveFixture f;
    f.Run(1);
    f.car->powerRatio = 0.3f;
    // The shares are per wheel. With a power ratio of 0.3 the rear axle gets 30 %, so AWD gives
    // 0.35 to each front wheel and 0.15 to each rear one, which adds up to the whole torque.
    struct Case { D drive; float front, rear; } cases[] = {
        {D::FWD, 0.5f, 0}, {D::RWD, 0, 0.5f}, {D::AWD, 0.7f * 0.5f, 0.3f * 0.5f}, {D::NOWD, 0, 0},
    };
    for (auto [drive, front, rear] : cases) {
        f.car->driveTrain = drive;
        f.car->inputThrottle = 1;
        f.Frames(1);
        const float torque = f.car->currentTorque;
        // Also asserted for NOWD: the engine does make torque there, so zeros at the wheels come
        // from the split and not from a dead engine.
        ASSERT_GT(torque, 0) << static_cast<int>(drive);
        EXPECT_FLOAT_EQ(f.Wheel(FL).motorTorque, front * torque) << static_cast<int>(drive);
        EXPECT_FLOAT_EQ(f.Wheel(FR).motorTorque, front * torque) << static_cast<int>(drive);
        EXPECT_FLOAT_EQ(f.Wheel(RL).motorTorque, rear * torque) << static_cast<int>(drive);
        EXPECT_FLOAT_EQ(f.Wheel(RR).motorTorque, rear * torque) << static_cast<int>(drive);
        f.Frames(20);
        f.body->SetVelocity({});
        f.body->SetAngularVelocity({});
    }
}

TEST(VehicleScenario, RearDriveCutsOutWhileTheFrontWheelsRunPastTheGearsTop) {
    // First gear tops out at 8000 / 3 / 3.5 = 762 wheel rpm; the cut-out is at 952 front-wheel rpm
    // (about 34 m/s). Third gear's lies at 1905 rpm (67 m/s).
    struct Case { int gear; bool driven; } cases[] = {{1, false}, {3, true}};
    for (auto [gear, driven] : cases) {
        DriveFixture f;
        f.Run(1);
        f.car->currentGear = gear;
        // At 40 m/s the front wheels turn at roughly 1130 rpm. That is above the cut-out of first
        // gear at 952 and below that of third at 1905, so one speed tests both outcomes.
        f.body->SetVelocity(f.body->rotation() * engine::Vec3{0, 0, 40});
        f.input.Hold(Key::W);
        int checked = 0;
        // The rear wheels have a limit of their own, which would also give zero torque. In first
        // gear it is 762 + 1500 = 2262 rpm; frames beyond it are skipped so that they can't be
        // mistaken for the front-wheel rule.
        const float rearLimit = 8000 / f.car->gearRatios[static_cast<std::size_t>(gear)] / 3.5f + 1500;
        for (int frame = 0; frame < 25; ++frame) {
            // The step decides by the wheel speeds it starts from.
            const float frontRpm = f.Wheel(FL).rpm(), rearRpm = f.Wheel(RL).rpm();
            f.Frames(1);
            // The threshold lies just above first gear's 952, so a frame is checked only when the
            // cut-out should already be active.
            if (frontRpm < 1000) continue;  // still spinning up to the road speed
            ASSERT_GT(f.car->currentTorque, 0) << gear;
            if (rearRpm > rearLimit) continue;  // the rear wheel's own cut-out
            ++checked;
            EXPECT_EQ(f.Wheel(RL).motorTorque, driven ? f.car->currentTorque * 0.5f : 0) << gear << " frame " << frame;
        }
        // Two kinds of frame are skipped above, so without this count the test could pass having
        // compared nothing.
        EXPECT_GT(checked, 10) << gear;
    }
}

TEST(VehicleScenario, BrakeStandNudgeSwingsTheTailOfASlowCarOnTheFootBrake) {
    // Everything else is symmetric: without the nudge's push the car would not turn.
    struct Case { bool throttle; bool swings; } cases[] = {{true, true}, {false, false}};
    for (auto [throttle, swings] : cases) {
        DriveFixture f;
        f.Run(1);
        f.body->SetVelocity(f.body->rotation() * engine::Vec3{0, 0, 3});
        f.input.Hold(Key::S);
        if (throttle) f.input.Hold(Key::W);
        float mostYaw = 0;
        for (int frame = 0; frame < 25; ++frame) {
            f.Frames(1);
            // Keeps the strongest yaw together with its sign, because the direction of the swing
            // is checked as well as its size.
            if (std::fabs(f.body->angularVelocity().y) > std::fabs(mostYaw)) mostYaw = f.body->angularVelocity().y;
        }
        if (swings) {
            // Pushed to the right at the rear-right wheel: the tail goes right, the nose left.
            EXPECT_LT(mostYaw, -0.05f);
        } else {
            EXPECT_NEAR(mostYaw, 0, 0.01f);
        }
    }
}

TEST(VehicleScenario, JudgeReadsTheCarStateOfEachEnabledStep) {
    using D = VehicleController::DriveTrain;
    struct Case { D drive; const char* name; } cases[] = {
        {D::FWD, "FWD"}, {D::RWD, "RWD"}, {D::AWD, "AWD"}, {D::NOWD, "NOWD"},
    };
    for (auto [drive, name] : cases) {
        DriveFixture f;
        f.car->driveTrain = drive;
        f.Run(1);
        // With the clutch pushed the engine revs freely, so all four drivetrains reach a high load
        // in half a second, including the one that drives no wheel.
        f.car->StartClutch();  // free-revving in first, whichever wheels are driven
        f.input.Hold(Key::W);
        f.Run(0.5f);
        const float load = f.car->engineRPM / f.car->maxRPM;
        ASSERT_GT(load, 0.4f) << name;
        EXPECT_EQ(f.judge->driveTrain, name);
        // At half of the maximum revs the load is 0.5, which gives an angle of 120 and a
        // temperature factor of 0.25.
        EXPECT_FLOAT_EQ(f.judge->rpmAngle, load * 240) << name;
        EXPECT_FLOAT_EQ(f.judge->engineTempFactor, load * load) << name;
        EXPECT_EQ(f.judge->currentGear, 0) << name << ": first gear";
        // Frozen, the car idles down but the judge keeps the last enabled step's state.
        const float rpmAngle = f.judge->rpmAngle;
        // The car's own revs fall during the next half second, so an angle that stays put shows
        // the judge was not updated by the frozen steps.
        f.car->CarEnabled = false;
        f.Run(0.5f);
        EXPECT_LT(f.car->engineRPM / f.car->maxRPM * 240, rpmAngle) << name;
        EXPECT_FLOAT_EQ(f.judge->rpmAngle, rpmAngle) << name;
    }
}

TEST(VehicleScenario, YawAssistTurnsTheCarWithThrottleAndSteering) {
    // No steering lock: whatever turns the car is the yaw assist.
    DriveFixture f;
    f.Run(1);
    f.car->maxSteeringAngle = 0;
    f.input.Hold(Key::W);
    f.Run(1);
    ASSERT_GT(f.Speed(), 3);
    // Speed has to stay low for the zero lock to hold: above 10 m/s the lock follows a formula
    // with a floor of 20 degrees, and the front wheels would steer in spite of the zero.
    ASSERT_LT(f.Speed(), 8) << "below 10 m/s the lock stays at maxSteeringAngle";
    f.input.Hold(Key::D);
    f.Run(0.5f);
    EXPECT_GT(f.body->angularVelocity().y, 0.1f) << "to the right, with the steering";
    EXPECT_EQ(f.car->currentSteeringAngle, 0);
}

}  // namespace
}  // namespace drive_test

namespace drive_test {
namespace {

using engine::Key;


TEST(VehicleScenario, AuthoredRearDriveCarHoldsABurnout) {
    AuthoredCar f("Brawler");
    // The engine comes from the car's assembly and not from the fixture, so a missing part is
    // reported here and not as a burnout that fails to start.
    ASSERT_GT(f.car->engineTorque, 0) << "the assembler fitted the engine";
    f.Run(1);
    const engine::Vec3 start = f.Position();
    f.input.Hold(Key::S);
    f.input.Hold(Key::W);
    f.Run(1);
    float leastSlip = 1e9f;
    // One second of spin-up has passed before the slip is watched for 200 frames, 4 s. With five
    // seconds in all at about 0.35 a second, the rear tyres end near 98.25, between the bounds of
    // 97.9 and 98.9.
    for (int frame = 0; frame < 200; ++frame) {
        f.Frames(1);
        leastSlip = std::min({leastSlip, f.car->frontSlip_RL, f.car->frontSlip_RR});
    }
    EXPECT_LT((f.Position() - start).magnitude(), 1.0f);
    EXPECT_GE(leastSlip, 1);
    EXPECT_GT(f.car->engineRPM, f.car->maxRPM - 1000);
    EXPECT_LT(f.judge->tireHealth_RL, 98.9f) << "worn at about 0.35 a second";
    EXPECT_GT(f.judge->tireHealth_RL, 97.9f);
    EXPECT_GT(f.judge->tireHealth_FL, 99);
}

}  // namespace
}  // namespace drive_test
