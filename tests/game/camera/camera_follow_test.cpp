/*
 * Runs the camera rig in loaded test scenes and checks what it selects and where the camera ends
 * up. The first group steps through the camera list and checks which entries are skipped. The
 * RigWorld tests then select one mode at a time and check its placement, or the handover to the
 * rail, orbit or drone component on the way in and out. The last group measures the follow mode
 * over time: its smoothing, its turning direction and its stop in front of walls. Selection is
 * checked straight after the call, while placement needs at least one frame.
 */
#include "game/camera/camera_follow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "game/camera/camera_drone2.h"
#include "game/camera/camera_move.h"
#include "game/camera/rail_move.h"
#include "tests/game/camera/camera_fixture.h"

namespace {

using engine::Vec3;

// Leaves out height, so the follow distance can be checked while the camera is still climbing.
float HorizontalDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Each case gets a fresh world and presses on from its start index. With nothing optional usable,
// a switch from 0 passes 1 to 5 and stops at 6, and the next wraps to 0. With a marker, 3 is
// usable too, so the run is 3, 6, 0, 3. Starting at -1 or at 12, outside the seven entries, the
// first switch lands on 0.
TEST(CameraRigSwitching, SkipsWhatCannotShowAndWraps) {
    // Cycle: 0 follow, 1 inactive, 2 notused, 3 driver, 4 drone, 5 photo, 6 locked.
    struct Case {
        const char* label;
        bool marker, photoMode;
        int start;
        std::vector<int> expected;   // currentCamera after each switch
    } cases[] = {
        {"nothing optional usable", false, false, 0, {6, 0, 6, 0}},
        {"a driver marker makes the driver view usable", true, false, 0, {3, 6, 0, 3}},
        {"photo mode on makes the photo entry usable", false, true, 0, {5, 6, 0}},
        {"from minus one", false, false, -1, {0, 6}},
        {"from past the end", false, false, 12, {0, 6}},
    };
    for (const Case& c : cases) {
        CameraWorld world("Cycle");
        auto& rig = world.Get<CameraFollow>("Rig");
        ASSERT_EQ(rig.cameraPositions.size(), 7u);
        ASSERT_FALSE(rig.drone2) << "this rig has no drone";
        // Any transform will do as the marker: what counts here is that one is set, not where it
        // is.
        if (c.marker) rig.cameraDriver = &world.At("Main Camera");
        rig.PhotoModeFlag = c.photoMode;
        rig.currentCamera = c.start;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            rig.SwitchCamera();
            EXPECT_EQ(rig.currentCamera, c.expected[i]) << c.label << ", switch " << i + 1;
        }
    }
}

// The first switch in this scene passes the unusable entries and lands on the locked one, whose
// field of view is 33. The value must reach both the rig's own copy and the camera component.
TEST(CameraRigSwitching, CopiesTheEntryAndSetsItsFieldOfView) {
    CameraWorld world("Cycle");
    auto& rig = world.Get<CameraFollow>("Rig");
    rig.SwitchCamera();
    EXPECT_EQ(rig.cameraType, CameraTypes::locked);
    EXPECT_FLOAT_EQ(rig.cameraFOV, 33);
    EXPECT_FLOAT_EQ(world.Get<engine::Camera>("Main Camera").fieldOfView, 33);
}

TEST(CameraRigSwitching, AListOfOneReappliesItsFieldOfView) {
    CameraWorld world("Single");
    auto& rig = world.Get<CameraFollow>("Rig");
    auto& cam = world.Get<engine::Camera>("Main Camera");
    // A value the entry doesn't hold, so that 42 afterwards can only come from the switch, even
    // though the index goes from 0 back to 0.
    cam.fieldOfView = 10;
    rig.SwitchCamera();
    EXPECT_EQ(rig.currentCamera, 0);
    EXPECT_FLOAT_EQ(cam.fieldOfView, 42);
}

TEST(CameraRigSwitching, AListWithNothingUsableStopsSearching) {
    CameraWorld world("Unusable");
    auto& rig = world.Get<CameraFollow>("Rig");
    rig.SwitchCamera();  // returns: every entry was tried once
    // Which of the two entries the search ends on is left open; the index just has to stay valid
    // for the list.
    EXPECT_GE(rig.currentCamera, 0);
    EXPECT_LT(rig.currentCamera, 2);
    world.Frames(3);     // and the frames that follow don't spin either
}

