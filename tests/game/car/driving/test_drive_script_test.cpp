// The headless test drive: the play script of the test pad, run by the game's
// script runner on the real physics.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/script.h"
#include "app/script_runner.h"
#include "engine/platform/platform.h"
#include "tests/game/car/drive_fixture.h"

namespace drive_test {
namespace {

TEST(TestDriveScript, AcceleratesBrakesReversesSteersAndHoldsABurnout) {
    app::ParsedScript script = app::LoadScript(GAME_CONTENT_DIR "/scripts/zz_test_drive.json");
    // Stops here on a script that failed to load, before its steps are moved into the runner.
    ASSERT_EQ(script.error, "");
    DriveFixture f;
    std::ostringstream out;
    app::ScriptRunner runner(std::move(script.steps), f.input, engine::Platform::Current().dialogs(), {}, out);

    float topSpeed = 0, mostReverse = 0, topYawRate = 0;
    int topGear = 1;
    bool reversed = false;
    engine::Vec3 burnoutStart;
    bool burnoutStarted = false;
    int burnoutFrames = 0;
    float burnoutLeastSlip = 1e9f, burnoutTopRpm = 0, burnoutDrift = 0;
    // The cap of 5000 frames, 100 seconds at this frame time, ends a script that hangs; the status
    // check after the loop then fails.
    for (int frame = 0; frame < 5000; ++frame) {
        // The runner advances before the frame, so the input it sets is what the car reads in that
        // frame.
        const auto status = runner.Advance(engine::SceneManager::GetActiveScene().name(), f.engine.fixedFrameTime());
        if (status != app::ScriptRunner::Status::Running) break;
        f.Frames(1);
        const int step = runner.currentStep();
        topSpeed = std::max(topSpeed, f.car->carVelocityZ);
        topGear = std::max(topGear, f.car->currentGear);
        topYawRate = std::max(topYawRate, f.body->angularVelocity().y);
        if (f.car->isReverse) {
            reversed = true;
            mostReverse = std::min(mostReverse, f.car->carVelocityZ);
        }
        // The number is a position in the script file, so adding or removing an earlier step there
        // means changing it here. The counter sits behind the && and so counts only frames of this
        // step; 50 of them are one second.
        if (step == 16 && ++burnoutFrames > 50) {  // the burnout's wait, after the first second of it
            if (!burnoutStarted) {
                burnoutStarted = true;
                burnoutStart = f.Position();
            }
            if ((f.Position() - burnoutStart).magnitude() > burnoutDrift) burnoutDrift = (f.Position() - burnoutStart).magnitude();
            if (f.car->engineRPM > burnoutTopRpm) burnoutTopRpm = f.car->engineRPM;
            // Slip is sampled only within 1000 rpm of the limit, so moments when the engine has
            // dropped back do not count.
            if (f.car->engineRPM > f.car->maxRPM - 1000)
                burnoutLeastSlip = std::min({burnoutLeastSlip, f.car->frontSlip_RL, f.car->frontSlip_RR});
        }
    }
    ASSERT_EQ(runner.status(), app::ScriptRunner::Status::Finished) << runner.failure() << "\n" << out.str();
    EXPECT_GT(topSpeed, 8) << "accelerates";
    EXPECT_EQ(topGear, 2) << "shifted into second by the key";
    EXPECT_GT(topYawRate, 0.2f) << "turned right";
    EXPECT_TRUE(reversed);
    EXPECT_LT(mostReverse, -1) << "reversed under the brake pedal";
    ASSERT_TRUE(burnoutStarted);
    EXPECT_LT(burnoutDrift, 1.5f) << "the burnout holds the car nearly still";
    // This also proves that slip was sampled at least once, since 400 below the limit lies inside
    // the sampling range; otherwise the least slip would still be its huge starting value.
    EXPECT_GT(burnoutTopRpm, f.car->maxRPM - 400) << "on the limiter";
    EXPECT_GE(burnoutLeastSlip, 1);
    // Compared with the front tyres of the same run, so general wear does not pass for burnout
    // wear.
    EXPECT_LT(f.judge->tireHealth_RL, f.judge->tireHealth_FL - 2) << "the rear tyres wore";
    EXPECT_LT(f.judge->tireHealth_RR, f.judge->tireHealth_FR - 2);
}

}  // namespace
}  // namespace drive_test
