#pragma once
// How SDL's devices map onto the engine's input names: keyboard scancodes to
// keys, controller axes and buttons to the named axes and buttons the game reads,
// and the two keys that tilt the device when no controller has a gyro. Plain
// tables, so they are testable without a display.

#include <optional>
#include <string>
#include <string_view>

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_scancode.h>

#include "engine/input/key.h"
#include "engine/math/vec.h"

namespace engine::window {

// Physical keys (scancodes), so W/A/S/D sit in the same place on every layout.
std::optional<Key> KeyFromScancode(SDL_Scancode code);

// The named axis a controller axis drives ("Horizontal", "Right Trigger"), or empty.
std::string_view AxisName(SDL_GameControllerAxis axis);
// An axis position (-32768..32767) as the engine reads it: sticks -1..1 with up
// positive, triggers 0..1, a small dead zone around rest.
float AxisValue(SDL_GameControllerAxis axis, int raw);
// The named button a controller button presses ("Fire1"), or empty.
std::string_view ButtonName(SDL_GameControllerButton button);

// The name a controller is listed under. The game tells controllers apart by
// name ("Xbox", "Wireless Controller"), which device and driver names don't
// always carry (a Linux driver calls an Xbox pad "X-Box"), so the kind SDL
// recognises decides: an Xbox-type pad's name always says "Xbox", a
// PlayStation one's "Wireless Controller"; other names pass as they are.
std::string ControllerListName(SDL_GameControllerType type, std::string_view name);

// Tilt from the keyboard: Q leans the device left, E right; neither lies flat.
constexpr Key kTiltLeftKey = Key::Q;
constexpr Key kTiltRightKey = Key::E;
Vec3 KeyTilt(bool left, bool right);
// A controller accelerometer reading (m/s², SDL's axes: x right, y up, z toward
// the player) as the device's acceleration in g.
Vec3 GyroTilt(const float metresPerSecondSquared[3]);

}  // namespace engine::window
