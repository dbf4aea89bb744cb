/*
 * Drives a loaded menu scene by object path, the way a script would, and checks that each action
 * has the effect a real touch would have or is refused with a reason. An action goes from the path
 * to the widget and on to its handlers, which leave their calls in a shared list that the tests
 * compare in order. Reads return the state shown by a widget and work on hidden objects too. A
 * held pointer is kept by the UI system between calls, so a hold stays in force until it is
 * released or another hold replaces it.
 */
#include "engine/ui/ui_driver.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

using Lines = std::vector<std::string>;

struct MenuFixture : UiFixture {
    MenuFixture() { SceneManager::LoadScene("Menu"); }
    // Returns the shared list itself, not a copy, so a test can clear it between two steps.
    static Lines& calls() { return HandlerProbe::calls(); }
};

// A refused press must leave the call list empty and say which condition failed; for an object
// inside a hidden parent the error names the parent, not the object asked for.
TEST(UiDriverPress, ActsExactlyWhenATouchWould) {
    struct Case {
        const char* path;
        bool ok;
        const char* errorPart;  // a fragment of the error when refused
        Lines calls;
    } cases[] = {
        {"Canvas/Play", true, "", {"Click", "Say:08 - Customisation||None"}},
        {"Canvas/Play/Label", true, "", {"Click", "Say:08 - Customisation||None"}},  // reaches the button above
        {"Canvas/Locked", false, "not interactable", {}},
        {"Canvas/Off", false, "disabled", {}},
        {"Canvas/Hidden/Inner", false, "'Canvas/Hidden' is switched off", {}},
        {"Canvas/Nowhere", false, "has no child 'Nowhere'", {}},
        {"Elsewhere/Play", false, "no root object named 'Elsewhere'", {}},
        {"Canvas/Score", false, "no Button", {}},
        {"Canvas/Volume", false, "not a Button", {}},
    };
    for (const auto& c : cases) {
        MenuFixture f;
        const UiResult r = UiDriver::Press(c.path);
        EXPECT_EQ(r.ok, c.ok) << c.path << ": " << r.error;
        // An empty fragment is found in any string, so this line asks nothing of the rows that
        // succeed.
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.path << ": " << r.error;
        EXPECT_EQ(f.calls(), c.calls) << c.path;
    }
}

// The button itself is still enabled and interactable; turning off its canvas is enough for the
// press to be refused.
TEST(UiDriverPress, NoEnabledCanvasMeansNoTouch) {
    MenuFixture f;
    GameObject::Find("Canvas")->GetComponent<Canvas>()->SetEnabled(false);
    const UiResult r = UiDriver::Press("Canvas/Play");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("Canvas"), std::string::npos) << r.error;
    EXPECT_TRUE(f.calls().empty());
}

// Handlers that came with the scene and listeners added in code are kept apart: the added one runs
// last, and RemoveAllListeners takes away that one alone.
TEST(UiDriverPress, RuntimeListenersRunAfterContentHandlersAndRemoveAllKeepsContent) {
    MenuFixture f;
    auto* button = GameObject::Find("Canvas/Play")->GetComponent<Button>();
    button->onClick.AddListener([] { HandlerProbe::calls().push_back("listener"); });
    ASSERT_TRUE(UiDriver::Press("Canvas/Play"));
    EXPECT_EQ(f.calls(), (Lines{"Click", "Say:08 - Customisation||None", "listener"}));
    button->onClick.RemoveAllListeners();
    // The list keeps growing across presses, so it is emptied before the second one is checked.
    f.calls().clear();
    ASSERT_TRUE(UiDriver::Press("Canvas/Play"));
    EXPECT_EQ(f.calls(), (Lines{"Click", "Say:08 - Customisation||None"}));
}

TEST(UiDriverPress, AThrowingHandlerBecomesTheError) {
    MenuFixture f;
    // The exception must not leave Press. It is caught there, and its message becomes part of the
    // returned error.
    GameObject::Find("Canvas/Play")->GetComponent<Button>()->onClick.AddListener(
        [] { throw std::runtime_error("no such car"); });
    const UiResult r = UiDriver::Press("Canvas/Play");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no such car"), std::string::npos) << r.error;
}

TEST(UiDriverTap, GoesThroughTheRayCast) {
    MenuFixture f;
    const UiResult tapped = UiDriver::Tap("Canvas/Play");
    ASSERT_TRUE(tapped) << tapped.error;
    EXPECT_EQ(f.calls(), (Lines{"Click", "Say:08 - Customisation||None"}));

    // A panel laid over the button takes the touch.
    f.calls().clear();
    // Added last under the canvas and as large as the 800 × 600 screen, so it lies above the
    // button at every point. The image is what makes it catch the touch.
    GameObject* cover = UiFixture::MakeBox("Cover", GameObject::Find("Canvas")->transform(), 0, 0, 800, 600);
    cover->AddComponent<Image>();
    const UiResult r = UiDriver::Tap("Canvas/Play");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("covered by 'Canvas/Cover'"), std::string::npos) << r.error;
    EXPECT_TRUE(f.calls().empty());
}

