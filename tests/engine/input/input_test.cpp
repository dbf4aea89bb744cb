/*
 * Delivers key, button, mouse, wheel, touch and sensor events to an Input and checks what it
 * reports. BeginFrame is the dividing line: it ends the one-frame facts, such as down and up
 * edges, wheel movement and ended touches, and keeps lasting state, such as held keys, axis values
 * and tilt. Events therefore go in after BeginFrame and are read before the next one. The last
 * test lets an Engine do this with a scripted source.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/scripted_input.h"

namespace engine {
namespace {

struct KeyFrame {
    bool held, down, up;
};

// Takes the three answers for one key together, so that they describe the same moment.
KeyFrame Read(const Input& in, Key k) { return {in.GetKey(k), in.GetKeyDown(k), in.GetKeyUp(k)}; }

TEST(Input, KeyEdgesLastOneFrame) {
    // Each frame: what the source delivers, then what W reads as.
    struct Step { const char* label; std::vector<bool> events; KeyFrame expected; } steps[] = {
        {"nothing", {}, {false, false, false}},
        {"pressed", {true}, {true, true, false}},
        {"still held", {}, {true, false, false}},
        {"repeat while held", {true}, {true, false, false}},
        {"released", {false}, {false, false, true}},
        {"released again", {false}, {false, false, false}},
        {"tapped within a frame", {true, false}, {false, true, true}},
        {"after the tap", {}, {false, false, false}},
        {"re-pressed within a frame", {true, false, true}, {true, true, true}},
    };
    Input in;
    // One Input goes through all the steps, so each starts from the state the one before left. An
    // edge needs a real change: a repeated press or release gives none, while a tap within one
    // frame gives both edges and ends not held.
    for (const Step& s : steps) {
        in.BeginFrame();
        for (bool down : s.events) down ? in.KeyDown(Key::W) : in.KeyUp(Key::W);
        KeyFrame got = Read(in, Key::W);
        EXPECT_EQ(got.held, s.expected.held) << s.label;
        EXPECT_EQ(got.down, s.expected.down) << s.label;
        EXPECT_EQ(got.up, s.expected.up) << s.label;
        EXPECT_FALSE(in.GetKey(Key::S)) << s.label;
    }
}

TEST(Input, OutOfRangeKeysAreNeverHeld) {
    Input in;
    in.KeyDown(Key::None);
    // Such a value must be ignored, not used as an index, and must not count towards anyKey
    // either.
    in.KeyDown(static_cast<Key>(10000));
    EXPECT_FALSE(in.GetKey(Key::None));
    EXPECT_FALSE(in.GetKey(static_cast<Key>(10000)));
    EXPECT_FALSE(in.anyKey());
}

TEST(Input, NamedButtonsAndAxes) {
    Input in;
    // A name that was never delivered reads as 0, or as not held.
    EXPECT_EQ(in.GetAxis("Horizontal"), 0.0f);
    EXPECT_FALSE(in.GetButton("Fire1"));
    in.BeginFrame();
    in.SetAxis("Horizontal", -0.75f);
    in.SetAxis("Right Trigger", 1.5f);  // delivered as is, not clamped
    in.ButtonDown("Fire1");
    EXPECT_EQ(in.GetAxis("Horizontal"), -0.75f);
    EXPECT_EQ(in.GetAxis("Right Trigger"), 1.5f);
    EXPECT_TRUE(in.GetButton("Fire1"));
    EXPECT_TRUE(in.GetButtonDown("Fire1"));
    EXPECT_TRUE(in.anyKeyDown());
    // A new frame ends the down edge of Fire1 but not its hold.
    in.BeginFrame();
    EXPECT_EQ(in.GetAxis("Horizontal"), -0.75f) << "axes keep their value";
    EXPECT_TRUE(in.GetButton("Fire1"));
    EXPECT_FALSE(in.GetButtonDown("Fire1"));
    in.ButtonUp("Fire1");
    in.ButtonUp("Fire2");  // never held: nothing
    EXPECT_TRUE(in.GetButtonUp("Fire1"));
    EXPECT_FALSE(in.GetButtonUp("Fire2"));
    EXPECT_FALSE(in.GetButton("Fire1"));
}

TEST(Input, MouseButtons) {
    Input in;
    in.MouseDown(0);
    in.MouseDown(7);  // ignored
    EXPECT_TRUE(in.GetMouseButton(0));
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    // An unknown button number, too high or negative, reads as not held.
    EXPECT_FALSE(in.GetMouseButton(7));
    EXPECT_FALSE(in.GetMouseButton(-1));
    in.BeginFrame();
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    in.MouseUp(0);
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    EXPECT_FALSE(in.GetMouseButton(0));
}

TEST(Input, WheelNotchesAddUpWithinAFrameAndLastOne) {
    Input in;
    in.BeginFrame();
    in.MouseScroll({0, 1});
    in.MouseScroll({0, 2});
    // The notches of one frame are summed, 1 + 2, and the next BeginFrame sets them back to 0.
    EXPECT_EQ(in.mouseScrollDelta().y, 3);
    in.BeginFrame();
    EXPECT_EQ(in.mouseScrollDelta().y, 0);
}

TEST(Input, TouchPhasesAndDeltas) {
    Input in;
    struct Expect { TouchPhase phase; Vec2 position, delta; };
    // Compares the whole touch list in order. The count is asserted first because it ends the
    // lambda before an index could run past the list.
    auto check = [&](const char* label, std::vector<Expect> expected) {
        ASSERT_EQ(in.touchCount(), static_cast<int>(expected.size())) << label;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Touch& t = in.touches()[i];
            EXPECT_EQ(t.phase, expected[i].phase) << label << " touch " << i;
            EXPECT_EQ(t.position, expected[i].position) << label << " touch " << i;
            EXPECT_EQ(t.deltaPosition, expected[i].delta) << label << " touch " << i;
        }
    };
    in.BeginFrame();
    in.TouchDown(1, {10, 10});
    in.TouchMove(1, {12, 10});  // same frame as the start: still Began, no delta
    check("began", {{TouchPhase::Began, {12, 10}, {0, 0}}});
    in.BeginFrame();
    check("stationary", {{TouchPhase::Stationary, {12, 10}, {0, 0}}});
    in.BeginFrame();
    in.TouchMove(1, {15, 14});
    in.TouchMove(1, {20, 14});
    in.TouchDown(2, {100, 50});
    // The delta runs from where the finger was at the end of the last frame, not from its last
    // move: (12, 10) to (20, 14) is (8, 4).
    check("moved twice, second finger", {{TouchPhase::Moved, {20, 14}, {8, 4}}, {TouchPhase::Began, {100, 50}, {0, 0}}});
    in.BeginFrame();
    // Lifting can move the finger too, here by (1, 0). The touch stays listed as Ended until the
    // next BeginFrame, after which the second finger is first in the list.
    in.TouchUp(1, {21, 14});
    in.TouchMove(1, {30, 30});  // after lifting: ignored
    check("ended", {{TouchPhase::Ended, {21, 14}, {1, 0}}, {TouchPhase::Stationary, {100, 50}, {0, 0}}});
    in.BeginFrame();
    check("ended touch is gone", {{TouchPhase::Stationary, {100, 50}, {0, 0}}});
    in.TouchUp(9, {0, 0});  // unknown finger: nothing
    check("unknown finger", {{TouchPhase::Stationary, {100, 50}, {0, 0}}});
}

TEST(Input, TiltAndJoysticks) {
    Input in;
    EXPECT_EQ(in.acceleration(), Vec3(0, 0, 0));
    EXPECT_TRUE(in.GetJoystickNames().empty());
    in.SetAcceleration({0.25f, 0, -0.9f});
    in.SetJoystickNames({"Xbox Wireless Controller"});
    // Tilt and joystick names are lasting state, so a new frame leaves them alone.
    in.BeginFrame();
    EXPECT_EQ(in.acceleration(), Vec3(0.25f, 0, -0.9f));
    ASSERT_EQ(in.GetJoystickNames().size(), 1u);
    EXPECT_EQ(in.GetJoystickNames()[0], "Xbox Wireless Controller");
    in.SetJoystickNames({});
    EXPECT_TRUE(in.GetJoystickNames().empty());
}

TEST(Input, TheEngineRollsItEveryFrame) {
    // The engine comes first because Input::Current() returns the Input that belongs to it.
    Engine engine;
    ScriptedInput script;
    Input& in = Input::Current();
    EXPECT_EQ(&in, &Input::Current()) << "one per engine";
    in.SetSource(&script);
    script.Hold(Key::Escape);
    engine.RunFrame();
    EXPECT_TRUE(in.GetKeyDown(Key::Escape));
    // The script adds nothing new, so this frame ends the down edge while the key stays held.
    engine.RunFrame();
    EXPECT_FALSE(in.GetKeyDown(Key::Escape));
    EXPECT_TRUE(in.GetKey(Key::Escape));
}

}  // namespace
}  // namespace engine
