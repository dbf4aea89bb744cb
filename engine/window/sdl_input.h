#pragma once
// SdlInput: the window's event queue as the engine's input source. Each Pump
// drains SDL's events into Input: keys, the mouse (its left button also as
// finger 0, as a touch screen would report it), touches, game controllers
// through SDL's controller database, and the tilt from a controller's
// accelerometer, else from two keys. Mouse and touch positions are scaled from
// window points to the drawable's pixels and flipped to the engine's bottom-left
// origin. Quit requests (the window's close button) are counted for the owner.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/input/input_source.h"
#include "engine/math/vec.h"

namespace engine::window {

class SdlInput final : public InputSource {
public:
    SdlInput();
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // The window whose coordinates events are in; its drawable size is the pixel space.
    void SetWindow(SDL_Window* window) { window_ = window; }
    void Pump(Input& input) override;
    // Handles one event; Pump calls it for each queued one. Returns whether it was input.
    bool Handle(const SDL_Event& event, Input& input);

    bool quitRequested() const { return quitRequested_; }
    // Typed text since the last call, for the input field being edited.
    std::string TakeText();

private:
    Vec2 ToPixels(float windowX, float windowY) const;
    void OpenController(int deviceIndex);
    void CloseController(SDL_JoystickID id);
    std::vector<std::string> ControllerNames() const;

    struct ControllerCloser {
        void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
    };
    SDL_Window* window_ = nullptr;
    std::map<SDL_JoystickID, std::unique_ptr<SDL_GameController, ControllerCloser>> controllers_;
    bool tiltLeft_ = false, tiltRight_ = false;
    bool gyro_ = false;
    bool quitRequested_ = false;
    std::string text_;
};

}  // namespace engine::window
