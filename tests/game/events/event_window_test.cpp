// The event in a real window at 1280 x 720 (Xvfb, Mesa's software OpenGL): at the
// burnout and at the results, each main element of the display lies inside the
// frame and is drawn there: its pixels vary (text, a dial, a button face), and
// none of it is the placeholder of a missing image.

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/window/game_window.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Region {
    int x0, y0, x1, y1;   // pixels from the bottom left, x1 and y1 excluded
};

struct EventWindow : ::testing::Test {
    testing_support::TempFolder folder;
    engine::ScriptedInput input;
    std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
    engine::window::GameWindow* window = nullptr;

    void SetUp() override {
        engine->AddSubsystem<engine::Input>(engine::Input::kSubsystemOrder).SetSource(&input);
        // The event plays without drawing up to the moment looked at (software drawing of
        // every frame would take minutes); the window opens then, on the same screen size.
        engine::UiSystem::Get().SetScreenSize({kWidth, kHeight});
        engine::PlatformDef def;
        def.dataFolder = folder.path();
        def.headless = false;
        engine->AddSubsystem<engine::Platform>(0, def);
        engine->AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, folder.path());
        engine::Random::Current().InitState(1);
        auto* profile = engine::GameObject::Create("GameData")->AddComponent<MyGameData>();
        OwnedCar car;
        car.CarName = "Brawler";
        car.CarID = "window";
        profile->OwnedCars = {car};
        profile->SelectedCarID = "window";
        engine::SceneManager::LoadScene("21 Event - Burnout Pad");
    }
    void TearDown() override { engine.reset(); }

    // Opens the window and draws a few frames of the event as it stands.
    bool Look() {
        window = &engine->AddSubsystem<engine::window::GameWindow>(
            engine::window::GameWindow::kSubsystemOrder,
            engine::window::WindowDef{.width = kWidth, .height = kHeight, .vsync = false});
        if (!window->ok()) return false;
        engine->RunFrames(3);
        return true;
    }

    static Region RegionOf(const std::string& path) {
        engine::GameObject* go = nullptr;
        for (engine::GameObject* root : engine::GameObject::AllObjects(true))
            if (!root->transform().parent() && root->name == "CarUI")
                if (engine::Transform* t = root->transform().Find(path)) go = &t->gameObject();
        if (!go) return {0, 0, 0, 0};
        const engine::RectTransform* rt = engine::RectTransform::Of(&go->transform());
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (engine::Vec3 c : rt->GetWorldCorners()) {
            x0 = std::min(x0, c.x), y0 = std::min(y0, c.y), x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
        }
        return {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), static_cast<int>(std::ceil(x1)),
                static_cast<int>(std::ceil(y1))};
    }

    // Every element inside the frame, with varied pixels and no placeholder in it.
    void CheckDrawn(const char* moment, std::initializer_list<const char*> paths) {
        const engine::window::CapturedImage shot = window->Capture();
        ASSERT_EQ(shot.width, kWidth);
        ASSERT_EQ(shot.height, kHeight);
        for (const char* path : paths) {
            const Region r = RegionOf(path);
            ASSERT_LT(r.x0, r.x1) << moment << ": no element " << path;
            EXPECT_TRUE(r.x0 >= -1 && r.y0 >= -1 && r.x1 <= kWidth + 1 && r.y1 <= kHeight + 1)
                << moment << ": " << path << " reaches outside the frame: " << r.x0 << "," << r.y0 << " to " << r.x1
                << "," << r.y1;
            double sum = 0, sumSq = 0;
            int n = 0, placeholder = 0;
            for (int y = std::max(r.y0, 0); y < std::min(r.y1, kHeight); ++y)
                for (int x = std::max(r.x0, 0); x < std::min(r.x1, kWidth); ++x) {
                    const engine::Color32 p = shot.pixels[static_cast<std::size_t>(y * kWidth + x)];
                    const double lum = 0.3 * p.r + 0.59 * p.g + 0.11 * p.b;
                    sum += lum, sumSq += lum * lum, ++n;
                    if (p.r > 100 && p.g < 70 && p.b > 80 && p.r - p.g > 90) ++placeholder;
                }
            ASSERT_GT(n, 0) << moment << ": " << path << " has no pixels on screen";
            const double mean = sum / n, spread = std::sqrt(std::max(0.0, sumSq / n - mean * mean));
            EXPECT_GT(spread, 12) << moment << ": " << path << " looks blank (luminance spread " << spread << ")";
            EXPECT_LT(placeholder, n / 20) << moment << ": " << path << " shows a missing-image placeholder";
        }
    }
};

TEST_F(EventWindow, TheDisplayIsInsideTheFrameAndDrawnAtTheBurnout) {
    input.Hold(engine::Key::S);
    engine->RunFrames(9 * 60);
    input.Hold(engine::Key::W);
    engine->RunFrames(21 * 60);
    if (!Look()) GTEST_SKIP() << "no X server to open a window on (" << window->error() << ")";
    CheckDrawn("burnout", {"RaceUI/ScoreText", "RaceUI/TimerText", "RaceUI/Tachometer", "RaceUI/TempGauge",
                           "RaceUI/btnPause", "RaceUI/Control/Accel", "RaceUI/Control/Brake",
                           "RaceUI/Control/Handbrake", "RaceUI/Control/ShiftUp", "RaceUI/CarStatus/FrontLeftTyre"});
}

TEST_F(EventWindow, TheResultsAreInsideTheFrameAndDrawn) {
    input.Hold(engine::Key::S);
    engine->RunFrames(9 * 60);
    input.Hold(engine::Key::W);
    engine->RunFrames(66 * 60);
    input.Release(engine::Key::W);
    input.Release(engine::Key::S);
    engine->RunFrames(7 * 60);
    if (!Look()) GTEST_SKIP() << "no X server to open a window on (" << window->error() << ")";
    CheckDrawn("results", {"FinishPanel/btnRestart", "FinishPanel/btnFinish", "FinishPanel/btnShare",
                           "FinishPanel/txtTotalPoints", "FinishPanel/lblTotal"});
}

}  // namespace
