// The challenge in a real window at 1280 x 720 (Xvfb, Mesa's software OpenGL):
// the results lie inside the frame and are drawn; a kept run's ghost drives in
// view on the next run. With
// CHALLENGE_CAPTURE_DIR set, the frames looked at are also saved there as PNGs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/window/game_window.h"
#include "engine/window/screen_capture.h"
#include "game/events/challenge_ghost.h"
#include "game/events/challenge_manager.h"
#include "game/events/challenge_status.h"
#include "game/events/checkpoint.h"
#include "game/events/scene_controller_challenge.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

namespace {

// These tests play a challenge without drawing and open a real window for the moment worth looking
// at. The fixture builds the engine with scripted input, a temporary data folder and a one-car
// profile, then loads the challenge scene directly. A test runs frames up to its moment, calls
// Look to open the window, and then examines a captured picture. Look has to succeed before
// anything is captured, and where no window can be opened the test is skipped at that point.
constexpr int kWidth = 1280, kHeight = 720;

// The folder and the input are declared before the engine, so they outlive it: members are
// destroyed in reverse order.
struct ChallengeWindow : ::testing::Test {
    testing_support::TempFolder folder;
    engine::ScriptedInput input;
    // The member shares its name with the namespace, which is allowed: a name in front of :: is
    // looked up among namespaces and types, so engine::Engine still finds the namespace.
    std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
    // Null until Look adds the window. The engine owns it, so it must not be used after TearDown.
    engine::window::GameWindow* window = nullptr;

    // The profile and the preferences have to be filled in before LoadScene, because the scene
    // reads the car and the course from them.
    void SetUp() override {
        engine->AddSubsystem<engine::Input>(engine::Input::kSubsystemOrder).SetSource(&input);
        // The UI is laid out for the window's size from the start, though the window itself opens
        // much later.
        engine::UiSystem::Get().SetScreenSize({kWidth, kHeight});
        engine::PlatformDef def;
        def.dataFolder = folder.path();
        def.headless = false;
        engine->AddSubsystem<engine::Platform>(0, def);
        engine->AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, folder.path());
        // A fixed seed makes the random choices the same on each run.
        engine::Random::Current().InitState(1);
        auto* profile = engine::GameObject::Create("GameData")->AddComponent<MyGameData>();
        OwnedCar car;
        car.CarName = "Brawler";
        car.CarID = "window";
        profile->OwnedCars = {car};
        profile->SelectedCarID = "window";
        // These three values take the place of the menu's choice, as no menu is visited here.
        engine::Prefs::Current().SetInt("ChallengeID", 0);
        engine::Prefs::Current().SetString("ChallengeName", "Cone Slalom");
        engine::Prefs::Current().SetString("ChallengeDetails", "Weave through the gates down the strip.");
        engine::SceneManager::LoadScene("10 Event - Challenge");
        // Two frames let the scene load and the car spawn; both tests expect the car straight
        // away.
        engine->RunFrames(2);
    }
    void TearDown() override { engine.reset(); }

    // Opens the window on the first call and reuses it later. On failure it returns false but
    // leaves the pointer set, so the caller can still read the error. On success three frames run,
    // giving the capture something drawn.
    bool Look() {
        if (!window)
            window = &engine->AddSubsystem<engine::window::GameWindow>(
                engine::window::GameWindow::kSubsystemOrder,
                engine::window::WindowDef{.width = kWidth, .height = kHeight, .vsync = false});
        if (!window->ok()) return false;
        engine->RunFrames(3);
        return true;
    }

    // Paths are relative to the root object CarUI, so they start with the panel's name. Objects of
    // that name that have a parent are passed over.
    static engine::GameObject* Find(const std::string& path) {
        for (engine::GameObject* root : engine::GameObject::AllObjects(true))
            if (!root->transform().parent() && root->name == "CarUI")
                if (engine::Transform* t = root->transform().Find(path)) return &t->gameObject();
        return nullptr;
    }

    // Takes one picture and checks each element twice: its box must lie inside the frame, and the
    // pixels in that box must vary enough for something to be drawn there. Look must have returned
    // true first.
    void CheckDrawn(const char* moment, std::initializer_list<const char*> paths) {
        const engine::window::CapturedImage shot = window->Capture();
        ASSERT_EQ(shot.width, kWidth);
        ASSERT_EQ(shot.height, kHeight);
        // Saved before the checks, so the picture is there to look at even when one of them fails.
        if (const char* dir = std::getenv("CHALLENGE_CAPTURE_DIR")) engine::window::SaveToGallery(shot, dir, moment);
        for (const char* path : paths) {
            engine::GameObject* go = Find(path);
            ASSERT_NE(go, nullptr) << moment << ": no element " << path;
            // The box starts inside out, so the first corner replaces all four limits.
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (engine::Vec3 c : engine::RectTransform::Of(&go->transform())->GetWorldCorners())
                x0 = std::min(x0, c.x), y0 = std::min(y0, c.y), x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
            // One unit of slack on each side allows for rounding at the frame's edge.
            EXPECT_TRUE(x0 >= -1 && y0 >= -1 && x1 <= kWidth + 1 && y1 <= kHeight + 1)
                << moment << ": " << path << " reaches outside the frame";
            double sum = 0, sumSq = 0;
            int n = 0;
            // Clamping to the frame keeps the pixel index below inside the image, even for an
            // element that has just failed the check above.
            for (int y = std::max(int(y0), 0); y < std::min(int(y1), kHeight); ++y)
                for (int x = std::max(int(x0), 0); x < std::min(int(x1), kWidth); ++x) {
                    const engine::Color32 p = shot.pixels[static_cast<std::size_t>(y * kWidth + x)];
                    const double lum = 0.3 * p.r + 0.59 * p.g + 0.11 * p.b;
                    sum += lum, sumSq += lum * lum, ++n;
                }
            // Stops before the division below when the box covers no pixels.
            ASSERT_GT(n, 0) << moment << ": " << path << " has no pixels on screen";
            // The spread is the standard deviation of brightness. A flat colour gives 0, while
            // half the pixels at 100 and half at 124 give a mean of 112 and a spread of 12, which
            // is just not enough. The max stops a tiny negative rounding error from turning the
            // root into NaN.
            const double mean = sum / n, spread = std::sqrt(std::max(0.0, sumSq / n - mean * mean));
            EXPECT_GT(spread, 12) << moment << ": " << path << " looks blank (luminance spread " << spread << ")";
        }
    }
};

