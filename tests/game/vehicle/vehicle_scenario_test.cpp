// The driving model on the real physics: the car of the test pad, driven with keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "drive_fixture.h"

namespace drive_test {
namespace {

using engine::Key;

TEST(VehicleScenario, BurnoutOnTheFrontBrakesHoldsTheCarAndWearsTheRearTyres) {
    DriveFixture f;
    f.Run(1);  // settle on the wheels
    const engine::Vec3 start = f.Position();
    // Brake and throttle are held together from here on; neither key is released during the test.
    f.input.Hold(Key::S);
    f.input.Hold(Key::W);
    // The start values lie outside the expected range, so the first sample replaces them.
    float minRearSlip = 1e9f, maxRpm = 0;
    for (int frame = 0; frame < 250; ++frame) {
        f.Frames(1);
        // The first 50 frames give the tyres time to break loose and are not sampled. The minimum
        // covers the remaining 200 frames and both rear wheels, so one frame of grip on either
        // side pulls it below 1.
        if (frame >= 50) {
            minRearSlip = std::min({minRearSlip, f.car->frontSlip_RL, f.car->frontSlip_RR});
            maxRpm = std::max(maxRpm, f.car->engineRPM);
        }
    }
    EXPECT_FALSE(f.car->isReverse);
    EXPECT_LT((f.Position() - start).magnitude(), 1.0f) << "nearly still";
    EXPECT_GE(minRearSlip, 1) << "the rear tyres spin past their grip all along";
    EXPECT_GT(maxRpm, f.car->maxRPM - 400) << "the engine reaches the limiter";
    // The limiter may have just cut the revs in the last frame, so either its flag or a speed
    // within 1000 of the maximum is accepted.
    EXPECT_TRUE(f.car->hitLimiter || f.car->engineRPM > f.car->maxRPM - 1000);
    // The limits leave a gap: the rear tyres must lose more than 3 points, while the front ones
    // may lose less than 1.
    EXPECT_LT(f.judge->tireHealth_RL, 97);
    EXPECT_LT(f.judge->tireHealth_RR, 97);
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
    // The highest gear seen is kept, so the result does not depend on which gear is engaged in the
    // last frame.
    int highestGear = 1;
    bool sawThrottleCut = false;
    for (int frame = 0; frame < 400; ++frame) {
        f.Frames(1);
        highestGear = std::max(highestGear, f.car->currentGear);
        // Both conditions must hold in the same frame: W is still held, yet the throttle input
        // reads zero while a gear change is under way.
        sawThrottleCut |= f.car->changingGear && f.car->inputThrottle == 0;
    }
    EXPECT_GT(f.car->carVelocityZ, 12) << "accelerates forward";
    EXPECT_GE(highestGear, 3) << "the automatic gearbox shifts up";
    EXPECT_TRUE(sawThrottleCut) << "each shift cuts the throttle";
    EXPECT_GT(f.car->wheelSpeed, 0);
    // The judge counts gears one lower than the car: first gear is 1 on the car and 0 here,
    // reverse is 0 on the car and -1 here.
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
    // In reverse the front wheels get the brake input times -500, so a fully pressed pedal gives
    // -500. The rear wheels, which drive forwards, get nothing.
    EXPECT_FLOAT_EQ(f.Wheel(FL).motorTorque, f.car->inputBrake * -500);
    EXPECT_FLOAT_EQ(f.Wheel(RL).motorTorque, 0);
    f.input.Release(Key::S);
    f.input.Hold(Key::W);
    // With just two frames to react, the change back to first gear must follow the pedals almost
    // at once.
    f.Frames(2);
    EXPECT_FALSE(f.car->isReverse);
    EXPECT_EQ(f.car->currentGear, 1);
}

TEST(VehicleScenario, SteeringLockShrinksWithSpeedAndTheCarTurnsThatWay) {
    DriveFixture f;
    f.Run(1);
    f.input.Hold(Key::D);
    // Half a second lets the steering input build up to its full value of 1 before the lock is
    // read.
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
    // Above 10 m/s the lock falls by half a degree for each m/s, kept between 20 and 35. At 20 m/s
    // it is 35 - 5 = 30; from 40 m/s on it stays at 20.
    const float expectedLock = std::max(20.0f, std::min(35.0f, 35 - (speed - 10) * 0.5f));
    // The step reads the speed before its solve; the car slows a little meanwhile.
    EXPECT_NEAR(f.car->currentSteeringAngle, expectedLock * f.car->inputSteering, 2.0f) << speed << " m/s";
    // The tolerance of 2 would let an unreduced 35 pass at speeds up to 14 m/s, where the expected
    // lock is still 33. This check rules that out.
    EXPECT_LT(f.car->currentSteeringAngle, 35 * f.car->inputSteering);
    EXPECT_GT(f.body->angularVelocity().y, 0.05f) << "steering right turns the car right";
}

TEST(VehicleScenario, FrozenCarIdlesOnItsHandBrakeAndStillWearsItsTyres) {
    DriveFixture f;
    // The car is disabled before the first frame, and W is then held to show that the key no
    // longer reaches the throttle.
    f.car->CarEnabled = false;
    f.input.Hold(Key::W);
    f.Run(2);
    EXPECT_EQ(f.car->inputThrottle, 0) << "the controls are frozen";
    EXPECT_EQ(f.car->inputHandbrake, 1);
    EXPECT_LT(f.Speed(), 0.1f);
    EXPECT_NEAR(f.car->engineRPM, f.car->minRPM, 1) << "the engine idles";
    // Pushed, the car slides on its locked rear wheels: wear runs whether or not it is enabled.
    f.body->SetVelocity(f.body->rotation() * engine::Vec3{0, 0, 6});
    f.Run(0.5f);
    EXPECT_EQ(f.Wheel(RL).rpm(), 0) << "the hand brake holds the rear wheels";
    EXPECT_LT(f.judge->tireHealth_RL, 100);
    // The two bounds ask for real but small wear: some loss, and less than 5 points for half a
    // second of sliding.
    EXPECT_GT(f.judge->tireHealth_RL, 95);
}

TEST(VehicleScenario, ClutchPushedInFirstFreeRevsWithoutDrive) {
    DriveFixture f;
    f.Run(1);
    f.car->automaticTrans = false;
    // The clutch goes in before W is pressed and before another frame runs, so no frame combines
    // throttle with an engaged drive.
    f.car->StartClutch();
    f.input.Hold(Key::W);
    f.Run(1.5f);
    EXPECT_NEAR(f.car->engineRPM, f.car->maxRPM, 1);
    // The engine is at full revs here, so zero torque on each wheel shows that the clutch, not a
    // missing throttle, keeps the car still.
    for (int w = 0; w < 4; ++w) EXPECT_EQ(f.Wheel(w).motorTorque, 0) << w;
    EXPECT_LT(f.Speed(), 0.2f);
    EXPECT_EQ(f.car->currentGear, 1);
}

}  // namespace
}  // namespace drive_test
