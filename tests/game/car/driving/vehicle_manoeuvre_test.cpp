// The authored cars on the real physics, through the telemetry tool's
// manoeuvres: wear, smoke and marks, wheel-speed bounds, launch and stability.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/car/driving/driving_rules.h"
#include "tests/game/car/manoeuvres.h"

namespace drive_test {
namespace {

const char* const kCars[] = {"Brawler", "KestrelGT", "Wisp", "TestVehicle"};

TEST(VehicleManoeuvre, BrakeStandAtFourThousandWheelRpmWearsAtTheIntendedRate) {
    // The pad's car with an engine that turns its wheels to about 4000 rpm in first.
    ManoeuvreDriver d("", Manoeuvre::BrakeStand);
    VehicleController& car = d.car();
    // Solves engine rpm = minRPM + wheel rpm × 0.7 × first ratio × final ratio for a wheel speed
    // of 4000. It is set before Run, so the whole manoeuvre uses the raised limit.
    car.maxRPM = car.minRPM + 4000 * 0.7f * car.gearRatios[1] * car.finalGearRatio;
    const ManoeuvreRun& run = d.Run(6);
    const Sample& early = run.samples[150];   // 3 s, spun up
    const Sample& late = run.samples.back();
    // Wheels are numbered FL, FR, RL, RR, so 2 and 3 are the rear pair.
    for (std::size_t w : {2u, 3u}) {
        EXPECT_NEAR(late.wheelRpm[w], 4000, 200) << "wheel " << w;
        EXPECT_GT(late.frontSlip[w], 1.0f) << "wheel " << w;
        EXPECT_LT(late.frontSlip[w], 2.0f) << "wheel " << w;
        // Measured from 3 s to the end, which leaves the spin-up out of the average. At 0.9 a
        // second the last three seconds cost about 2.7 points of health.
        const float rate = (early.health[w] - late.health[w]) / (late.time - early.time);
        EXPECT_NEAR(rate, 0.9f, 0.3f) << "health per second, wheel " << w;
    }
    EXPECT_GT(late.health[0], 99.5f) << "the braked front tyres barely wear";
}

TEST(VehicleManoeuvre, BurnoutsSmokeThroughoutAndMovingOnesLaySkidMarks) {
    // Each manoeuvre below sits in its own block, so its driver is destroyed before the next one
    // is built.
    for (const char* name : {"Brawler", "Wisp", "TestVehicle"}) {
        {
            ManoeuvreDriver d(name, Manoeuvre::BrakeStand);
            const ManoeuvreRun& run = d.Run(10);
            // Samples are 0.02 s apart, so index 25 skips the first half second, in which the
            // tyres are still spinning up. From there on a single sample without smoke ends the
            // test.
            for (std::size_t i = 25; i < run.samples.size(); ++i)
                ASSERT_GT(run.samples[i].rearSmoke, 0) << name << ": smoke at " << run.samples[i].time << " s";
            const Sample& last = run.samples.back();
            EXPECT_GT(last.health[2], 93) << name << ": ten seconds on the limiter leave most of the tyre";
            // Together with the lower bound this allows a loss of 1 to 7 points in ten seconds:
            // the burnout must wear the tyre visibly without using it up.
            EXPECT_LT(last.health[2], 99) << name;
        }
        {
            ManoeuvreDriver d(name, Manoeuvre::MovingBurnout);
            const ManoeuvreRun& run = d.Run(5);
            // Counted as a difference from the first sample, so marks that were there when
            // recording began don't help to pass.
            EXPECT_GT(run.samples.back().skidSections - run.samples.front().skidSections, 10) << name;
            for (std::size_t i = 25; i < run.samples.size(); ++i)
                ASSERT_GT(run.samples[i].rearSmoke, 0) << name << ": smoke at " << run.samples[i].time << " s";
        }
        {
            ManoeuvreDriver d(name, Manoeuvre::Launch);
            const ManoeuvreRun& run = d.Run(3);
            EXPECT_GT(run.samples.back().skidSections, 4) << name << ": a hard launch marks the road";
        }
    }
}

TEST(VehicleManoeuvre, NoWheelTurnsFasterThanTheEngineAllowsThroughItsGear) {
    using D = VehicleController::DriveTrain;
    for (const char* name : kCars) {
        // Four cars, three drivetrains and three manoeuvres make 36 runs. The drivetrain is
        // replaced before Run, so cars are also tested with wheels driven that their authors left
        // undriven.
        for (D drive : {D::FWD, D::RWD, D::AWD}) {
            for (Manoeuvre m : {Manoeuvre::BrakeStand, Manoeuvre::Launch, Manoeuvre::Donut}) {
                ManoeuvreDriver d(name, m);
                d.car().driveTrain = drive;
                const std::string label = std::string(name) + " drive " + std::to_string(static_cast<int>(drive)) +
                                          " " + std::string(kManoeuvreNames[static_cast<std::size_t>(m)]);
                const ManoeuvreRun& run = d.Run(m == Manoeuvre::Launch ? 30 : 8);
                const VehicleController& car = d.car();
                float most = 0;
                for (const Sample& s : run.samples) {
                    // The ratio comes from the gear of the sample, not from the car's gear at the
                    // end. A low gear allows fewer wheel revolutions than a high one, so the final
                    // gear of a launch would make the bound too loose for its start.
                    const float ratio = car.gearRatios[static_cast<std::size_t>(s.gear)];
                    // The engine's limit through the gear, plus the rear cut-out's margin.
                    const float bound =
                        driving::EngineLimitedWheelRpm(car.minRPM, car.maxRPM, car.finalGearRatio, ratio) + 1500;
                    for (float rpm : s.wheelRpm) {
                        // The magnitude counts, so a wheel spinning backwards is held to the same
                        // bound.
                        most = std::max(most, std::fabs(rpm));
                        ASSERT_LE(std::fabs(rpm), bound) << label << " at " << s.time << " s, gear " << s.gear;
                    }
                }
                // A car that stood still would meet the upper bound without testing it; this check
                // rules that out for the launches.
                if (m == Manoeuvre::Launch) { EXPECT_GT(most, 300) << label << ": the car was driven"; }
            }
        }
    }
}

TEST(VehicleManoeuvre, LaunchRegainsGripEarlyAndEachCarPerformsForItsType) {
    struct Case {
        const char* car;
        float zeroTo100Min, zeroTo100Max;   // s
        float topMin, topMax;               // km/h
    } cases[] = {
        {"Brawler", 5, 8.5f, 130, 200},     // old muscle: spins its way off the line
        {"KestrelGT", 2, 4.5f, 150, 230},   // all-wheel-drive turbo coupe
        {"Wisp", 6.5f, 11, 100, 160},       // light barn find
        {"TestVehicle", 5, 8.5f, 130, 200},
    };
    for (const Case& c : cases) {
        ManoeuvreDriver launch(c.car, Manoeuvre::Launch);
        const ManoeuvreRun& run = launch.Run(40);
        EXPECT_GE(run.gripRegainedGear, 1) << c.car << ": the driven tyres hold again";
        // Both ends matter: a car that grips late, in third or above, would spend its launch
        // spinning, which the time to 100 alone might not show.
        EXPECT_LE(run.gripRegainedGear, 2) << c.car << ": before the top of second";
        EXPECT_GT(run.zeroTo100, c.zeroTo100Min) << c.car;
        EXPECT_LT(run.zeroTo100, c.zeroTo100Max) << c.car;
        // The foot brake works the front wheels only: 100-0 in some 35 to 45 m.
        EXPECT_GT(run.braking100To0, 25) << c.car;
        // From 27.8 m/s, stopping in 25 m needs a mean of about 15.4 m/s² and stopping in 50 m
        // about 7.7 m/s², so the two bounds fence the braking from both sides.
        EXPECT_LT(run.braking100To0, 50) << c.car;
        // Top speed gets a driver of its own, so it doesn't start from whatever state the launch
        // and its braking left.
        ManoeuvreDriver top(c.car, Manoeuvre::TopSpeed);
        const ManoeuvreRun& fast = top.Run(60);
        EXPECT_GT(fast.topSpeed, c.topMin) << c.car;
        EXPECT_LT(fast.topSpeed, c.topMax) << c.car;
    }
}

TEST(VehicleManoeuvre, SteerWithinTheGripHoldsASteadyCurve) {
    for (const char* name : kCars) {
        ManoeuvreDriver d(name, Manoeuvre::SteadyCurve);
        const ManoeuvreRun& run = d.Run(5);
        float lowYaw = 1e9f, highYaw = -1e9f, mostDrift = 0;
        // The first 50 samples, one second, are left out while the car settles into the curve. The
        // extremes start at opposite huge values, so the first sample replaces both.
        for (std::size_t i = 50; i < run.samples.size(); ++i) {
            const Sample& s = run.samples[i];
            lowYaw = std::min(lowYaw, s.yawRate);
            highYaw = std::max(highYaw, s.yawRate);
            mostDrift = std::max(mostDrift, std::fabs(s.driftAngle));
        }
        EXPECT_GT(lowYaw, 0.05f) << name << ": turning right all along";
        EXPECT_LT(highYaw - lowYaw, 0.05f) << name << ": at a steady rate";
        EXPECT_LT(mostDrift, 3) << name << ": on its tyres, not sliding";
    }
}

TEST(VehicleManoeuvre, SteeringTapWithPartThrottleInFreeDriveIsCaughtNotSpun) {
    for (const char* name : {"", "Brawler", "Wisp"}) {
        ManoeuvreDriver d(name, Manoeuvre::FreeDriveTap);
        const ManoeuvreRun& run = d.Run(5);
        // The car's help depends on the kind of scene, so the results below mean something only if
        // the scene counts as free drive.
        ASSERT_TRUE(driving::IsFreeDriveScene(d.car().CurrentSceneName));
        float mostDrift = 0, heading0 = run.samples.front().heading;
        float mostStepChange = 0;
        for (std::size_t i = 1; i < run.samples.size(); ++i) {
            const Sample& s = run.samples[i];
            mostDrift = std::max(mostDrift, std::fabs(s.driftAngle));
            mostStepChange = std::max(mostStepChange, std::fabs(s.yawRate - run.samples[i - 1].yawRate));
        }
        const Sample& last = run.samples.back();
        float turned = std::fabs(last.heading - heading0);
        // Headings wrap at 360 degrees. From 350 to 10 the plain difference is 340, and the
        // smaller of 340 and 360 - 340 gives the true turn of 20.
        turned = std::min(turned, 360 - turned);
        EXPECT_LT(mostDrift, 30) << name << ": no spin";
        EXPECT_LT(std::fabs(last.yawRate), 0.15f) << name << ": caught, running straight again";
        EXPECT_LT(turned, 45) << name;
        EXPECT_LT(mostStepChange, 0.2f) << name << ": no snap within a step";
        EXPECT_GT(last.speed, 15) << name << ": still driving";
    }
}

TEST(VehicleManoeuvre, PowerSlideAtTheLimitGrowsProgressively) {
    // Full throttle and lock from rest: the tail breaks away on the throttle.
    // However quickly it goes, the slide builds over many steps, never in one.
    for (const char* name : {"Brawler", "Wisp", "TestVehicle"}) {
        ManoeuvreDriver d(name, Manoeuvre::Donut);
        const ManoeuvreRun& run = d.Run(3);
        float mostStep = 0, mostDrift = 0;
        int firstSliding = -1, firstBeyond = -1;
        for (std::size_t i = 1; i < run.samples.size(); ++i) {
            const Sample& s = run.samples[i];
            // Near standstill the direction of travel is ill-defined and the drift angle can jump
            // without any slide. Both samples of a pair must be fast enough, because the step is
            // the difference between them.
            if (s.speed < 2 || run.samples[i - 1].speed < 2) continue;
            mostStep = std::max(mostStep, std::fabs(s.driftAngle - run.samples[i - 1].driftAngle));
            mostDrift = std::max(mostDrift, std::fabs(s.driftAngle));
            if (firstSliding < 0 && std::fabs(s.driftAngle) > 5) firstSliding = static_cast<int>(i);
            if (firstBeyond < 0 && std::fabs(s.driftAngle) > 30) firstBeyond = static_cast<int>(i);
        }
        EXPECT_GT(mostDrift, 30) << name << ": it does slide";
        EXPECT_LT(mostStep, 8) << name << ": degrees of drift in one step";
        // Asserted first, because -1 means the angle was not reached and would spoil the
        // difference below. If 5 degrees were passed at step 40, 30 degrees may not be passed
        // before step 45, which is 0.1 s later.
        ASSERT_GE(firstSliding, 0) << name;
        EXPECT_GE(firstBeyond - firstSliding, 5) << name << ": from 5 to 30 degrees over several steps";
    }
}

TEST(VehicleManoeuvre, FullLockFullThrottleFromRestHoldsADonutCountedAsSpins) {
    for (const char* name : {"Brawler", "Wisp", "TestVehicle"}) {
        ManoeuvreDriver d(name, Manoeuvre::Donut);
        const ManoeuvreRun& run = d.Run(10);
        const Sample& last = run.samples.back();
        EXPECT_GE(last.spins, 3) << name;
        // Held: it keeps turning through the last seconds, not parked or flung away.
        for (std::size_t i = run.samples.size() - 150; i < run.samples.size(); ++i) {
            // The loop covers the last 150 samples, 3 s of the 10 s run. The yaw floor excludes a
            // car that has stopped, the speed ceiling one that has left its circle.
            ASSERT_GT(std::fabs(run.samples[i].yawRate), 0.8f) << name << " at " << run.samples[i].time;
            ASSERT_LT(run.samples[i].speed, 12) << name << " at " << run.samples[i].time;
            ASSERT_GT(run.samples[i].rearSmoke, 0) << name << " at " << run.samples[i].time;
        }
    }
}

TEST(VehicleManoeuvre, ClutchHeldOnTheBrakeNeverEngagesReverse) {
    DriveFixture f;
    f.Run(1);
    f.car->StartClutch();
    f.input.Hold(engine::Key::S);
    // Three seconds is ample: without the clutch, a held brake engages reverse within a few steps.
    f.Run(3);
    EXPECT_FALSE(f.car->isReverse);
    EXPECT_EQ(f.car->currentGear, 1);
    EXPECT_LT(f.Speed(), 0.05f) << "the car stays on its spot";
    // S stays held, so releasing the clutch is the one change that can bring reverse in.
    f.car->StopClutch();
    f.Run(0.5f);
    EXPECT_TRUE(f.car->isReverse) << "released, the brake pedal engages reverse as before";
}

}  // namespace
}  // namespace drive_test
