// The event display fits every screen shape: each of its main elements lies inside
// the screen at common sizes, from 4:3 to 21:9, in both event scenes.

#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/game/events/event_fixture.h"

namespace {

// Switched on together before anything is measured, although the event does not show them all at
// the same time. The start text is listed here as well as below because it is hidden by itself,
// not through a parent panel.
const char* const kPanels[] = {"CarUI/RaceUI", "CarUI/TrackIntroPanel", "CarUI/FinishPanel", "CarUI/PausePanel",
                               "CarUI/SettingsPanel", "CarUI/PhotoModePanel", "CarUI/txtRaceStartGo"};

// A path that no longer resolves fails the test, so a renamed element has to be renamed here too.
const char* const kElements[] = {
    "CarUI/RaceUI/ScoreText", "CarUI/RaceUI/TimerText", "CarUI/RaceUI/Tachometer", "CarUI/RaceUI/TempGauge",
    "CarUI/RaceUI/btnPause", "CarUI/RaceUI/CarStatus", "CarUI/RaceUI/imgScoreTicker",
    "CarUI/RaceUI/Control/Accel", "CarUI/RaceUI/Control/Brake", "CarUI/RaceUI/Control/Handbrake",
    "CarUI/RaceUI/Control/SteerLeft", "CarUI/RaceUI/Control/SteerRight", "CarUI/RaceUI/Control/ShiftUp",
    "CarUI/RaceUI/Control/ShiftDown", "CarUI/RaceUI/Control/AccelSlider", "CarUI/RaceUI/Control/SteerSlider",
    "CarUI/TrackIntroPanel/txtTrackName", "CarUI/TrackIntroPanel/txtMusicName", "CarUI/txtRaceStartGo",
    "CarUI/FinishPanel/txtTotalPoints", "CarUI/FinishPanel/txtPosition", "CarUI/FinishPanel/btnRestart",
    "CarUI/FinishPanel/btnFinish", "CarUI/FinishPanel/btnShowAd", "CarUI/FinishPanel/btnShare",
    "CarUI/FinishPanel/imgDriverBonus", "CarUI/PausePanel/btnResume", "CarUI/PausePanel/btnQuit",
    "CarUI/SettingsPanel/btnBack", "CarUI/SettingsPanel/BtnQualityHigh", "CarUI/PhotoModePanel/btnClose",
    "CarUI/PhotoModePanel/btnRotate",
};

TEST(EventHudLayout, EveryMainElementIsOnScreenAtEverySize) {
    struct Size {
        float w, h;
    } sizes[] = {{1280, 720}, {1920, 1080}, {1024, 768}, {2560, 1080}, {800, 600}};
    for (const char* scene : {kPadScene, kTestLevelScene}) {
        // One event serves all the sizes of a scene, so from the second size on the layout is also
        // tested as a change from another shape.
        EventFixture event({.scene = scene});
        for (const char* panel : kPanels) {
            engine::GameObject* go = event.FindAny(panel);
            ASSERT_TRUE(go) << panel;
            go->SetActive(true);
        }
        for (Size s : sizes) {
            // Corners are compared with this size in pixels, so it has to be set before the layout
            // is refreshed.
            engine::UiSystem::Get().SetScreenSize({s.w, s.h});
            event.Frames(1);
            engine::UiSystem::Get().Refresh();  // the layout is brought up to date when something reads it
            for (const char* path : kElements) {
                engine::GameObject* go = event.FindAny(path);
                ASSERT_TRUE(go) << path;
                const engine::RectTransform* rt = engine::RectTransform::Of(&go->transform());
                ASSERT_TRUE(rt) << path;
                // The screen is a rectangle, so four corners inside it mean that the whole element
                // is inside.
                for (engine::Vec3 c : rt->GetWorldCorners()) {
                    // Half a pixel is allowed for rounding: at 800 wide a corner at 800.4 passes
                    // and one at 801 fails.
                    const bool inside = c.x >= -0.5f && c.y >= -0.5f && c.x <= s.w + 0.5f && c.y <= s.h + 0.5f;
                    // An expectation and not an assertion, so one run lists every corner that
                    // sticks out, at every size.
                    EXPECT_TRUE(inside) << scene << " at " << s.w << "x" << s.h << ": " << path << " has a corner at ("
                                        << c.x << ", " << c.y << ")";
                }
            }
        }
    }
}

}  // namespace
