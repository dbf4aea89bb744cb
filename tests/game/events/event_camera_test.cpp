// The camera rig in a judged event on the game's own scene: the car is handed
// over, every mode is cycled while the car drives donuts, and the camera never
// ends up inside anything solid or under the ground.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/camera/camera_follow.h"
#include "game/camera/camera_move.h"
#include "game/camera/rail_move.h"
#include "game/car/effects/car_pieces.h"
#include "tests/game/events/event_fixture.h"

namespace {

using engine::Vec3;

// The point is taken into the box's own space first, so a turned box is tested along its own axes.
// The comparisons are strict: with a size of 2, a point exactly 1 from the centre lies on the face
// and counts as outside.
bool Inside(const engine::BoxCollider& box, Vec3 point) {
    const Vec3 local = box.transform().InverseTransformPoint(point) - box.center;
    return std::fabs(local.x) < box.size.x / 2 && std::fabs(local.y) < box.size.y / 2 &&
           std::fabs(local.z) < box.size.z / 2;
}

// What the camera is inside of, or an empty text. The driver's view sits in
// the cabin by design, so there the car's own body does not count.
std::string Trouble(const engine::Transform& camera, const engine::Transform& car, bool driverView) {
    const Vec3 at = camera.position();
    // This has to come first: comparisons with NaN are false, so a broken position would pass both
    // the height check and the box tests below.
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) return "not a position";
    if (at.y < 0.3f) return "below or at the ground";
    for (const engine::BoxCollider* box : engine::FindObjectsOfType<engine::BoxCollider>()) {
        // Triggers and disabled boxes stop nothing, so a camera may pass through them.
        if (box->isTrigger || !box->enabled()) continue;
        if (driverView && box->transform().IsChildOf(car)) continue;
        if (Inside(*box, at)) return "inside " + box->gameObject().name;
    }
    return "";
}

// Throws because a gtest ASSERT cannot be used in a function that returns a value; the exception
// fails the calling test. The rig belongs to the loaded scene, so the fixture must exist before
// this is called.
CameraFollow& Rig() {
    CameraFollow* rig = engine::FindObjectOfType<CameraFollow>();
    if (!rig) throw std::runtime_error("the event has no camera rig");
    return *rig;
}

TEST(EventCamera, TheSetUpHandsTheCarToTheRigAndTheStartSwitchesOnce) {
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    CameraFollow& rig = Rig();
    EXPECT_EQ(rig.cameraTarget.Get(), f.car()->CameraTarget.Get());
    const DriverCamera* marker = f.car()->GetComponentInChildren<DriverCamera>(true);
    ASSERT_NE(marker, nullptr);
    // The rig must hold the marker found on this very car, since the driver's view is placed from
    // that transform.
    EXPECT_EQ(rig.cameraDriver.Get(), &marker->transform());
    EXPECT_EQ(rig.currentCamera, 1) << "entry 0 is the opening view; the event runs from entry 1";
    EXPECT_EQ(rig.cameraType, CameraTypes::follow);
}

TEST(EventCamera, EveryModeKeepsTheCameraOutOfTheCarAndTheScenery) {
    for (const float fps : {60.0f, 30.0f}) {
        EventFixture f;
        ASSERT_NE(f.car(), nullptr);
        CameraFollow& rig = Rig();
        engine::Transform& camera = *rig.cameraTrans;
        engine::Transform& car = f.car()->transform();
        // The frame limit keeps a stuck countdown from hanging the run; the assertion after it
        // tells a timeout from a start.
        for (int i = 0; i < 3000 && f.status->phase() < GameStatus::kGo; ++i) f.Frames(1);
        ASSERT_GE(f.status->phase(), GameStatus::kGo);
        f.input.Hold(engine::Key::W);
        f.input.Hold(engine::Key::D);
        std::set<CameraTypes> seen;
        const int framesPerMode = static_cast<int>(fps * 1.5f);
        // One pass more than there are entries: starting from entry 1, the cycle wraps through
        // entry 0 and comes back to where it began.
        for (std::size_t view = 0; view < rig.cameraPositions.size() + 1; ++view) {
            for (int i = 0; i < framesPerMode; ++i) {
                f.engine().RunFrame(1 / fps);
                // Checked after each frame and not only once a view has settled, so a bad position
                // during a blend or a turn is caught too. The driver exception is read from the
                // mode of that same frame.
                const std::string trouble = Trouble(camera, car, rig.cameraType == CameraTypes::driver);
                ASSERT_EQ(trouble, "") << fps << " fps, entry " << rig.currentCamera << " frame " << i
                                       << " at " << camera.position().x << ", " << camera.position().y << ", "
                                       << camera.position().z << "; car at " << car.position().x << ", "
                                       << car.position().z;
            }
            seen.insert(rig.cameraType);
            // The key is down for a single frame and up for the next pass, so each pass makes one
            // new press and moves on by one view.
            f.input.Hold(engine::Key::C);
            f.engine().RunFrame(1 / fps);
            f.input.Release(engine::Key::C);
        }
        for (CameraTypes mode : {CameraTypes::follow, CameraTypes::positioned, CameraTypes::look, CameraTypes::locked,
                                 CameraTypes::rail, CameraTypes::carspecific, CameraTypes::driver,
                                 CameraTypes::drone2})
            EXPECT_TRUE(seen.count(mode)) << fps << " fps: mode " << static_cast<int>(mode) << " was never shown";
        EXPECT_FALSE(seen.count(CameraTypes::photomode)) << "cycling passes the photo orbit by outside photo mode";
        EXPECT_GT(car.position().magnitude() + f.car()->carRigidbody->velocity().magnitude(), 1) << "the car drove";
    }
}