TEST(CameraRigSwitching, TheCKeySwitches) {
    CameraWorld world("Cycle");
    auto& rig = world.Get<CameraFollow>("Rig");
    // No key up is ever queued, so the key is still held in the second frame. A switch on the held
    // state instead of the press would then move on from 6 to 0.
    world.input.Next([](engine::Input& in) { in.KeyDown(engine::Key::C); });
    world.Frames(1);
    EXPECT_EQ(rig.currentCamera, 6);
    world.Frames(1);
    EXPECT_EQ(rig.currentCamera, 6) << "held, not pressed again";
}

// Shares the "Rig" scene between the mode tests. The accessors look their object up by path on
// each call, so a test can use them at any point without keeping references of its own.
class RigWorld : public ::testing::Test {
protected:
    RigWorld() : world("Rig") {}
    CameraFollow& rig() { return world.Get<CameraFollow>("Rig"); }
    engine::Transform& camera() { return world.At("Main Camera"); }
    engine::Transform& target() { return world.At("Car/CameraTarget"); }
    void SwitchTo(CameraTypes type) {
        // Does nothing if the type is already selected. The bound of one switch more than there
        // are entries covers a full round and ends the loop when the type can't be reached.
        for (std::size_t i = 0; i <= rig().cameraPositions.size() && rig().cameraType != type; ++i) rig().SwitchCamera();
        // A failed ASSERT in a helper returns from the helper only; the calling test carries on
        // with the wrong mode selected.
        ASSERT_EQ(rig().cameraType, type);
    }
    CameraWorld world;
};

TEST_F(RigWorld, PlacesEachFixedModeWhereItsEntrySays) {
    // Turning the car tells its axes from the world's: an offset of 2.5 right and 3 ahead becomes
    // x 3, z -2.5 here, while an offset wrongly left in world axes would give x 2.5, z 3.
    world.At("Car").SetEulerAngles({0, 90, 0});  // facing +x: right is -z
    SwitchTo(CameraTypes::positioned);
    world.Frames(1);
    EXPECT_NEAR((camera().position() - Vec3{3, 1.2f, -2.5f}).magnitude(), 0, 1e-3f) << "positioned in the car's axes";
    SwitchTo(CameraTypes::look);
    world.Frames(1);
    EXPECT_NEAR((camera().position() - Vec3{-10, 2, 10}).magnitude(), 0, 1e-4f);
    // Both vectors have length 1, so the dot product is the cosine of the angle between them:
    // above 0.999 means less than about 2.6 degrees off.
    EXPECT_GT(Vec3::Dot(camera().forward(), (target().position() - camera().position()).normalized()), 0.999f);
    SwitchTo(CameraTypes::carspecific);
    world.Frames(1);
    EXPECT_NEAR((camera().position() - target().position()).magnitude(), 0, 1e-4f);
    EXPECT_GT(Vec3::Dot(camera().forward(), Vec3{1, 0, 0}), 0.999f) << "looks along the car";
}

TEST_F(RigWorld, DriverViewSitsAtTheMarkerWithANearerClipPlane) {
    // Must come before SwitchTo, because the switch skips a driver entry that has no marker.
    rig().cameraDriver = &world.At("Car/Eye");
    SwitchTo(CameraTypes::driver);
    world.Frames(1);
    EXPECT_NEAR((camera().position() - world.At("Car/Eye").position()).magnitude(), 0, 1e-4f);
    EXPECT_FLOAT_EQ(world.Get<engine::Camera>("Main Camera").nearClipPlane, 0.1f);
}

TEST_F(RigWorld, RailModeHandsTheCarToTheRailCameraAndASwitchTakesItBack) {
    auto& rail = world.Get<RailMove>("Main Camera");
    SwitchTo(CameraTypes::rail);
    world.Frames(2);
    EXPECT_TRUE(rail.enabled);
    EXPECT_EQ(rail.LookAt.Get(), &target());
    // No frame runs before the check: the switch itself has to turn the rail component off, or two
    // components would move the same camera.
    rig().SwitchCamera();
    EXPECT_FALSE(rail.enabled);
}

