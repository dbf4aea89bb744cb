/*
 * Puts the main camera under the rail and drone camera modes, runs frames, and checks where it
 * ends up, where it points and how its field of view moves. The rail tests share a fixture that
 * switches the rig to rail before the test body starts. The drone tests build their own world,
 * since they alter the drone's path data before the mode or the view is used.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/camera/camera_drone2.h"
#include "game/camera/camera_follow.h"
#include "game/camera/rail_move.h"
#include "tests/game/camera/camera_fixture.h"

namespace {

using engine::Vec3;

class RailWorld : public ::testing::Test {
protected:
    RailWorld() : world("Rig") {
        // SwitchCamera is repeated until the rig reports rail, so rail has to stay reachable from
        // the starting type; otherwise this loop would not end.
        auto& rig = world.Get<CameraFollow>("Rig");
        while (rig.cameraType != CameraTypes::rail) rig.SwitchCamera();
    }
    RailMove& rail() { return world.Get<RailMove>("Main Camera"); }
    CameraWorld world;
};

TEST_F(RailWorld, TheRailIsReadFromItsChildren) {
    const Rail& r = world.Get<Rail>("Rail");
    ASSERT_EQ(r.nodeCount, 3);
    EXPECT_EQ(r.nodes[2].z, 20);
}

TEST_F(RailWorld, GlidesOntoTheRailPointNearestTheCarAndLooksAtIt) {
    world.At("Car").SetPosition({0, 0, 40});   // beyond the end of the rail
    // 1200 frames are 20 seconds at 60 fps, enough for the glide to settle within the 0.05
    // tolerance below.
    world.Frames(60 * 20);
    const Vec3 at = world.At("Main Camera").position();
    EXPECT_NEAR((at - Vec3{10, 3, 20}).magnitude(), 0, 0.05f) << "stops at the end node";
    const Vec3 toCar = (world.At("Car/CameraTarget").position() - at).normalized();
    EXPECT_GT(Vec3::Dot(world.At("Main Camera").forward(), toCar), 0.999f);
}

TEST_F(RailWorld, AHardContactShakesTheFieldOfViewForHalfASecond) {
    world.Frames(2);
    const float start = rail().startfov;
    // Setting the duration by hand stands in for the contact, so no collision has to be staged.
    rail().shakeDuration = 0.5f;
    std::set<int> seen;
    int shaken = 0;
    for (int i = 0; i < 60; ++i) {
        world.Frames(1);
        const float fov = world.Get<engine::Camera>("Main Camera").fieldOfView;
        if (fov != start) {
            ++shaken;
            EXPECT_GE(fov, start - 5) << "frame " << i;
            EXPECT_LE(fov, start - 1) << "frame " << i;
            // The cast cuts toward zero: an offset of -2.7 counts as -2. Three different whole
            // offsets rule out one fixed dip.
            seen.insert(static_cast<int>(fov - start));
        }
    }
    EXPECT_NEAR(shaken, 30, 1) << "about half a second of frames at 60 fps";
    EXPECT_GE(seen.size(), 3u) << "the jitter is drawn anew";
    EXPECT_EQ(world.Get<engine::Camera>("Main Camera").fieldOfView, start) << "and then back";
}

TEST_F(RailWorld, SwitchedOffItStaysWhereItIs) {
    world.Frames(30);
    world.Get<CameraFollow>("Rig").SwitchCamera();
    ASSERT_FALSE(rail().enabled);
    const Vec3 at = world.At("Main Camera").position();
    // Step is called directly, so the check doesn't depend on the frame loop passing over a
    // disabled component.
    rail().Step();
    EXPECT_EQ((world.At("Main Camera").position() - at).magnitude(), 0);
}

TEST(Drone, WithNoPathsItHoldsItsSpotAndKeepsTheCarInView) {
    CameraWorld world("Rig");
    auto& drone = world.Get<CameraDrone2>("Rig");
    drone.paths.clear();
    // The index is left pointing at nothing before the switch, so drone2 is entered with an empty
    // list.
    drone.selectedPathId = 3;
    auto& rig = world.Get<CameraFollow>("Rig");
    while (rig.cameraType != CameraTypes::drone2) rig.SwitchCamera();
    const Vec3 at = world.At("Main Camera").position();
    world.Frames(120);
    EXPECT_EQ((world.At("Main Camera").position() - at).magnitude(), 0);
    const Vec3 toCar = (world.At("Car/CameraTarget").position() - at).normalized();
    EXPECT_GT(Vec3::Dot(world.At("Main Camera").forward(), toCar), 0.99f);
    drone.ChangePath(2);
    EXPECT_EQ(drone.selectedPathId, 3) << "a path that isn't there is refused";
}

TEST(Drone, AStoredPathIndexBeyondTheListIsBroughtInside) {
    CameraWorld world("Rig");
    auto& drone = world.Get<CameraDrone2>("Rig");
    drone.selectedPathId = 9;
    drone.UpdateView();
    // 9 comes down to 3, and selectedPath is refreshed with it, so index and title agree.
    EXPECT_EQ(drone.selectedPathId, 3);
    EXPECT_EQ(drone.selectedPath.pathTitle, "P3");
}

}  // namespace
