#include "engine/window/sdl_input.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/window/key_map.h"

namespace engine::window {
namespace {

// Mouse buttons: SDL numbers left, middle, right; the engine left, right, middle.
int MouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

constexpr int kMouseFinger = 0;
// Real fingers get ids above the mouse's, so both can be down at once.
constexpr int kFirstTouchFinger = 1;

}  // namespace

SdlInput::SdlInput() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0)
        Log::Warning(std::string("Game controllers unavailable: ") + SDL_GetError());
}

SdlInput::~SdlInput() {
    controllers_.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
}

std::string SdlInput::TakeText() { return std::exchange(text_, {}); }

void SdlInput::Pump(Input& input) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event, input);
    if (!gyro_) input.SetAcceleration(KeyTilt(tiltLeft_, tiltRight_));
}

Vec2 SdlInput::ToPixels(float x, float y) const {
    int w = 1, h = 1, pw = 1, ph = 1;
    if (window_) {
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GL_GetDrawableSize(window_, &pw, &ph);
    }
    float sx = w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1;
    float sy = h > 0 ? static_cast<float>(ph) / static_cast<float>(h) : 1;
    return {x * sx, static_cast<float>(ph) - y * sy};
}

bool SdlInput::Handle(const SDL_Event& e, Input& input) {
    switch (e.type) {
        case SDL_QUIT: quitRequested_ = true; return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return true;
            const bool down = e.type == SDL_KEYDOWN;
            std::optional<Key> key = KeyFromScancode(e.key.keysym.scancode);
            if (!key) return false;
            if (*key == kTiltLeftKey) tiltLeft_ = down;
            if (*key == kTiltRightKey) tiltRight_ = down;
            // The field being edited takes these as characters.
            if (down && *key == Key::Backspace) text_ += '\b';
            if (down && *key == Key::Return) text_ += '\n';
            down ? input.KeyDown(*key) : input.KeyUp(*key);
            return true;
        }
        case SDL_TEXTINPUT: text_ += e.text.text; return true;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;  // reported as a finger already
            Vec2 p = ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            input.SetMousePosition(p);
            if (e.motion.state & SDL_BUTTON_LMASK) input.TouchMove(kMouseFinger, p);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            int button = MouseButton(e.button.button);
            if (button < 0) return false;
            Vec2 p = ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            input.SetMousePosition(p);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                input.MouseDown(button);
                if (button == 0) input.TouchDown(kMouseFinger, p);
            } else {
                input.MouseUp(button);
                if (button == 0) input.TouchUp(kMouseFinger, p);
            }
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            input.MouseScroll({flip * static_cast<float>(e.wheel.x), flip * static_cast<float>(e.wheel.y)});
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int w = 1, h = 1;
            if (window_) SDL_GetWindowSize(window_, &w, &h);
            Vec2 p = ToPixels(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
            int id = kFirstTouchFinger + static_cast<int>(e.tfinger.fingerId & 0xffff);
            if (e.type == SDL_FINGERDOWN) input.TouchDown(id, p);
            else if (e.type == SDL_FINGERMOTION) input.TouchMove(id, p);
            else input.TouchUp(id, p);
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED:
            OpenController(e.cdevice.which);
            input.SetJoystickNames(ControllerNames());
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            CloseController(e.cdevice.which);
            input.SetJoystickNames(ControllerNames());
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            auto axis = static_cast<SDL_GameControllerAxis>(e.caxis.axis);
            std::string_view name = AxisName(axis);
            if (name.empty()) return false;
            input.SetAxis(name, AxisValue(axis, e.caxis.value));
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            std::string_view name = ButtonName(static_cast<SDL_GameControllerButton>(e.cbutton.button));
            if (name.empty()) return false;
            e.type == SDL_CONTROLLERBUTTONDOWN ? input.ButtonDown(name) : input.ButtonUp(name);
            return true;
        }
        case SDL_CONTROLLERSENSORUPDATE:
            if (e.csensor.sensor != SDL_SENSOR_ACCEL) return false;
            gyro_ = true;
            input.SetAcceleration(GyroTilt(e.csensor.data));
            return true;
        default: return false;
    }
}

void SdlInput::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;  // not in the controller database
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Log::Warning(std::string("Cannot open game controller: ") + SDL_GetError());
        return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL))
        SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE);
    controllers_[id].reset(c);
}

void SdlInput::CloseController(SDL_JoystickID id) {
    controllers_.erase(id);
    gyro_ = false;
    for (auto& [_, c] : controllers_)
        if (SDL_GameControllerIsSensorEnabled(c.get(), SDL_SENSOR_ACCEL)) gyro_ = true;
}

std::vector<std::string> SdlInput::ControllerNames() const {
    std::vector<std::string> names;
    for (const auto& [_, c] : controllers_) {
        const char* name = SDL_GameControllerName(c.get());
        names.push_back(ControllerListName(SDL_GameControllerGetType(c.get()), name ? name : ""));
    }
    return names;
}

}  // namespace engine::window
