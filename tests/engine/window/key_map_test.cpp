// SDL's keys and controller controls as the engine names them.

#include <gtest/gtest.h>

#include <cmath>

#include <SDL2/SDL_keyboard.h>

#include "engine/window/key_map.h"

namespace engine::test {
namespace {

using namespace engine::window;

// Scancodes name positions on the keyboard, not the letters printed there, so W, A, S and D keep
// their places on other layouts. A key the engine has no name for, such as Caps Lock here, gives
// nullopt.
TEST(KeyMap, TheGamesKeysArePhysicalKeys) {
    struct Case {
        SDL_Scancode code;
        std::optional<Key> key;
    } cases[] = {
        {SDL_SCANCODE_W, Key::W},         {SDL_SCANCODE_A, Key::A},
        {SDL_SCANCODE_S, Key::S},         {SDL_SCANCODE_D, Key::D},
        {SDL_SCANCODE_X, Key::X},         {SDL_SCANCODE_Z, Key::Z},
        {SDL_SCANCODE_SPACE, Key::Space}, {SDL_SCANCODE_LSHIFT, Key::LeftShift},
        {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_0, Key::Alpha0},
        {SDL_SCANCODE_1, Key::Alpha1},    {SDL_SCANCODE_9, Key::Alpha9},
        {SDL_SCANCODE_F12, Key::F12},     {SDL_SCANCODE_UP, Key::UpArrow},
        {SDL_SCANCODE_LCTRL, Key::LeftControl}, {SDL_SCANCODE_CAPSLOCK, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyFromScancode(c.code), c.key) << SDL_GetScancodeName(c.code);
}

// Raw values run from -32768 to 32767 and come out as -1 to 1. What lies beyond the dead zone is
// stretched to the full range: 16384 is half way, and with a dead zone of 0.15 it reads (0.5 -
// 0.15) / 0.85 = 0.4118. SDL reports a stick pushed up as negative, so the vertical axis changes
// sign.
TEST(KeyMap, ControllerAxesReadAsTheGameExpects) {
    struct Case {
        SDL_GameControllerAxis axis;
        int raw;
        float value;
    } cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, 1},         {SDL_CONTROLLER_AXIS_LEFTX, -32768, -1},
        {SDL_CONTROLLER_AXIS_LEFTX, 2000, 0},          // dead zone
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, 1},        // pushed up reads positive
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, 1},  {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0, 0},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384, 0.4118f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AxisValue(c.axis, c.raw), c.value, 1e-3) << AxisName(c.axis) << " " << c.raw;
    // These strings are the names by which input is looked up, so they must match exactly.
    EXPECT_EQ(AxisName(SDL_CONTROLLER_AXIS_LEFTX), "Horizontal");
    EXPECT_EQ(AxisName(SDL_CONTROLLER_AXIS_TRIGGERLEFT), "Left Trigger");
    EXPECT_EQ(AxisName(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), "Right Trigger");
    EXPECT_EQ(ButtonName(SDL_CONTROLLER_BUTTON_A), "Fire1");
    EXPECT_EQ(ButtonName(SDL_CONTROLLER_BUTTON_B), "Fire2");
    EXPECT_EQ(ButtonName(SDL_CONTROLLER_BUTTON_X), "Fire3");
}

TEST(KeyMap, ControllersAreListedUnderNamesTheGameKnows) {
    struct Case {
        SDL_GameControllerType type;
        const char* name;
        const char* listed;
    } cases[] = {
        {SDL_CONTROLLER_TYPE_XBOXONE, "Xbox One Controller", "Xbox One Controller"},
        {SDL_CONTROLLER_TYPE_XBOX360, "Microsoft X-Box 360 pad", "Xbox Controller (Microsoft X-Box 360 pad)"},
        {SDL_CONTROLLER_TYPE_PS4, "PS4 Controller", "Wireless Controller (PS4 Controller)"},
        {SDL_CONTROLLER_TYPE_PS5, "DualSense Wireless Controller", "DualSense Wireless Controller"},
        {SDL_CONTROLLER_TYPE_UNKNOWN, "Backbone One", "Backbone One"},
        {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO, "Nintendo Switch Pro Controller", "Nintendo Switch Pro Controller"},
        {SDL_CONTROLLER_TYPE_UNKNOWN, "", "Controller"},
    };
    // A name that already holds the expected words is listed as it is, as "DualSense Wireless
    // Controller" is. Otherwise the family name goes in front and the device's own name in
    // brackets, as for the PS4 pad. Unknown types keep their name, and an empty one becomes
    // "Controller".
    for (const Case& c : cases) EXPECT_EQ(ControllerListName(c.type, c.name), c.listed) << c.name;
}

// Both sources give a direction of gravity in which flat is (0, 0, -1) and a tilt to the right has
// positive x.
TEST(KeyMap, TiltFromKeysAndFromAGyro) {
    Vec3 flat = KeyTilt(false, false);
    EXPECT_NEAR(flat.z, -1, 1e-6);
    EXPECT_NEAR(flat.x, 0, 1e-6);
    EXPECT_LT(KeyTilt(true, false).x, 0);
    EXPECT_GT(KeyTilt(false, true).x, 0);
    // Holding both keys cancels out to flat.
    EXPECT_NEAR(KeyTilt(true, true).x, 0, 1e-6);
    // Tilting turns the vector and keeps its length at one, so z shrinks as x grows.
    EXPECT_NEAR(KeyTilt(false, true).magnitude(), 1, 1e-5);

    // A level pad measures one g along its own y axis, which has to come out as -1 on z.
    const float level[3] = {0, 9.80665f, 0};
    Vec3 g = GyroTilt(level);
    EXPECT_NEAR(g.z, -1, 1e-5) << "a level pad is a phone lying face up";
    // The reading is about 9.8 long, so after scaling x is 4.9 / 9.8 = 0.5 with its sign turned, a
    // roll of about 30 degrees. The bound of 0.4 leaves some room.
    const float rolledRight[3] = {-4.9f, 8.49f, 0};
    EXPECT_GT(GyroTilt(rolledRight).x, 0.4f) << "rolled right steers right";
}

}  // namespace
}  // namespace engine::test