// Pressing down runs the down handler once, and the frames that follow add nothing. The release
// runs the up handler first and the click after it.
TEST(UiDriverHold, AHeldControlActsUntilReleased) {
    MenuFixture f;
    ASSERT_TRUE(UiDriver::Hold("Canvas/Accel"));
    EXPECT_TRUE(UiSystem::Get().pointerHeld());
    EXPECT_EQ(f.calls(), (Lines{"Say:down"}));
    f.engine.RunFrames(3);
    EXPECT_EQ(f.calls(), (Lines{"Say:down"}));
    ASSERT_TRUE(UiDriver::Release("Canvas/Accel"));
    EXPECT_EQ(f.calls(), (Lines{"Say:down", "Say:up", "Click"}));
    EXPECT_FALSE(UiSystem::Get().pointerHeld());

    // The first release let go of the pointer, so a second one has nothing to act on and fails.
    const UiResult again = UiDriver::Release("Canvas/Accel");
    EXPECT_FALSE(again.ok);
    EXPECT_NE(again.error.find("nothing is held"), std::string::npos) << again.error;
}

TEST(UiDriverHold, AControlHiddenWhileHeldRunsNoMoreHandlers) {
    MenuFixture f;
    ASSERT_TRUE(UiDriver::Hold("Canvas/Accel"));
    GameObject::Find("Canvas/Accel")->SetActive(false);
    // As on the platform, an inactive object is sent nothing, not even the up:
    // whoever hides a held control stops what it started.
    ASSERT_TRUE(UiDriver::Release("Canvas/Accel"));
    EXPECT_EQ(f.calls(), (Lines{"Say:down"}));
    // The pointer is let go even though no handler ran, so the next hold starts clean.
    EXPECT_FALSE(UiSystem::Get().pointerHeld());
}

// A button runs no handler on the way down; it only shows as pressed until the finger lifts.
TEST(UiDriverHold, HoldingAButtonPressesItOnlyOnRelease) {
    MenuFixture f;
    ASSERT_TRUE(UiDriver::Hold("Canvas/Play"));
    EXPECT_TRUE(f.calls().empty());
    EXPECT_TRUE(GameObject::Find("Canvas/Play")->GetComponent<Button>()->isPressed());
    // A second hold elsewhere lifts the first finger without a click.
    ASSERT_TRUE(UiDriver::Hold("Canvas/Accel"));
    // Moving the hold to another control drops the pressed state without a click, so the list
    // holds just the new control's down call.
    EXPECT_FALSE(GameObject::Find("Canvas/Play")->GetComponent<Button>()->isPressed());
    EXPECT_EQ(f.calls(), (Lines{"Say:down"}));
    // The path leads to no object, so the hold is refused.
    EXPECT_FALSE(UiDriver::Hold("Canvas/Locked/Nothing"));
}

// The rows run in order on one scene, and each starts from the value the row before left behind:
// 7.2 is silent only because 7.4 has already set 7. The whole range is 0 to 10, so 42 ends at 10
// and -3 at 0.
TEST(UiDriverSlider, MovesToTheValueAndNotifiesOnlyOnChange) {
    MenuFixture f;
    struct Case { float to; float shown; Lines calls; } cases[] = {
        {5, 5, {}},                 // its value already
        {7.4f, 7, {"Amount:7"}},    // whole numbers
        {7.2f, 7, {}},              // rounds to the same value
        {42, 10, {"Amount:10"}},    // clamped
        {-3, 0, {"Amount:0"}},
    };
    for (const auto& c : cases) {
        f.calls().clear();
        ASSERT_TRUE(UiDriver::SetSlider("Canvas/Volume", c.to)) << c.to;
        EXPECT_EQ(UiDriver::ReadSlider("Canvas/Volume"), c.shown) << c.to;
        EXPECT_EQ(f.calls(), c.calls) << c.to;
    }
    GameObject::Find("Canvas/Volume")->GetComponent<Slider>()->interactable = false;
    EXPECT_FALSE(UiDriver::SetSlider("Canvas/Volume", 3));
    // Still 0 from the last row: a slider that is not interactable refuses the new value but can
    // be read.
    EXPECT_EQ(UiDriver::ReadSlider("Canvas/Volume"), 0.0f);
}

