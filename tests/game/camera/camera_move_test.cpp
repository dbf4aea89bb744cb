/*
 * Runs the orbit camera around a car in the "Orbit" scene and feeds it touches, wheel notches and
 * time scales. The fixture gives it a target and starting angles, and a test compares the camera
 * or the orbit's own values before and after a frame. The time scale matters throughout: paused,
 * the camera jumps to its spot and may pan, while running it closes the gap gradually and panning
 * does nothing. The time scale is set through a static call, so the tests that change it set it
 * back to 1.
 */
#include "game/camera/camera_move.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/math/quat.h"
#include "tests/game/camera/camera_fixture.h"

namespace {

using engine::Vec3;

class OrbitWorld : public ::testing::Test {
protected:
    OrbitWorld() : world("Orbit") {
        orbit().target = &target();
        orbit().x = 0;
        orbit().y = 30;
    }
    CameraMove& orbit() { return world.Get<CameraMove>("Main Camera"); }
    engine::Transform& camera() { return world.At("Main Camera"); }
    engine::Transform& target() { return world.At("Car/CameraTarget"); }
    // Works out the spot independently of the camera: a vector pointing back by the orbit
    // distance, turned by the orbit's angles and added to the target. It uses the values of the
    // moment, so a test has to take it before the frame it checks.
    Vec3 Wanted() const {
        auto& o = world.Get<CameraMove>("Main Camera");
        return world.At("Car/CameraTarget").position() + engine::Quat::Euler(o.y, o.x, 0) * Vec3{0, 0, -o.distance};
    }
    // One finger moved by `delta` pixels over two frames.
    void Drag(engine::Vec2 delta) {
        // The finger has to be down for a frame of its own, so that the second frame sees a
        // movement from a known start. No TouchUp is sent, so finger 1 is still down on return.
        world.input.Next([](engine::Input& in) { in.TouchDown(1, {400, 300}); });
        world.Frames(1);
        world.input.Next([delta](engine::Input& in) { in.TouchMove(1, engine::Vec2{400, 300} + delta); });
        world.Frames(1);
    }
    CameraWorld world;
};

TEST_F(OrbitWorld, PausedTheOrbitJumpsRunningItCloses) {
    // Running, one frame closes 5 / 60 of the gap, about a twelfth; paused, it closes all of it.
    struct Case { const char* label; float timeScale, share; } cases[] = {
        {"paused: there in one frame", 0, 1},
        {"running: cameraSpeed x frame time of the gap", 1, 5.0f / 60},
    };
    for (const Case& c : cases) {
        // Puts the camera back, because the previous case has moved it and a closed gap would
        // prove nothing.
        camera().SetPosition({0, 3, -6});
        engine::Time::SetTimeScale(c.timeScale);
        const Vec3 from = camera().position();
        const Vec3 wanted = Wanted();
        world.Frames(1);
        const Vec3 expected = from + (wanted - from) * c.share;
        EXPECT_NEAR((camera().position() - expected).magnitude(), 0, 1e-3f) << c.label;
    }
    // The last case already runs at 1, but this keeps the scale right if cases are added or
    // reordered.
    engine::Time::SetTimeScale(1);
}

TEST_F(OrbitWorld, PitchDragStopsAtItsLimitsYawDoesNot) {
    // 400 x 75 x 0.02 is 600 degrees, far past the upper limit of 80, so the result shows the
    // clamp and not the drag rate.
    Drag({0, -400});                      // finger down: pitch up by 400 x 75 x 0.02
    EXPECT_FLOAT_EQ(orbit().y, 80);
    Drag({0, 400});
    EXPECT_FLOAT_EQ(orbit().y, 10);
    Drag({500, 0});
    // 1750 degrees, nearly five turns: the value is neither limited nor wrapped.
    EXPECT_FLOAT_EQ(orbit().x, 500 * 175 * 0.02f);
}

TEST_F(OrbitWorld, SpreadingFingersShortensTheRadiusPinchingLengthensIt) {
    auto twoFingers = [this](float from, float to) {
        world.input.Next([from](engine::Input& in) {
            in.TouchDown(1, {400 - from, 300});
            in.TouchDown(2, {400 + from, 300});
        });
        world.Frames(1);
        // Sets the remembered finger gap by hand, so the next frame's change is exactly 2 x (to -
        // from): 20 pixels for 50 to 60.
        orbit().lastDist = 2 * from;
        world.input.Next([to](engine::Input& in) {
            in.TouchMove(1, {400 - to, 300});
            in.TouchMove(2, {400 + to, 300});
        });
        // Set just before the measured frame, so nothing the first frame did to the radius counts.
        orbit().distance = 6;
        world.Frames(1);
        const float d = orbit().distance;
        // Lifts both fingers and runs a frame, so the second gesture starts with none down.
        world.input.Next([](engine::Input& in) {
            in.TouchUp(1, {0, 0});
            in.TouchUp(2, {0, 0});
        });
        world.Frames(1);
        return d;
    };
    // 20 pixels of change move the radius by 2, from 6 to 4 or to 8, which are also the near and
    // far limits in the wheel test.
    EXPECT_NEAR(twoFingers(50, 60), 6 - 20 * 1 / 10.0f, 1e-4f) << "spread";
    EXPECT_NEAR(twoFingers(60, 50), 6 + 20 * 1 / 10.0f, 1e-4f) << "pinch";
}

TEST_F(OrbitWorld, TheWheelZoomsByATenthANotchWithinTheLimits) {
    // A notch changes the radius by a tenth of what it is, so 6 becomes 6.6 or 5.4. The last two
    // rows would pass 8 and 4 and stop there.
    struct Case { const char* label; float from, notches, expected; } cases[] = {
        {"one notch out", 6, 1, 6.6f},
        {"one notch in", 6, -1, 5.4f},
        {"past the far limit", 7.9f, 3, 8},
        {"past the near limit", 4.1f, -3, 4},
    };
    for (const Case& c : cases) {
        orbit().distance = c.from;
        world.input.Next([n = c.notches](engine::Input& in) { in.MouseScroll({0, n}); });
        world.Frames(1);
        EXPECT_NEAR(orbit().distance, c.expected, 1e-4f) << c.label;
    }
}

TEST_F(OrbitWorld, TheCarBetweenCameraAndSpotHoldsTheCamera) {
    // From in front of the car towards a spot behind it: the body is in the way.
    camera().SetPosition({0, 0.5f, 6});
    // The fixture's 30 would put the spot half the orbit distance above the target; at 10 it is
    // about 0.17 of it, low enough for the way there to pass through the car.
    orbit().y = 10;
    world.Frames(1);
    EXPECT_NEAR((camera().position() - Vec3{0, 0.5f, 6}).magnitude(), 0, 1e-5f);
}

TEST_F(OrbitWorld, PanMovesCameraAndTargetTogetherOnlyWhilePaused) {
    orbit().MoveMode = "Pan";
    // Returns how far camera and target moved over both frames of the drag. The scale is set back
    // inside, so one call's setting can't leak into the next.
    auto pan = [this](engine::Vec2 delta, float timeScale) {
        engine::Time::SetTimeScale(timeScale);
        const Vec3 camFrom = camera().position(), targetFrom = target().position();
        Drag(delta);
        engine::Time::SetTimeScale(1);
        return std::pair{camera().position() - camFrom, target().position() - targetFrom};
    };
    const auto [camMoved, targetMoved] = pan({-1, 0}, 0);
    EXPECT_GT(camMoved.magnitude(), 0.1f) << "paused: moved";
    EXPECT_NEAR((camMoved - targetMoved).magnitude(), 0, 1e-4f) << "together";
    const auto [runCam, runTarget] = pan({-1, 0}, 1);
    EXPECT_NEAR(runCam.magnitude() + runTarget.magnitude(), 0, 1e-6f) << "running: nothing moves";
    const auto [farCam, farTarget] = pan({-20, 0}, 0);
    // The limit refuses the whole step and doesn't shorten it, and it holds for both objects, so
    // camera and target can't drift apart.
    EXPECT_NEAR(farCam.magnitude() + farTarget.magnitude(), 0, 1e-6f) << "more than 10 from the car: refused";
}

TEST(CameraMoveClampAngle, WrapsOnceThenClamps) {
    // -370 becomes -10 after one turn is added. 200 needs no turn and is cut to the upper limit.
    EXPECT_FLOAT_EQ(CameraMove::ClampAngle(-370, -90, 90), -10);
    EXPECT_FLOAT_EQ(CameraMove::ClampAngle(200, 10, 80), 80);
}

}  // namespace