// The run plays without drawing (software drawing of every frame would take
// minutes); the window opens on the results.
TEST_F(ChallengeWindow, TheResultsAreInsideTheFrameAndDrawn) {
    auto* status = engine::FindObjectOfType<ChallengeStatus>();
    auto* setUp = engine::FindObjectOfType<SceneControllerChallenge>();
    ASSERT_TRUE(status && setUp && setUp->spawnedCar());
    status->StartRace();
    // At 60 frames a second this is 26 s: 15 up to GO and about 11 of racing.
    engine->RunFrames(26 * 60);
    ChallengeManager* course = setUp->ChallengeArray[0].Get();
    engine::Collider* car = setUp->spawnedCar()->GetComponentInChildren<engine::Collider>(true);
    for (const auto& gate : course->Checkpoints) gate->GetComponent<Checkpoint>()->OnTriggerEnter(*car);
    // 330 frames, or 5.5 s, is past the five-second wait before the results show.
    engine->RunFrames(static_cast<int>(5.5f * 60));
    ASSERT_TRUE(status->resultsShown());
    // The skip comes after the checks on the run, so those still count on a machine without a
    // display.
    if (!Look()) GTEST_SKIP() << "no X server to open a window on (" << window->error() << ")";
    CheckDrawn("results", {"FinishPanel/txtPenalty", "FinishPanel/txtTotalPoints", "FinishPanel/txtPosition",
                           "FinishPanel/txtReward", "FinishPanel/btnFinish", "FinishPanel/btnRestart"});
}

// The first run drives up the strip and is kept; on the restart the ghost car
// drives it again ahead of the waiting player, see-through, in the camera's view.
TEST_F(ChallengeWindow, TheKeptRunsGhostDrivesInViewOnTheNextRun) {
    // The first round records a run and restarts. The second goes just past GO and leaves the
    // loop, with the ghost driving and the player idle.
    for (int run = 0; run < 2; ++run) {
        auto* status = engine::FindObjectOfType<ChallengeStatus>();
        auto* setUp = engine::FindObjectOfType<SceneControllerChallenge>();
        ASSERT_TRUE(status && setUp && setUp->spawnedCar());
        status->StartRace();
        // Ten frames past GO, so the race is running when the throttle goes down.
        engine->RunFrames(15 * 60 + 10);
        if (run == 1) break;
        input.Hold(engine::Key::W);
        engine->RunFrames(4 * 60);
        input.Release(engine::Key::W);
        ChallengeManager* course = setUp->ChallengeArray[0].Get();
        engine::Collider* car = setUp->spawnedCar()->GetComponentInChildren<engine::Collider>(true);
        // The drive may have taken gates already; those are inactive and are skipped.
        for (const auto& gate : course->Checkpoints)
            if (gate->gameObject().activeInHierarchy()) gate->GetComponent<Checkpoint>()->OnTriggerEnter(*car);
        engine->RunFrames(static_cast<int>(5.5f * 60));
        ASSERT_TRUE(status->resultsShown());
        ASSERT_TRUE(engine::FindObjectOfType<ChallengeGhost>()->saved());
        status->RestartFinishLevel();
        engine->RunFrames(2);
    }
    // Looked up after the loop because the restart replaced the keeper that recorded the first
    // run.
    auto* keeper = engine::FindObjectOfType<ChallengeGhost>();
    ASSERT_NE(keeper->ghostCar(), nullptr);
    // One and a half seconds of replay let the ghost pull away from the waiting player.
    engine->RunFrames(90);
    if (!Look()) GTEST_SKIP() << "no X server to open a window on (" << window->error() << ")";
    const engine::window::CapturedImage shot = window->Capture();
    if (const char* dir = std::getenv("CHALLENGE_CAPTURE_DIR")) engine::window::SaveToGallery(shot, dir, "ghost");
    const engine::Camera* camera = engine::FindObjectOfType<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    const engine::Vec3 at = camera->WorldToScreenPoint(keeper->ghostCar()->transform().position());
    // Depth is checked as well because a point behind the camera can still come out with x and y
    // inside the frame.
    EXPECT_GT(at.z, 0) << "the ghost is in front of the camera";
    EXPECT_TRUE(at.x > 0 && at.x < kWidth && at.y > 0 && at.y < kHeight) << "the ghost is in the frame";
}

}  // namespace