// SetToggle names the wanted state and does nothing when it already holds, as with the first call
// here. Press flips the state whatever it is, so it turns the toggle back on.
TEST(UiDriverToggle, SwitchesOnlyWhenItDiffers) {
    MenuFixture f;
    ASSERT_TRUE(UiDriver::SetToggle("Canvas/Effects", true));
    EXPECT_TRUE(f.calls().empty());
    ASSERT_TRUE(UiDriver::SetToggle("Canvas/Effects", false));
    EXPECT_EQ(f.calls(), (Lines{"Flag:false"}));
    EXPECT_EQ(UiDriver::ReadToggle("Canvas/Effects"), false);
    ASSERT_TRUE(UiDriver::Press("Canvas/Effects"));
    EXPECT_EQ(f.calls(), (Lines{"Flag:false", "Flag:true"}));
}

// The options are Low, Medium and High at 0, 1 and 2. Picking by text or by index leads to the
// same handler, which gets the index, and the caption follows the choice.
TEST(UiDriverDropdown, PicksByIndexOrText) {
    MenuFixture f;
    f.engine.RunFrame();  // Start shows the caption
    EXPECT_EQ(UiDriver::ReadText("Canvas/Quality/Label")->text, "High");
    ASSERT_TRUE(UiDriver::PickOption("Canvas/Quality", "Low"));
    EXPECT_EQ(UiDriver::ReadDropdown("Canvas/Quality"), 0);
    EXPECT_EQ(UiDriver::ReadText("Canvas/Quality/Label")->text, "Low");
    ASSERT_TRUE(UiDriver::PickOption("Canvas/Quality", 0));  // the same option: no change
    ASSERT_TRUE(UiDriver::PickOption("Canvas/Quality", 1));
    EXPECT_EQ(f.calls(), (Lines{"Pick:0", "Pick:1"}));
    // The list does not stay open after a pick.
    EXPECT_FALSE(GameObject::Find("Canvas/Quality")->GetComponent<Dropdown>()->isExpanded());

    const UiResult missing = UiDriver::PickOption("Canvas/Quality", "Ultra");
    EXPECT_FALSE(missing.ok);
    // An unknown text is answered with the options there are, so the caller can see what to ask
    // for.
    EXPECT_NE(missing.error.find("'Low', 'Medium', 'High'"), std::string::npos) << missing.error;
    // One past the last index, 2; neither this nor a negative index may reach the handler, so the
    // count stays at 2.
    EXPECT_FALSE(UiDriver::PickOption("Canvas/Quality", 3));
    EXPECT_FALSE(UiDriver::PickOption("Canvas/Quality", -1));
    EXPECT_EQ(f.calls().size(), 2u);
}

// The field takes 6 characters, so the last two of the eight are dropped. The handler runs once
// with the finished text, not once per character.
TEST(UiDriverType, TypesUpToTheLimitAndEndsTheEdit) {
    MenuFixture f;
    ASSERT_TRUE(UiDriver::Type("Canvas/Plate", "BRNOUT77"));
    EXPECT_EQ(UiDriver::ReadInput("Canvas/Plate"), "BRNOUT");
    EXPECT_EQ(UiDriver::ReadText("Canvas/Plate/Text")->text, "BRNOUT");
    EXPECT_EQ(f.calls(), (Lines{"Say:BRNOUT"}));
    // A second edit replaces the old text instead of adding to it.
    ASSERT_TRUE(UiDriver::Type("Canvas/Plate", "KR 55"));
    EXPECT_EQ(UiDriver::ReadInput("Canvas/Plate"), "KR 55");
    // Typing gives up the focus when it ends, so no field is left waiting for input.
    EXPECT_FALSE(UiSystem::Get().focusedInput());
}

TEST(UiDriverRead, TextAndImageState) {
    MenuFixture f;
    const auto score = UiDriver::ReadText("Canvas/Score");
    ASSERT_TRUE(score);
    // Both forms are returned: the text as set with its tags, and the plain text as a player reads
    // it.
    EXPECT_EQ(score->text, "<b>Score</b> <color=#FF0000>10</color>");
    EXPECT_EQ(score->plainText, "Score 10");
    EXPECT_EQ(score->fontSize, 30);
    EXPECT_EQ(score->color, Color(1, 1, 0, 1));
    EXPECT_TRUE(score->visible);

    const auto fill = UiDriver::ReadImage("Canvas/Fill");
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->sprite, "Bars/HeatRed");
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.25f);
    EXPECT_FLOAT_EQ(fill->color.a, 0.5f);
    EXPECT_TRUE(fill->enabled);

    GameObject::Find("Canvas/Score")->SetActive(false);
    EXPECT_FALSE(UiDriver::ReadText("Canvas/Score")->visible);  // still found, shown as hidden

    std::string error;
    // The object exists but carries a text and no image, which gives a different error from a path
    // that leads nowhere.
    EXPECT_FALSE(UiDriver::ReadImage("Canvas/Score", &error));
    EXPECT_NE(error.find("no Image"), std::string::npos) << error;
    EXPECT_FALSE(UiDriver::ReadText("Canvas/None", &error));
    EXPECT_NE(error.find("has no child 'None'"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine::test
