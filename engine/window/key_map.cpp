/*
 * Translates SDL's keyboard and controller input into the engine's keys, axis and button names,
 * and tilt vectors. The functions keep no state: each answer follows from the arguments and the
 * constants here. An input without a counterpart gives nullopt or an empty view, which the caller
 * has to check for. Both tilt functions answer in g and in the same frame, so either can stand in
 * for the other.
 */
#include "engine/window/key_map.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::window {
namespace {

// Keys outside the letter, digit and function-key runs; Return and keypad Enter both give
// Key::Return.
constexpr std::pair<SDL_Scancode, Key> kKeys[] = {
    {SDL_SCANCODE_SPACE, Key::Space},         {SDL_SCANCODE_RETURN, Key::Return},
    {SDL_SCANCODE_KP_ENTER, Key::Return},     {SDL_SCANCODE_ESCAPE, Key::Escape},
    {SDL_SCANCODE_BACKSPACE, Key::Backspace}, {SDL_SCANCODE_TAB, Key::Tab},
    {SDL_SCANCODE_DELETE, Key::Delete},       {SDL_SCANCODE_LSHIFT, Key::LeftShift},
    {SDL_SCANCODE_RSHIFT, Key::RightShift},   {SDL_SCANCODE_LCTRL, Key::LeftControl},
    {SDL_SCANCODE_RCTRL, Key::RightControl},  {SDL_SCANCODE_LALT, Key::LeftAlt},
    {SDL_SCANCODE_RALT, Key::RightAlt},       {SDL_SCANCODE_UP, Key::UpArrow},
    {SDL_SCANCODE_DOWN, Key::DownArrow},      {SDL_SCANCODE_LEFT, Key::LeftArrow},
    {SDL_SCANCODE_RIGHT, Key::RightArrow},
};

constexpr float kDeadZone = 0.15f;

}  // namespace

// Runs are mapped by distance from their first key, which needs Key to number A to Z, Alpha1 to
// Alpha9 and F1 to F12 consecutively, in SDL's order.
std::optional<Key> KeyFromScancode(SDL_Scancode code) {
    auto offset = [](Key first, int n) { return static_cast<Key>(static_cast<int>(first) + n); };
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return offset(Key::A, code - SDL_SCANCODE_A);
    // SDL orders the digit row 1..9 then 0.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return offset(Key::Alpha1, code - SDL_SCANCODE_1);
    if (code == SDL_SCANCODE_0) return Key::Alpha0;
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return offset(Key::F1, code - SDL_SCANCODE_F1);
    for (auto [sc, key] : kKeys)
        if (sc == code) return key;
    return std::nullopt;
}

std::string_view AxisName(SDL_GameControllerAxis axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return "Horizontal";
        case SDL_CONTROLLER_AXIS_LEFTY: return "Vertical";
        case SDL_CONTROLLER_AXIS_RIGHTX: return "Right Horizontal";
        case SDL_CONTROLLER_AXIS_RIGHTY: return "Right Vertical";
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return "Left Trigger";
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return "Right Trigger";
        default: return {};
    }
}

// The travel beyond the dead zone is stretched back to 0..1, so the value starts from 0 at the
// zone's edge instead of jumping to 0.15. A raw 16384 is about 0.5 and gives (0.5 - 0.15) / 0.85,
// about 0.41. The clamp catches -32768, which divides to slightly below -1.
float AxisValue(SDL_GameControllerAxis axis, int raw) {
    float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    // SDL's sticks read positive downwards; the engine's vertical axis is up.
    if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
        return v < kDeadZone ? 0.0f : (v - kDeadZone) / (1 - kDeadZone);
    if (std::fabs(v) < kDeadZone) return 0;
    return std::copysign((std::fabs(v) - kDeadZone) / (1 - kDeadZone), v);
}

std::string_view ButtonName(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return "Fire1";
        case SDL_CONTROLLER_BUTTON_B: return "Fire2";
        case SDL_CONTROLLER_BUTTON_X: return "Fire3";
        case SDL_CONTROLLER_BUTTON_Y: return "Jump";
        case SDL_CONTROLLER_BUTTON_START: return "Submit";
        case SDL_CONTROLLER_BUTTON_BACK: return "Cancel";
        default: return {};
    }
}

// The search is case-sensitive: "X-Box pad" of an Xbox type becomes "Xbox Controller (X-Box pad)".
// An empty name counts as "Controller".
std::string ControllerListName(SDL_GameControllerType type, std::string_view name) {
    std::string out = name.empty() ? std::string("Controller") : std::string(name);
    switch (type) {
        case SDL_CONTROLLER_TYPE_XBOX360:
        case SDL_CONTROLLER_TYPE_XBOXONE:
            if (out.find("Xbox") == std::string::npos) out = "Xbox Controller (" + out + ")";
            break;
        case SDL_CONTROLLER_TYPE_PS3:
        case SDL_CONTROLLER_TYPE_PS4:
        case SDL_CONTROLLER_TYPE_PS5:
            if (out.find("Wireless Controller") == std::string::npos) out = "Wireless Controller (" + out + ")";
            break;
        default: break;
    }
    return out;
}

// Both keys together cancel out. z keeps the vector one g long: leaning right gives x 0.5 and z
// -0.866.
Vec3 KeyTilt(bool left, bool right) {
    constexpr float kLean = 0.5f;  // g sideways: full steering once doubled by the game
    float x = (right ? kLean : 0.0f) - (left ? kLean : 0.0f);
    return {x, 0, -std::sqrt(1 - x * x)};
}

// A level pad at rest reads (0, 9.80665, 0) and gives (0, 0, -1), the same as KeyTilt with no key
// held.
Vec3 GyroTilt(const float a[3]) {
    constexpr float kG = 9.80665f;
    // SDL reports the reaction to gravity, the engine gravity itself. A pad held
    // level is a phone lying face up: the pad's up is the screen's outward normal,
    // its far edge the top of the screen.
    return {-a[0] / kG, a[2] / kG, -a[1] / kG};
}

}  // namespace engine::window
