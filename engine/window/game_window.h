#pragma once
// GameWindow: the game's window as a subsystem of an Engine. It opens an SDL2
// window with an OpenGL 3.3 core context and, after the interface pass of each
// frame, draws the scene and the interface and shows the frame. Its SdlInput is
// the Input subsystem's source while the window is open; the window's close
// button quits the application. The drawable size is reported to the render and
// interface modules every frame, so layouts follow the window.
//
// A window that could not open (no display, no OpenGL 3.3) leaves ok() false,
// with the reason in error(), and does nothing; the run then stays headless.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/subsystem.h"
#include "engine/window/scene_drawer.h"
#include "engine/window/screen_capture.h"

struct SDL_Window;

namespace engine {
class Input;
class Dialogs;
}

namespace engine::window {

class SdlInput;
class UiDrawer;
namespace internal {
class GpuCache;
}

struct WindowDef {
    int width = 1280;              // pixels; the desktop's size when fullscreen
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Burnout";
};

class GameWindow final : public Subsystem {
public:
    // After the interface pass (50), before the render module counts the draws (100).
    static constexpr int kSubsystemOrder = 90;

    explicit GameWindow(WindowDef def = {});
    ~GameWindow() override;
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    bool ok() const { return window_ != nullptr; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }        // drawable pixels
    int height() const { return height_; }
    SdlInput& input() { return *input_; }
    SDL_Window* sdlWindow() const { return window_; }

    // Draws the current state again and reads it back, scaled to `width` (0: as drawn).
    CapturedImage Capture(int width = 0);
    // Captures `width` pixels wide and saves it as `fileName` in the gallery `folder`.
    SaveResult SaveScreenshot(std::string_view fileName, int width, const std::filesystem::path& folder);
    int framesShown() const { return framesShown_; }
    // What the last frame drew; zero before the first.
    const DrawStats& drawStats() const;
    int graphicsDrawn() const;   // interface graphics of the last frame

    void BeginFrame() override;        // typed text to the edited field
    void AfterLateUpdate() override;   // draw and show the frame

private:
    void UpdateSize();
    // The open list dialog's answer to this frame's mouse, wheel and keys.
    void AnswerListDialog(Input& in, Dialogs& dialogs);
    void DrawFrame();

    WindowDef def_;
    std::string error_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoStarted_ = false;
    std::unique_ptr<SdlInput> input_;
    std::unique_ptr<internal::GpuCache> cache_;
    std::unique_ptr<SceneDrawer> scene_;
    std::unique_ptr<UiDrawer> ui_;
    int width_ = 0, height_ = 0;
    int framesShown_ = 0;
    bool textInput_ = false;
};

}  // namespace engine::window
