#pragma once
// The input state of one frame: keys, named buttons and axes, the mouse,
// touches, the device's tilt and the connected game controllers.
//
// Held states persist across frames; "down" and "up" are true only in the
// frame the change was delivered in, so a key pressed and released within one
// frame still reads as pressed and released (though not held). Queries are
// valid from BeginFrame until the next BeginFrame.
//
// One Input per Engine, as a subsystem: the frame loop rolls it first thing
// in every frame. Game code reaches it with Input::Current().

#include <array>
#include <bitset>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/subsystem.h"
#include "engine/input/key.h"
#include "engine/math/vec.h"

namespace engine {

class InputSource;

// The named entries of the input configuration; what drives them is up to the source.
inline constexpr std::array<std::string_view, 3> kInputAxes = {"Horizontal", "Left Trigger", "Right Trigger"};
inline constexpr std::array<std::string_view, 3> kInputButtons = {"Fire1", "Fire2", "Fire3"};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;       // pixels, origin at the bottom left
    Vec2 deltaPosition;  // pixels moved since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class Input final : public Subsystem {
public:
    static constexpr int kMouseButtons = 3;
    static constexpr int kSubsystemOrder = -100;  // before every other BeginFrame

    // The current Engine's Input, made (with no source) on first use.
    static Input& Current();

    // Not owned; must outlive this Input or be replaced first. Null: no input.
    void SetSource(InputSource* source) { source_ = source; }

    // Rolls to a new frame: clears the last frame's downs and ups, drops the
    // touches that ended, then lets the source deliver. Called by the frame
    // loop before anything reads input.
    void BeginFrame() override;

    bool GetKey(Key key) const { return held_[Index(key)]; }
    bool GetKeyDown(Key key) const { return down_[Index(key)]; }
    bool GetKeyUp(Key key) const { return up_[Index(key)]; }
    // Takes this frame's press of `key` from everything that reads it later:
    // a modal layer (a native dialog) that answered it keeps it from the game.
    void TakeKeyDown(Key key) { down_.reset(Index(key)); }
    bool anyKey() const { return held_.any() || !buttonsHeld_.empty(); }
    bool anyKeyDown() const { return down_.any() || !buttonsDown_.empty(); }

    // Named entries of the input configuration ("Horizontal", "Fire1"...):
    // their values come from the source as delivered. Unknown names read 0
    // and false.
    float GetAxis(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;

    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vec2 mousePosition() const { return mousePosition_; }
    // Wheel notches turned this frame: y positive away from the user.
    Vec2 mouseScrollDelta() const { return mouseScroll_; }

    std::span<const Touch> touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }

    // In g: (0, 0, -1) lying flat, face up; zero on a device without the sensor.
    Vec3 acceleration() const { return acceleration_; }
    // The names of the connected game controllers; empty when none.
    std::span<const std::string> GetJoystickNames() const { return joysticks_; }

    // Feed calls, made by the source during Pump (and by tests).
    void KeyDown(Key key);
    void KeyUp(Key key);
    void ButtonDown(std::string_view name);
    void ButtonUp(std::string_view name);
    void SetAxis(std::string_view name, float value);
    void MouseDown(int button);
    void MouseUp(int button);
    void SetMousePosition(Vec2 position) { mousePosition_ = position; }
    void MouseScroll(Vec2 notches) { mouseScroll_ = mouseScroll_ + notches; }
    void TouchDown(int fingerId, Vec2 position);
    void TouchMove(int fingerId, Vec2 position);
    void TouchUp(int fingerId, Vec2 position, bool canceled = false);
    void SetAcceleration(Vec3 acceleration) { acceleration_ = acceleration; }
    void SetJoystickNames(std::vector<std::string> names) { joysticks_ = std::move(names); }

private:
    static std::size_t Index(Key key);
    Touch* FindTouch(int fingerId);

    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
    InputSource* source_ = nullptr;
    std::bitset<kKeys> held_, down_, up_;
    std::set<std::string, std::less<>> buttonsHeld_, buttonsDown_, buttonsUp_;
    std::map<std::string, float, std::less<>> axes_;
    std::array<bool, kMouseButtons> mouseHeld_{}, mouseDown_{}, mouseUp_{};
    Vec2 mousePosition_;
    Vec2 mouseScroll_;
    std::vector<Touch> touches_;
    Vec3 acceleration_;
    std::vector<std::string> joysticks_;
};

}  // namespace engine
