/*
 * Turns the changes a source delivers into per-frame input state. BeginFrame clears what belonged
 * to the last frame and then pumps the source, which calls back into the feed methods here;
 * queries read the result until the next roll. Keys, named buttons and mouse buttons share one
 * pattern: a change counts only if it alters the held state, and it then also marks the down or up
 * edge for this frame.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/input/input_source.h"

namespace engine {

Input& Input::Current() { return Engine::Current().GetOrAddSubsystem<Input>(kSubsystemOrder); }

std::size_t Input::Index(Key key) {
    auto i = static_cast<std::size_t>(key);
    return i < kKeys ? i : 0;  // out-of-range values read as Key::None, never held
}

void Input::BeginFrame() {
    down_.reset();
    up_.reset();
    buttonsDown_.clear();
    buttonsUp_.clear();
    mouseDown_ = {};
    mouseUp_ = {};
    mouseScroll_ = {};
    // Ended touches go only now, so game code had a whole frame to see their last phase.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // This must come last: the feed calls write into the very state cleared above.
    if (source_) source_->Pump(*this);
}

void Input::KeyDown(Key key) {
    std::size_t i = Index(key);
    if (i == 0 || held_[i]) return;  // key repeat is not a new press
    held_[i] = true;
    down_[i] = true;
}

void Input::KeyUp(Key key) {
    std::size_t i = Index(key);
    // A release without a recorded press leaves no up edge.
    if (i == 0 || !held_[i]) return;
    held_[i] = false;
    up_[i] = true;
}

void Input::ButtonDown(std::string_view name) {
    if (buttonsHeld_.emplace(name).second) buttonsDown_.emplace(name);
}

void Input::ButtonUp(std::string_view name) {
    if (auto it = buttonsHeld_.find(name); it != buttonsHeld_.end()) {
        buttonsHeld_.erase(it);
        buttonsUp_.emplace(name);
    }
}

void Input::SetAxis(std::string_view name, float value) {
    // Looking up by view first means a string is built only for a name not seen before.
    auto it = axes_.find(name);
    if (it == axes_.end()) axes_.emplace(std::string(name), value);
    else it->second = value;
}

float Input::GetAxis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

bool Input::GetButton(std::string_view name) const { return buttonsHeld_.contains(name); }
bool Input::GetButtonDown(std::string_view name) const { return buttonsDown_.contains(name); }
bool Input::GetButtonUp(std::string_view name) const { return buttonsUp_.contains(name); }

void Input::MouseDown(int button) {
    // The range test comes first because it guards the array index.
    if (button < 0 || button >= kMouseButtons || mouseHeld_[button]) return;
    mouseHeld_[button] = mouseDown_[button] = true;
}

void Input::MouseUp(int button) {
    if (button < 0 || button >= kMouseButtons || !mouseHeld_[button]) return;
    mouseHeld_[button] = false;
    mouseUp_[button] = true;
}

bool Input::GetMouseButton(int b) const { return b >= 0 && b < kMouseButtons && mouseHeld_[b]; }
bool Input::GetMouseButtonDown(int b) const { return b >= 0 && b < kMouseButtons && mouseDown_[b]; }
bool Input::GetMouseButtonUp(int b) const { return b >= 0 && b < kMouseButtons && mouseUp_[b]; }

// The pointer leads into the vector, so adding or erasing touches can invalidate it.
Touch* Input::FindTouch(int fingerId) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == fingerId; });
    return it == touches_.end() ? nullptr : &*it;
}

void Input::TouchDown(int fingerId, Vec2 position) {
    if (Touch* t = FindTouch(fingerId)) {
        // A finger that is already down is taken as lifted and put down again.
        *t = {fingerId, position, {}, TouchPhase::Began};
        return;
    }
    touches_.push_back({fingerId, position, {}, TouchPhase::Began});
}

void Input::TouchMove(int fingerId, Vec2 position) {
    Touch* t = FindTouch(fingerId);
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return;
    // A touch that began this frame keeps that phase and a zero delta even if it moves, so its
    // start is not hidden; only its position follows.
    if (t->phase != TouchPhase::Began) {
        // Several moves in one frame add up: from x = 10 to 14 to 20 gives a delta of 10.
        t->deltaPosition = t->deltaPosition + (position - t->position);
        t->phase = TouchPhase::Moved;
    }
    t->position = position;
}

void Input::TouchUp(int fingerId, Vec2 position, bool canceled) {
    Touch* t = FindTouch(fingerId);
    if (!t) return;
    // The lift may arrive at a new position, so the final step is counted too, even for a touch
    // that began this frame.
    t->deltaPosition = t->deltaPosition + (position - t->position);
    t->position = position;
    t->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
}

}  // namespace engine
