// Touches and the mouse from the Input subsystem reach the widget under them.

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/button.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

// A scene with a button over x and y 0..100 and a slider over x 200..300, y 0..20, driven by
// scripted events that the interface handles when the engine runs a frame. The button's listener
// captures this, so the fixture has to stay where it was built.
struct PointerFixture : UiFixture {
    PointerFixture() {
        Input::Current().SetSource(&scripted);
        Canvas* canvas = MakeCanvas("Canvas");
        GameObject* go = MakeBox("Button", canvas->transform(), 0, 0, 100, 100);
        go->AddComponent<Image>();
        button = go->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        GameObject* track = MakeBox("Slider", canvas->transform(), 200, 0, 100, 20);
        track->AddComponent<Image>();
        slider = track->AddComponent<Slider>();
    }
    // The body runs before the members are destroyed, so Input lets go of the scripted source
    // while it still exists.
    ~PointerFixture() { Input::Current().SetSource(nullptr); }
    ScriptedInput scripted;
    Button* button = nullptr;
    Slider* slider = nullptr;
    int clicks = 0;
};

TEST(PointerInput, TouchesPressWhatIsUnderThem) {
    // The scripts are lambdas without captures, so they convert to plain function pointers and get
    // the fixture as an argument.
    struct Case {
        const char* label;
        void (*play)(PointerFixture&);
        int clicks;
    } cases[] = {
        {"tap over two frames", [](PointerFixture& f) {
             f.scripted.TouchDown(0, {50, 50});
             f.engine.RunFrame();
             f.scripted.TouchUp(0, {50, 50});
             f.engine.RunFrame();
         }, 1},
        {"tap within one frame", [](PointerFixture& f) {
             // Down and up both arrive before a frame runs, so looking at just the finger's final
             // state would miss the tap. The id of 3 shows that a first touch need not be number
             // 0.
             f.scripted.TouchDown(3, {50, 50});
             f.scripted.TouchUp(3, {50, 50});
             f.engine.RunFrame();
         }, 1},
        {"slid off before lifting", [](PointerFixture& f) {
             f.scripted.TouchDown(0, {50, 50});
             f.engine.RunFrame();
             // x = 150 lies between the button and the slider. A click needs the release to be
             // over the widget that was pressed.
             f.scripted.TouchMove(0, {150, 50});
             f.engine.RunFrame();
             f.scripted.TouchUp(0, {150, 50});
             f.engine.RunFrame();
         }, 0},
        {"a second finger is ignored", [](PointerFixture& f) {
             // The first finger lands on empty space and stays down. It still holds the role of
             // pointer, so the second one's tap on the button does nothing.
             f.scripted.TouchDown(0, {500, 500});
             f.engine.RunFrame();
             f.scripted.TouchDown(1, {50, 50});
             f.engine.RunFrame();
             f.scripted.TouchUp(1, {50, 50});
             f.engine.RunFrame();
         }, 0},
        {"mouse click", [](PointerFixture& f) {
             f.scripted.MoveMouse({20, 80});
             f.scripted.HoldMouse(0);
             f.engine.RunFrame();
             f.scripted.ReleaseMouse(0);
             f.engine.RunFrame();
         }, 1},
        {"a touch beside the button", [](PointerFixture& f) {
             f.scripted.TouchDown(0, {120, 50});
             f.scripted.TouchUp(0, {120, 50});
             f.engine.RunFrame();
         }, 0},
    };
    for (const auto& c : cases) {
        PointerFixture f;
        c.play(f);
        EXPECT_EQ(f.clicks, c.clicks) << c.label;
        // The scripts end with the pointer lifted, so a button still pressed here would be stuck.
        EXPECT_FALSE(f.button->isPressed()) << c.label;
    }
}

