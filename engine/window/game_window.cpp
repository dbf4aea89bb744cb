/*
 * Opens the SDL window and GL context, then ties them into the engine's frame. BeginFrame reports
 * the size, answers an open dialog and passes on typed text; AfterLateUpdate draws the scene, then
 * the interface over it, and swaps. Both drawers share one GPU cache, so the cache is built before
 * them and released after them, with the context still there. A failed start leaves window_ null,
 * which the frame and capture methods test before touching GL.
 */
#include "engine/window/game_window.h"

#include <SDL2/SDL.h>
#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"
#include "engine/window/internal/gl_program.h"
#include "engine/window/scene_drawer.h"
#include "engine/window/sdl_input.h"
#include "engine/window/ui_drawer.h"
#include "engine/window/dialog_layout.h"

namespace engine::window {

GameWindow::GameWindow(WindowDef def) : def_(std::move(def)) {
    // Undoes whatever was opened so far, context before window, and leaves both pointers null so
    // that ok() is false. SDL's video subsystem stays up until the destructor.
    auto fail = [this](std::string why) {
        error_ = std::move(why);
        if (context_) SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fail(std::string("no display: ") + SDL_GetError());
        return;
    }
    videoStarted_ = true;
    // SDL applies these attributes when the window and context are created, so they have to be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (def_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int w = def_.width > 0 ? def_.width : 1280, h = def_.height > 0 ? def_.height : 720;
    window_ = SDL_CreateWindow(def_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        fail(std::string("cannot open a window: ") + SDL_GetError());
        return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
        return;
    }
    SDL_GL_MakeCurrent(window_, context_);
    glewExperimental = GL_TRUE;
    // GLEW reports a missing GLX display when SDL runs on Wayland, though the GL functions are
    // loaded by then; that result is let through.
    if (GLenum e = glewInit(); e != GLEW_OK && e != GLEW_ERROR_NO_GLX_DISPLAY) {
        fail(std::string("cannot load OpenGL: ") + reinterpret_cast<const char*>(glewGetErrorString(e)));
        return;
    }
    glGetError();   // GLEW's probe leaves an error behind on core profiles
    SDL_GL_SetSwapInterval(def_.vsync ? 1 : 0);

    input_ = std::make_unique<SdlInput>();
    input_->SetWindow(window_);
    cache_ = std::make_unique<internal::GpuCache>();
    scene_ = std::make_unique<SceneDrawer>(*cache_);
    ui_ = std::make_unique<UiDrawer>(*cache_);
    if (!scene_->Init() || !ui_->Init()) {
        // These own GL objects, so they go before fail deletes the context.
        ui_.reset();
        scene_.reset();
        cache_.reset();
        fail("the drawing shaders did not build");
        return;
    }
    scene_->SetFont(ui_->font(), ui_->fontTexture());
    Input::Current().SetSource(input_.get());
    Log::Info(std::string("Window open: OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    UpdateSize();
}

GameWindow::~GameWindow() {
    // After a failed start the drawers and cache are already gone and the Input source was not
    // set, so just the video subsystem is left to close.
    if (window_) {
        if (Engine* e = Engine::CurrentOrNull())
            if (Input* in = e->FindSubsystem<Input>()) in->SetSource(nullptr);
        // Deleting GL objects needs their context current; another one may have been made current
        // since.
        SDL_GL_MakeCurrent(window_, context_);
        ui_.reset();
        scene_.reset();
        cache_.reset();
        input_.reset();
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
    }
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GameWindow::UpdateSize() {
    int w = 0, h = 0;
    // With high DPI allowed, the drawable can have more pixels than the window's nominal size;
    // viewport and layouts need the drawable's.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w < 1 || h < 1) return;   // minimised: keep the last size
    width_ = w;
    height_ = h;
    RenderSystem::Get().SetScreenSize(w, h);
    UiSystem::Get().SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
}

void GameWindow::BeginFrame() {
    if (!window_) return;
    UpdateSize();
    UiSystem& ui = UiSystem::Get();
    // A native dialog is answered by a press on its buttons; the interface
    // under it takes no pointer meanwhile.
    Dialogs& dialogs = Platform::Current().dialogs();
    Input* in = Engine::Current().FindSubsystem<Input>();
    if (!dialogs.empty() && dialogs.open().front().isList()) {
        if (in) AnswerListDialog(*in, dialogs);
    } else if (!dialogs.empty()) {
        if (in && in->GetMouseButtonDown(0)) {
            const Vec2 p = in->mousePosition();
            // The mouse is measured from the bottom, dialog boxes from the top: at 720 high, a
            // mouse y of 700 is 20 from the top.
            if (auto hit = ui_->DialogButtonAt(p.x, static_cast<float>(height_) - p.y))
                dialogs.Answer(hit->first, hit->second);
        }
    }
    // Asked again after the answers above, so a dialog closed by this frame's press no longer
    // counts.
    ui.SetPointerBlocked(!dialogs.empty());
    // Text is taken each frame even when no field is being edited, so it does not pile up and land
    // in the next field focused.
    std::string typed = input_->TakeText();
    if (!typed.empty()) ui.TypeCharacters(typed);
    const bool editing = ui.focusedInput() != nullptr;
    // SDL is told just on a change of state, which textInput_ remembers.
    if (editing != textInput_) {
        editing ? SDL_StartTextInput() : SDL_StopTextInput();
        textInput_ = editing;
    }
}

// Lays the dialog out afresh for the current window size, then handles keys, wheel and mouse in
// that order. An answer returns at once, so one frame does not answer twice.
void GameWindow::AnswerListDialog(Input& in, Dialogs& dialogs) {
    const OpenDialog& dialog = dialogs.open().front();
    const std::uint32_t id = dialog.id;
    const ListDialogLayout l = LayOutListDialog(width_, height_, dialog);
    ListDialogView& view = ui_->listView();
    if (view.dialog != id) view = ListDialogView{id};
    const int rows = l.rowCount;
    // False when no row is highlighted (-1), so Return then falls through to the mouse handling.
    auto choose = [&](int row) { return row >= 0 && dialogs.Choose(id, row); };

    // Keys: the arrows move the highlight, Return chooses it, Escape cancels;
    // the game under the dialog does not see them (Escape there would go back too).
    const bool down = in.GetKeyDown(Key::DownArrow), up = in.GetKeyDown(Key::UpArrow);
    const bool enter = in.GetKeyDown(Key::Return), escape = in.GetKeyDown(Key::Escape);
    for (Key k : {Key::DownArrow, Key::UpArrow, Key::Return, Key::Escape}) in.TakeKeyDown(k);
    if (rows > 0 && (down || up)) {
        const int step = down ? 1 : -1;
        // With nothing highlighted, down starts at the first row and up at the last; after that
        // the highlight stops at the ends instead of wrapping.
        view.highlighted = view.highlighted < 0 ? (step > 0 ? 0 : rows - 1)
                                                : std::clamp(view.highlighted + step, 0, rows - 1);
        view.scroll = l.ScrollToShow(view.highlighted, view.scroll);
    }
    if (enter && choose(view.highlighted)) return;
    if (escape) {
        // Answer 0 is the dialog's own first button, the same answer that a click on l.buttons[1]
        // gives.
        dialogs.Answer(id, 0);
        return;
    }
    const Vec2 mouse = in.mousePosition();
    const float x = mouse.x, y = static_cast<float>(height_) - mouse.y;
    // One wheel unit moves half a row, 50 pixels at 720 high; a positive wheel goes back towards
    // the first row.
    if (const Vec2 wheel = in.mouseScrollDelta(); wheel.y != 0 && l.panel.Contains(x, y))
        view.scroll = std::clamp(view.scroll - wheel.y * l.rowHeight * 0.5f, 0.0f, l.maxScroll());

    if (in.GetMouseButtonDown(0)) {
        for (std::size_t i = 0; i < l.buttons.size(); ++i) {
            if (!l.buttons[i].Contains(x, y)) continue;
            // Box 0 is the choose button, so the dialog's own button indices are one lower than
            // the box index. Choosing with no row highlighted does nothing.
            if (i == 0) choose(view.highlighted);
            else dialogs.Answer(id, static_cast<int>(i) - 1);
            return;
        }
        if (l.list.Contains(x, y)) {
            view.pressing = true;
            view.dragging = false;
            view.pressedRow = l.RowAt(x, y, view.scroll);
            view.pressY = y;
            view.pressScroll = view.scroll;
        }
    }
    if (!view.pressing) return;
    // The threshold grows with the screen: 8 pixels at 720 high, 12 at 1080. Once passed, the
    // press stays a drag even if the pointer comes back.
    if (!view.dragging && std::fabs(y - view.pressY) > 8 * l.scale) view.dragging = true;
    // Measured from where the press began, not from the last frame, so clamping at an end adds no
    // drift. Pressed at 400 with scroll 100 and now at 350 gives 150.
    if (view.dragging) view.scroll = std::clamp(view.pressScroll + (view.pressY - y), 0.0f, l.maxScroll());
    if (!in.GetMouseButton(0)) {
        view.pressing = false;
        if (view.dragging) return;
        // A tap on a row highlights it; a second tap on the highlighted row chooses it.
        const int row = l.RowAt(x, y, view.scroll);
        // The lift must be on the row pressed. Both are -1 for a press on the empty part of the
        // list, hence the first test.
        if (row < 0 || row != view.pressedRow) return;
        if (row == view.highlighted) choose(row);
        else view.highlighted = row;
    }
}

void GameWindow::DrawFrame() {
    SDL_GL_MakeCurrent(window_, context_);
    // Sweeping needs the context made current above, and comes before the drawers ask the cache
    // for anything.
    cache_->Sweep();
    const int quality = Platform::Current().quality().level();
    scene_->Draw(width_, height_, quality, RenderSystem::Get().PendingDraws());
    ui_->Draw(width_, height_);
}

void GameWindow::AfterLateUpdate() {
    if (!window_) return;
    // Quit is requested here, but this frame is still drawn and shown.
    if (input_->quitRequested()) Platform::Current().application().Quit(0);
    // A dialog the frame opened blocks the next frame's pointer already.
    UiSystem::Get().SetPointerBlocked(!Platform::Current().dialogs().empty());
    DrawFrame();
    SDL_GL_SwapWindow(window_);
    ++framesShown_;
}

const DrawStats& GameWindow::drawStats() const {
    // A static fallback, so the returned reference stays valid when there is no scene drawer.
    static const DrawStats kNone;
    return scene_ ? scene_->stats() : kNone;
}

int GameWindow::graphicsDrawn() const { return ui_ ? ui_->graphicsDrawn() : 0; }

CapturedImage GameWindow::Capture(int width) {
    if (!window_) return {};
    // Drawn again because the back buffer's contents are undefined after a swap. There is no swap
    // here, so the player sees no extra frame and framesShown_ does not change.
    DrawFrame();
    glFinish();
    CapturedImage image = ReadFramebuffer(width_, height_);
    return width > 0 ? ScaleToWidth(image, width) : image;
}

SaveResult GameWindow::SaveScreenshot(std::string_view fileName, int width, const std::filesystem::path& folder) {
    if (!window_) {
        SaveResult none;
        none.error = "the window is not open";
        return none;
    }
    return SaveToGallery(Capture(width), folder, fileName);
}

}  // namespace engine::window