TEST_F(RigWorld, PhotoModeLandsOnTheLastPhotoEntryAndReturns) {
    SwitchTo(CameraTypes::follow);
    const int before = rig().currentCamera;
    const Vec3 home = target().position();
    // The return value is the index that was current on entry. The caller keeps it and hands it to
    // LeavePhotoMode, which selects that entry again.
    const int remembered = rig().EnterPhotoMode();
    EXPECT_EQ(remembered, before);
    EXPECT_EQ(rig().cameraType, CameraTypes::photomode);
    EXPECT_TRUE(rig().PhotoModeFlag);
    world.Frames(1);
    auto& orbit = world.Get<CameraMove>("Main Camera");
    EXPECT_EQ(orbit.target.Get(), &target()) << "the orbit camera has the car";
    // Moves the orbit camera off "Rotate", so that finding "Rotate" after leaving shows that it
    // was set back.
    rig().SetPhotoMoveMode("Pan");
    target().SetPosition(home + Vec3{2, 0, 1});   // what a pan does
    // All the checks below follow without a frame between, so the call itself must restore the
    // entry, the flag, the move mode and the target's position.
    rig().LeavePhotoMode(remembered);
    EXPECT_EQ(rig().currentCamera, before);
    EXPECT_FALSE(rig().PhotoModeFlag);
    EXPECT_EQ(orbit.MoveMode, "Rotate");
    EXPECT_FALSE(orbit.target) << "switching away stops the orbit";
    EXPECT_NEAR((target().position() - home).magnitude(), 0, 1e-5f) << "the target is put back";
}

TEST_F(RigWorld, InPhotoModeTheCKeyLeavesThePhotoViewAlone) {
    rig().EnterPhotoMode();
    const int photo = rig().currentCamera;
    // The same key press that moves the rig on in TheCKeySwitches; here the index must stay on the
    // photo entry.
    world.input.Next([](engine::Input& in) { in.KeyDown(engine::Key::C); });
    world.Frames(1);
    EXPECT_EQ(rig().currentCamera, photo);
}

TEST(CameraRigPhotoMode, WithoutAPhotoEntryItJustAdvances) {
    CameraWorld world("Single");
    auto& rig = world.Get<CameraFollow>("Rig");
    // Advancing in a list of one wraps back to entry 0, so the rig stays in follow mode instead of
    // showing an invalid entry.
    rig.EnterPhotoMode();
    EXPECT_EQ(rig.currentCamera, 0);
    EXPECT_EQ(rig.cameraType, CameraTypes::follow);
}

TEST_F(RigWorld, DroneModeStepsTheDroneAroundTheCar) {
    SwitchTo(CameraTypes::drone2);
    auto& drone = world.Get<CameraDrone2>("Rig");
    // Checked before any frame: selecting the mode has to set the drone up and give it the car's
    // camera point.
    EXPECT_TRUE(drone.isSetup);
    EXPECT_EQ(drone.cameraTarget.Get(), &target());
    // Four seconds at 60 frames per second give the drone time to fly to its place. The car isn't
    // turned, so the offset below can be added in world axes, and the 1 m tolerance leaves room
    // for the drone's drift.
    world.Frames(240);
    // Path 0 (standing): about 4 right, 2.5 up, 5 ahead of the camera point.
    EXPECT_NEAR((camera().position() - (target().position() + Vec3{4, 2.5f, 5})).magnitude(), 0, 1.0f);
    EXPECT_GT(Vec3::Dot(camera().forward(), (target().position() - camera().position()).normalized()), 0.95f);
}

