/*
 * Queues input changes on a ScriptedInput and checks what Input reports once it has taken them in.
 * SetSource links the two, BeginFrame drains the queue into Input, and the getters then show that
 * frame's state. A change therefore has to be queued before the BeginFrame that should see it.
 */
#include "engine/input/scripted_input.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"

namespace engine {
namespace {

TEST(ScriptedInput, DeliversQueuedChangesAtTheNextFrameInOrder) {
    Input in;
    ScriptedInput script;
    in.SetSource(&script);
    script.Hold(Key::S);
    script.SetAxis("Left Trigger", 0.4f);
    script.HoldButton("Fire2");
    script.Tilt({0.5f, 0, 0});
    script.SetJoysticks({"Backbone One"});
    script.TouchDown(0, {5, 5});
    script.MoveMouse({640, 360});
    script.HoldMouse(0);
    // One queued change for each of the eight calls above.
    EXPECT_EQ(script.pending(), 8u);
    EXPECT_FALSE(in.GetKey(Key::S)) << "nothing before the frame starts";
    in.BeginFrame();
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_TRUE(in.GetKeyDown(Key::S));
    EXPECT_EQ(in.GetAxis("Left Trigger"), 0.4f);
    EXPECT_TRUE(in.GetButtonDown("Fire2"));
    EXPECT_EQ(in.acceleration().x, 0.5f);
    EXPECT_EQ(in.GetJoystickNames().size(), 1u);
    EXPECT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.mousePosition(), Vec2(640, 360));
    EXPECT_TRUE(in.GetMouseButtonDown(0));

    // Nothing new is queued: the hold persists, but its down edge lasted one frame only.
    in.BeginFrame();
    EXPECT_TRUE(in.GetKey(Key::S)) << "held until released";
    EXPECT_FALSE(in.GetKeyDown(Key::S));

    script.Release(Key::S);
    script.ReleaseButton("Fire2");
    script.ReleaseMouse(0);
    script.TouchMove(0, {6, 8});
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyUp(Key::S));
    EXPECT_TRUE(in.GetButtonUp("Fire2"));
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    // From (5, 5) to (6, 8).
    EXPECT_EQ(in.touches()[0].deltaPosition, Vec2(1, 3));
    script.TouchUp(0, {6, 8});
    in.BeginFrame();
    // An ended touch is still listed in the frame it ends, so its phase can be read.
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
}

TEST(ScriptedInput, TapWithinOneFrame) {
    Input in;
    ScriptedInput script;
    in.SetSource(&script);
    script.Hold(Key::UpArrow);
    script.Release(Key::UpArrow);
    in.BeginFrame();
    // Both edges show in the one frame although the key ends up not held.
    EXPECT_TRUE(in.GetKeyDown(Key::UpArrow));
    EXPECT_TRUE(in.GetKeyUp(Key::UpArrow));
    EXPECT_FALSE(in.GetKey(Key::UpArrow));
}

}  // namespace
}  // namespace engine