TEST(PointerInput, AModalLayerKeepsThePointerFromTheInterface) {
    struct Case {
        const char* label;
        void (*play)(PointerFixture&);
        int clicks;
    } cases[] = {
        {"a tap while blocked", [](PointerFixture& f) {
             UiSystem::Get().SetPointerBlocked(true);
             f.scripted.TouchDown(0, {50, 50});
             f.scripted.TouchUp(0, {50, 50});
             f.engine.RunFrame();
         }, 0},
        {"a press under the layer lifted after it went", [](PointerFixture& f) {
             UiSystem::Get().SetPointerBlocked(true);
             f.scripted.MoveMouse({50, 50});
             f.scripted.HoldMouse(0);
             f.scripted.TouchDown(0, {50, 50});
             f.engine.RunFrame();
             UiSystem::Get().SetPointerBlocked(false);
             // This frame sees the mouse and the finger still held with the block gone. They must
             // not count as fresh presses, or the releases below would click.
             f.engine.RunFrame();
             f.scripted.ReleaseMouse(0);
             f.scripted.TouchUp(0, {50, 50});
             f.engine.RunFrame();
         }, 0},
        {"a press held when the layer came up", [](PointerFixture& f) {
             f.scripted.TouchDown(0, {50, 50});
             f.engine.RunFrame();
             UiSystem::Get().SetPointerBlocked(true);
             // This frame lets the interface see the block and drop the press it had already
             // taken, so the later lift is no click.
             f.engine.RunFrame();
             UiSystem::Get().SetPointerBlocked(false);
             f.scripted.TouchUp(0, {50, 50});
             f.engine.RunFrame();
         }, 0},
        {"a tap on the layer, then one after it went", [](PointerFixture& f) {
             // Here the lift also happens under the layer, so no press is left over and the next
             // tap counts, unlike one that outlasts the block.
             UiSystem::Get().SetPointerBlocked(true);
             f.scripted.TouchDown(0, {50, 50});
             f.engine.RunFrame();
             f.scripted.TouchUp(0, {50, 50});
             f.engine.RunFrame();
             UiSystem::Get().SetPointerBlocked(false);
             f.engine.RunFrame();
             f.scripted.TouchDown(0, {50, 50});
             f.scripted.TouchUp(0, {50, 50});
             f.engine.RunFrame();
         }, 1},
        {"a tap after the layer went", [](PointerFixture& f) {
             UiSystem::Get().SetPointerBlocked(true);
             f.engine.RunFrame();
             UiSystem::Get().SetPointerBlocked(false);
             // The tap comes in the first frame after the block goes; no idle frame is needed in
             // between.
             f.scripted.TouchDown(0, {50, 50});
             f.scripted.TouchUp(0, {50, 50});
             f.engine.RunFrame();
         }, 1},
    };
    for (const auto& c : cases) {
        PointerFixture f;
        c.play(f);
        EXPECT_EQ(f.clicks, c.clicks) << c.label;
        EXPECT_FALSE(f.button->isPressed()) << c.label;
    }
}

TEST(PointerInput, DraggingASliderFollowsTheFinger) {
    PointerFixture f;
    // The track starts at x = 200 and is 100 wide, so 210 gives 0.1 as soon as the finger lands
    // and 275 gives 0.75. The small change in y plays no part.
    f.scripted.TouchDown(0, {210, 10});
    f.engine.RunFrame();
    EXPECT_NEAR(f.slider->value(), 0.1f, 1e-4f);
    f.scripted.TouchMove(0, {275, 12});
    f.engine.RunFrame();
    EXPECT_NEAR(f.slider->value(), 0.75f, 1e-4f);
    f.scripted.TouchUp(0, {275, 12});
    f.engine.RunFrame();
    EXPECT_NEAR(f.slider->value(), 0.75f, 1e-4f);
}

TEST(PointerInput, AnEventTriggerHearsEveryPointerEventAndTakesThemFromItsParent) {
    PointerFixture f;
    // A pad with a trigger on top of the button: the trigger takes the click too.
    GameObject* pad = UiFixture::MakeBox("Pad", f.button->transform(), 0, 0, 100, 100);
    pad->AddComponent<Image>();
    auto* trigger = pad->AddComponent<EventTrigger>();
    // A list records the order of the events as well as their number.
    std::vector<std::string> events;
    trigger->pointerDown.AddListener([&] { events.push_back("down"); });
    trigger->pointerUp.AddListener([&] { events.push_back("up"); });
    trigger->pointerClick.AddListener([&] { events.push_back("click"); });
    trigger->beginDrag.AddListener([&] { events.push_back("begin"); });
    trigger->drag.AddListener([&] { events.push_back("drag"); });
    trigger->endDrag.AddListener([&] { events.push_back("end"); });
    f.scripted.TouchDown(0, {50, 50});
    f.engine.RunFrame();
    f.scripted.TouchMove(0, {55, 50});
    f.engine.RunFrame();
    f.scripted.TouchMove(0, {60, 50});
    f.engine.RunFrame();
    f.scripted.TouchUp(0, {60, 50});
    f.engine.RunFrame();
    // The first move yields both begin and drag, the second another drag. On lifting, up and click
    // come before end, and the click is still sent after a drag because the finger lifts over the
    // pad.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "begin", "drag", "drag", "up", "click", "end"}));
    EXPECT_EQ(f.clicks, 0);
}

TEST(PointerInput, PointerOverUiFollowsTheMouse) {
    PointerFixture f;
    // Nothing is pressed, since hovering is enough. The second point lies outside both widgets,
    // and a frame runs after either move before the state is read.
    f.scripted.MoveMouse({50, 50});
    f.engine.RunFrame();
    EXPECT_TRUE(UiSystem::Get().IsPointerOverUI());
    f.scripted.MoveMouse({600, 500});
    f.engine.RunFrame();
    EXPECT_FALSE(UiSystem::Get().IsPointerOverUI());
}

}  // namespace
}  // namespace engine::test
