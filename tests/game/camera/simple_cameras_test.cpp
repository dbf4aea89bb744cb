/*
 * Runs the street, tilt and spinner behaviours in the "Orbit" world and checks their transforms
 * after a known number of frames. The time scale is set through a static call, so the tests that
 * stop time set it back to 1 themselves.
 */
#include "game/camera/simple_cameras.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "tests/game/camera/camera_fixture.h"

namespace {

using engine::Vec3;

TEST(SimpleCameras, StreetCruiseKeepsItsOffsetEvenWhilePaused) {
    CameraWorld world("Orbit");
    world.At("Car").SetPosition({5, 0, 7});
    engine::Time::SetTimeScale(0);
    world.Frames(1);
    engine::Time::SetTimeScale(1);
    // The offset is (15, 25, 15): added to the car at (5, 0, 7) it gives (20, 25, 22).
    EXPECT_NEAR((world.At("Street Camera").position() - Vec3{20, 25, 22}).magnitude(), 0, 1e-4f);
    const Vec3 toCar = (Vec3{5, 0, 7} - Vec3{20, 25, 22}).normalized();
    EXPECT_GT(Vec3::Dot(world.At("Street Camera").forward(), toCar), 0.9999f);
}

TEST(SimpleCameras, TiltHeadsForTheDevicesAttitude) {
    CameraWorld world("Orbit");
    world.input.Next([](engine::Input& in) { in.SetAcceleration({0, 0, -1}); });
    world.Frames(1);
    const auto& tilt = world.Get<CameraTilt>("Tilt Camera");
    EXPECT_FLOAT_EQ(tilt.X, 180) << "flat on its back: pitch +180";
    EXPECT_FLOAT_EQ(tilt.Y, 0);
    EXPECT_FLOAT_EQ(tilt.Z, 0);
}

TEST(SimpleCameras, PausedTiltAndSpinStandStillRunningTheSpinTurns30ADegreesASecond) {
    CameraWorld world("Orbit");
    world.input.Next([](engine::Input& in) { in.SetAcceleration({0.3f, 0, -0.9f}); });
    engine::Time::SetTimeScale(0);
    world.Frames(10);
    EXPECT_NEAR(engine::Quat::Angle(world.At("Tilt Camera").rotation(), engine::Quat::identity), 0, 1e-3f);
    EXPECT_NEAR(world.At("Spinner").eulerAngles().y, 0, 1e-4f);
    engine::Time::SetTimeScale(1);
    world.Frames(30);
    // 30 frames are half a second, so the spinner turns 15 degrees in the negative direction.
    // DeltaAngle makes a reading of 345 equal to -15.
    EXPECT_NEAR(engine::Mathf::DeltaAngle(world.At("Spinner").eulerAngles().y, -15), 0, 0.01f);
}

}  // namespace
