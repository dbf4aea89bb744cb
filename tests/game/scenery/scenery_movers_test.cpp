// Movers and rotators: steady drift and turn on game time, the gate's swing
// between 0 and 90 degrees, and the two-ended swing on real time.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quat.h"
#include "game/scenery/move_object.h"
#include "game/scenery/object_rotate_simple.h"
#include "game/scenery/rotate_by_axis.h"
#include "game/scenery/turntable.h"

namespace {

// Checks scenery motion by running an engine a counted number of frames and then reading
// transforms, with no rendering or input involved. Frames fixes the length of a frame, so frames
// times seconds gives the elapsed time that the expected angles and distances are worked out from.
// Each test builds its own engine before it creates an object, and the tests share nothing but the
// two helpers. Time scale is set to 0 in two places for opposite reasons: drift must stop, while
// the two-ended swing must carry on.
engine::EngineSettings Frames(float seconds) {
    engine::EngineSettings s;
    s.fixedFrameTime = seconds;
    return s;
}

// Signed yaw in (-180, 180].
float Yaw(const engine::Transform& t) {
    // Angles above 180 are moved down by a full turn, so a gate just past its closed end reads as
    // a small negative number: 359.5 becomes -0.5. Without this the highest and lowest yaw could
    // not be compared near 0.
    float y = t.eulerAngles().y;
    return y > 180 ? y - 360 : y;
}

TEST(SceneryMovers, DriftAndTurnAlongTheirOwnAxesAndStopWhenPaused) {
    engine::Engine engine(Frames(0.1f));
    auto* drifter = engine::GameObject::Create("Cloud");
    drifter->transform().SetEulerAngles({0, 90, 0});          // its own z is world x
    drifter->AddComponent<MoveObject>()->MoveSpeed = {0, 0, 2};
    auto* deck = engine::GameObject::Create("Deck");
    deck->transform().SetEulerAngles({-90, 0, 0});            // own z points up
    deck->AddComponent<Turntable>()->rotationSpeed = 30;

    // The deck turns about its own z, so its forward vector never shows the turn. Its own up
    // vector lies level after the -90 pitch and sweeps round with the deck, which makes the angle
    // between two samples the degrees turned.
    const engine::Vec3 before = deck->transform().TransformDirection(engine::Vec3::up);
    engine.RunFrames(10);
    EXPECT_NEAR(drifter->transform().position().x, 2, 1e-3f) << "1 s at 2 m/s along its own z";
    EXPECT_NEAR(drifter->transform().position().z, 0, 1e-3f);
    const engine::Vec3 after = deck->transform().TransformDirection(engine::Vec3::up);
    EXPECT_NEAR(engine::Vec3::Angle(before, after), 30, 0.05f) << "30 degrees in 1 s";
    EXPECT_NEAR(after.y, 0, 1e-4f) << "about the vertical: the deck stays level";
    EXPECT_NEAR(deck->transform().forward().y, 1, 1e-4f);

    engine::Time::SetTimeScale(0);
    const engine::Vec3 held = drifter->transform().position();
    engine.RunFrames(10);
    EXPECT_EQ(drifter->transform().position(), held) << "paused: no drift";
}

TEST(SceneryMovers, TheGateSwingsBetweenNoughtAndNinety) {
    engine::Engine engine(Frames(0.5f));
    auto* gate = engine::GameObject::Create("Gate");
    auto* swing = gate->AddComponent<ObjectRotateSimple>();
    // Each extreme starts at the opposite end of the swing, so real readings replace it.
    float highest = 0, lowest = 90;
    bool turnedBack = false;
    for (int frame = 0; frame < 120; ++frame) {   // 60 s: past one full swing
        engine.RunFrame();
        const float yaw = Yaw(gate->transform());
        highest = std::max(highest, yaw), lowest = std::min(lowest, yaw);
        if (!swing->test) turnedBack = true;
    }
    EXPECT_TRUE(turnedBack);
    // The gate turns 5 degrees a second, 2.5 in a frame of 0.5 s. It can overshoot an end by up to
    // one such step, hence the tolerance of 2.6.
    EXPECT_NEAR(highest, 90, 2.6f) << "opens to about 90";
    EXPECT_GT(lowest, -2.6f) << "closes to about 0";
}

TEST(SceneryMovers, ALongFrameCarryingTheGatePastNoughtTurnsItStraightBack) {
    engine::Engine engine(Frames(1.0f / 3));       // 1.67 degrees a frame
    auto* gate = engine::GameObject::Create("Gate");
    gate->transform().SetEulerAngles({0, 1.2f, 0});
    auto* swing = gate->AddComponent<ObjectRotateSimple>();
    swing->test = false;                           // closing
    engine.RunFrame();                             // 1.2 -> -0.47: below 0 in one frame
    ASSERT_LT(Yaw(gate->transform()), 0.0f);
    // This one frame must both flip the direction and move: -0.47 plus 1.67 is about 1.2, above
    // the 1.0 asked for below.
    engine.RunFrame();
    EXPECT_TRUE(swing->test) << "read as below 1, not as 358";
    EXPECT_GT(Yaw(gate->transform()), 1.0f) << "turning back up, not on round the circle";
}

TEST(SceneryMovers, RotateByAxisSwingsBetweenItsPoseAndTheTurnedPoseOnRealTime) {
    const struct {
        const char* axis;
        engine::Vec3 turn;
    } cases[] = {{"X", engine::Vec3::right}, {"Y", engine::Vec3::up}, {"Z", engine::Vec3::forward}};
    for (const auto& c : cases) {
        engine::Engine engine(Frames(0.05f));
        auto* arm = engine::GameObject::Create("Arm");
        // The two ends are worked out on activation, as the checks before the first frame show.
        // The pose, axis, limit and frequency therefore have to be in place first.
        arm->SetActive(false);
        const engine::Quat authored = engine::Quat::Euler(0, 30, 0);
        arm->transform().SetLocalRotation(authored);
        auto* swing = arm->AddComponent<RotateByAxis>();
        swing->axis = c.axis;
        swing->anglelimit = 60;
        swing->m_frequency = 0.5f;                 // one full swing in 4 s
        arm->SetActive(true);
        // Multiplying on the right turns the arm about its own axis after the authored yaw of 30.
        // For X and Z the other order would give a different pose.
        const engine::Quat turned = authored * engine::Quat::AngleAxis(60, c.turn);
        EXPECT_LT(engine::Quat::Angle(engine::Quat::Euler(swing->m_from), turned), 0.1f) << c.axis;
        EXPECT_LT(engine::Quat::Angle(engine::Quat::Euler(swing->m_to), authored), 0.1f) << c.axis;
        engine::Time::SetTimeScale(0);             // the swing goes on while paused
        float nearTurned = 180, nearAuthored = 180;
        // 80 frames of 0.05 s make 4 s, one full swing, so both ends are visited.
        for (int frame = 0; frame < 80; ++frame) {
            engine.RunFrame();
            const engine::Quat now = arm->transform().localRotation();
            nearTurned = std::min(nearTurned, engine::Quat::Angle(now, turned));
            nearAuthored = std::min(nearAuthored, engine::Quat::Angle(now, authored));
            // The two angles add up to 60 only on the direct arc between the ends. At 20 degrees
            // from one end the other is 40 away, but 5 degrees beyond an end gives 5 + 65 = 70 and
            // fails.
            EXPECT_LT(engine::Quat::Angle(now, authored) + engine::Quat::Angle(now, turned), 60.5f)
                << c.axis << ": between the two ends";
        }
        EXPECT_LT(nearTurned, 1.0f) << c.axis;
        EXPECT_LT(nearAuthored, 1.0f) << c.axis;
    }
}

TEST(SceneryMovers, RotateByAxisWithAnUnknownAxisHoldsTheIdentityPose) {
    engine::Engine engine(Frames(0.1f));
    auto* arm = engine::GameObject::Create("Arm");
    arm->SetActive(false);
    // A yaw of 45 tells the identity pose apart from an arm that was simply left alone.
    arm->transform().SetLocalEulerAngles({0, 45, 0});
    arm->AddComponent<RotateByAxis>()->axis = "W";
    arm->SetActive(true);
    engine.RunFrames(5);
    EXPECT_LT(engine::Quat::Angle(arm->transform().localRotation(), engine::Quat::identity), 0.01f);
}

}  // namespace