// Physics steps 50 times a second; frames come at 60 or 30. The chase camera
// (and the car it is glued to) must still move every frame at an even pace:
// its speed from one frame to the next changes only as much as the car's.
TEST(EventCamera, TheChaseCameraMovesEvenlyAt60And30Fps) {
    for (const float fps : {60.0f, 30.0f}) {
        EventFixture f;
        CameraFollow& rig = Rig();
        for (int i = 0; i < 3000 && f.status->phase() < GameStatus::kGo; ++i) f.Frames(1);
        ASSERT_EQ(rig.cameraType, CameraTypes::follow);
        f.input.Hold(engine::Key::W);
        // The car has to be rolling before anything is measured, or the standing start would count
        // as a frame that stands still.
        f.engine().RunFrames(120);
        Vec3 last = rig.cameraTrans->position();
        float lastSpeed = -1, worst = 0, slowest = 1e9f;
        for (int i = 0; i < static_cast<int>(fps); ++i) {
            f.engine().RunFrame(1 / fps);
            const Vec3 at = rig.cameraTrans->position();
            // Metres per frame times frames per second gives m/s. Something moved only by the 50
            // Hz physics would show up here: at 6 m/s a step covers 0.12 m, so at 30 fps frames
            // with one or two steps read 3.6 and 7.2 m/s, and at 60 fps some frames read 0.
            const float speed = (at - last).magnitude() * fps;
            // A negative last speed means there is none yet, so the first frame is not taken for a
            // jump.
            if (lastSpeed >= 0) worst = std::max(worst, std::fabs(speed - lastSpeed));
            slowest = std::min(slowest, speed);
            lastSpeed = speed;
            last = at;
        }
        EXPECT_GT(slowest, 3) << fps << " fps: no frame stands still";
        EXPECT_LT(worst, 1.5f) << fps << " fps: largest change of speed between frames, m/s";
    }
}

TEST(EventCamera, PhotoModeOrbitsTheCarAndGoesBackToTheViewItCameFrom) {
    EventFixture f;
    CameraFollow& rig = Rig();
    f.RunUntilTimer(f.status->TimerStart - 8);
    f.status->Pause();
    // Read before photo mode opens, because closing it must lead back to this entry.
    const int before = rig.currentCamera;
    f.status->ShowPhotoMode();
    EXPECT_EQ(rig.cameraType, CameraTypes::photomode);
    f.Frames(2);
    ASSERT_TRUE(rig.PMCam);
    EXPECT_EQ(rig.PMCam->target.Get(), rig.cameraTarget.Get());
    const Vec3 at = rig.cameraTrans->position();
    // The orbit keeps its distance from the camera target, not from the car's origin; the
    // centimetre on either side allows for rounding.
    const float toCar = (at - rig.cameraTarget->position()).magnitude();
    EXPECT_GE(toCar, rig.PMCam->minDistance - 0.01f);
    EXPECT_LE(toCar, rig.PMCam->maxDistance + 0.01f);
    EXPECT_EQ(Trouble(*rig.cameraTrans, f.car()->transform(), false), "");
    // Leaves the starting move mode, so that finding "Rotate" after the close proves a reset.
    f.status->SetPhotoMode("Pan");
    EXPECT_EQ(rig.PMCam->MoveMode, "Pan");
    f.status->HidePhotoMode();
    EXPECT_EQ(rig.currentCamera, before);
    EXPECT_FALSE(rig.PhotoModeFlag);
    EXPECT_EQ(rig.PMCam->MoveMode, "Rotate");
    f.status->HidePhotoMode();  // a second close changes nothing
    EXPECT_EQ(rig.currentCamera, before);
}

TEST(EventCamera, AHardContactShakesTheRailCameraThatIsShowing) {
    EventFixture f;
    CameraFollow& rig = Rig();
    f.RunUntilTimer(f.status->TimerStart - 8);
    while (rig.cameraType != CameraTypes::rail) rig.SwitchCamera();
    f.Frames(2);
    auto* view = rig.cameraTrans->GetComponent<engine::Camera>();
    // The shake is read from this camera's field of view, which proves nothing unless it is the
    // one that renders.
    ASSERT_EQ(engine::Camera::current(), view);
    const float start = rig.railObject->startfov;
    // The barrier stands 4 m ahead and is turned with the car, so its 10 m width lies across the
    // path. At a height of 2 centred on y = 1 it reaches from the ground up, and its near face is
    // 3.5 m from the car's position.
    const Vec3 ahead = f.car()->transform().position() + f.car()->transform().forward() * 4.0f;
    engine::GameObject* wall = engine::GameObject::Create("Barrier");
    wall->transform().SetPosition({ahead.x, 1, ahead.z});
    wall->transform().SetRotation(f.car()->transform().rotation());
    wall->AddComponent<engine::BoxCollider>()->size = {10, 2, 1};
    f.input.Hold(engine::Key::W);
    // Hits are compared with the count so far, so an earlier contact is not mistaken for the
    // barrier.
    const int hits = f.car()->HitCount;
    for (int i = 0; i < 600 && f.car()->HitCount == hits; ++i) f.Frames(1);
    ASSERT_GT(f.car()->HitCount, hits) << "the car reached the barrier";
    // One more frame lets the rig react to the contact; the field of view must then be 1 to 5
    // degrees below its start value.
    f.Frames(1);
    EXPECT_LE(view->fieldOfView, start - 1) << "the rendering camera shakes";
    EXPECT_GE(view->fieldOfView, start - 5);
    // 40 frames are two thirds of a second, past the end of the shake. The comparison that follows
    // is exact, so the start value has to be put back and not just approached.
    f.Frames(40);
    EXPECT_EQ(view->fieldOfView, start) << "and settles after half a second";
}

}  // namespace