// The follow camera after the car steps up 1 m and turns 90 degrees, at 30 and
// 60 fps: the gap left after a time is the same within 1 cm and half a degree.
TEST(CameraRigFollow, HeightAndYawCatchUpAtTheSameRateAt30And60Fps) {
    struct Reading { float height, yaw, distance; };
    auto run = [](float fps) {
        // The frame time is fixed when the world is built, so each frame rate needs its own world.
        CameraWorld world("Rig", 1 / fps);
        auto& rig = world.Get<CameraFollow>("Rig");
        rig.SwitchCamera();  // entry 1: follow
        // Four seconds let the start-up gap die away; otherwise what remains of it would mix with
        // the gap measured below.
        world.Frames(static_cast<int>(fps * 4));
        engine::Transform& car = world.At("Car");
        car.SetPosition({0, 1, 0});
        car.SetEulerAngles({0, 90, 0});
        // 9 frames at 30 fps and 18 at 60, the same 0.3 s of game time.
        world.Frames(static_cast<int>(fps * 0.3f));
        const Vec3 at = world.At("Main Camera").position();
        const Vec3 aim = world.At("Car/CameraTarget").position();
        return Reading{at.y, world.At("Main Camera").eulerAngles().y, HorizontalDistance(at, aim)};
    };
    const Reading r30 = run(30), r60 = run(60);
    // The share of a gap still open after 0.3 s at a rate of 5 per second: e^-1.5, about 0.223.
    // The height should then be near 3.48 and the yaw near 69.9 degrees.
    const float left = std::exp(-5 * 0.3f);
    // Height: settled at 1.2 + 1.5 = 2.7, then heads for 3.7.
    for (const auto& [fps, r] : {std::pair{30, r30}, std::pair{60, r60}}) {
        EXPECT_NEAR(r.height, 3.7f - left, 0.01f) << fps << " fps";
        EXPECT_NEAR(r.yaw, 90 - 90 * left, 0.5f) << fps << " fps";
        EXPECT_NEAR(r.distance, 6, 0.01f) << fps << " fps: the distance behind is kept";
    }
    // Compares the two runs directly as well, since each could sit at opposite ends of its own
    // tolerance.
    EXPECT_NEAR(r30.height, r60.height, 0.01f);
    EXPECT_NEAR(r30.yaw, r60.yaw, 0.5f);
}

TEST(CameraRigFollow, TurnsTheShortWayThroughZero) {
    CameraWorld world("Rig");
    auto& rig = world.Get<CameraFollow>("Rig");
    rig.SwitchCamera();
    world.At("Car").SetEulerAngles({0, 350, 0});
    world.Frames(240);
    // Has to hold before the next turn: a camera that hadn't settled near 350 could fail the band
    // check below without turning the wrong way. DeltaAngle keeps the comparison right across the
    // 0/360 seam.
    ASSERT_NEAR(engine::Mathf::DeltaAngle(world.At("Main Camera").eulerAngles().y, 350), 0, 0.5f);
    world.At("Car").SetEulerAngles({0, 10, 0});
    for (int i = 0; i < 60; ++i) {
        world.Frames(1);
        const float yaw = world.At("Main Camera").eulerAngles().y;
        // From 350 to 10 is 20 degrees up through 0 but 340 the other way. The short way stays
        // within 349 to 360 or 0 to 11, with a degree to spare at each end, and a long turn would
        // show in the frames between.
        EXPECT_TRUE(yaw >= 349 || yaw <= 11) << "frame " << i << ": yaw " << yaw << " went the long way";
    }
}

// A wall and a trigger between the car and the chase spot: the camera stands
// just in front of the nearest wall, not the last one the ray reports, and
// neither the trigger nor the car's own body pulls it in.
TEST(CameraRigFollow, StandsInFrontOfTheNearestSolidWall) {
    CameraWorld world("FollowWall");
    world.Frames(120);
    const Vec3 at = world.At("Main Camera").position();
    // The wall is centred on z -4 and reaches 0.25 towards the car, so its face is at -3.75. The
    // camera keeps 0.3 off it and should stand at about -3.45.
    const float nearFace = -4 + 0.25f;
    EXPECT_GT(at.z, nearFace) << "on the car's side of the near wall";
    EXPECT_NEAR(at.z, nearFace + 0.3f, 0.05f);
    EXPECT_NEAR(at.x, 0, 1e-3f);
    EXPECT_NEAR(at.y, 2.7f, 0.01f) << "the height is the follow height, not the hit's";
}

}  // namespace
