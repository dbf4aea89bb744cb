/*
 * Plays scripted input by queuing each change as a closure and running the queue, in call order,
 * when Input pumps its source at the start of a frame. Nothing reaches Input before that.
 */
#include "engine/input/scripted_input.h"

#include "engine/input/input.h"

namespace engine {

// The key stays held over later frames until a release is delivered. Hold and Release queued
// before the same pump give both a down and an up in that frame, with the key not held.
void ScriptedInput::Hold(Key key) { queued_.push_back([key](Input& in) { in.KeyDown(key); }); }
void ScriptedInput::Release(Key key) { queued_.push_back([key](Input& in) { in.KeyUp(key); }); }

void ScriptedInput::HoldButton(std::string name) {
    // The closure owns the name, because it runs after the caller's string may be gone.
    queued_.push_back([name = std::move(name)](Input& in) { in.ButtonDown(name); });
}

void ScriptedInput::ReleaseButton(std::string name) {
    queued_.push_back([name = std::move(name)](Input& in) { in.ButtonUp(name); });
}

void ScriptedInput::SetAxis(std::string name, float value) {
    queued_.push_back([name = std::move(name), value](Input& in) { in.SetAxis(name, value); });
}

void ScriptedInput::HoldMouse(int button) { queued_.push_back([button](Input& in) { in.MouseDown(button); }); }
void ScriptedInput::ReleaseMouse(int button) { queued_.push_back([button](Input& in) { in.MouseUp(button); }); }
void ScriptedInput::MoveMouse(Vec2 p) { queued_.push_back([p](Input& in) { in.SetMousePosition(p); }); }

void ScriptedInput::TouchDown(int id, Vec2 p) { queued_.push_back([id, p](Input& in) { in.TouchDown(id, p); }); }
void ScriptedInput::TouchMove(int id, Vec2 p) { queued_.push_back([id, p](Input& in) { in.TouchMove(id, p); }); }
void ScriptedInput::TouchUp(int id, Vec2 p) { queued_.push_back([id, p](Input& in) { in.TouchUp(id, p); }); }

void ScriptedInput::Tilt(Vec3 a) { queued_.push_back([a](Input& in) { in.SetAcceleration(a); }); }

void ScriptedInput::SetJoysticks(std::vector<std::string> names) {
    queued_.push_back([names = std::move(names)](Input& in) mutable { in.SetJoystickNames(names); });
}

void ScriptedInput::Pump(Input& input) {
    auto changes = std::move(queued_);
    // Emptying the queue makes each change apply once; a moved-from vector is not guaranteed to be
    // empty.
    queued_.clear();
    for (auto& change : changes) change(input);
}

}  // namespace engine
