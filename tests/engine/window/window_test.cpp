// The window on a real X server (Xvfb with Mesa's software OpenGL when run by
// CTest): the scene and interface are drawn, and SDL's events reach the engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <SDL2/SDL.h>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/core/game_object.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/window/dialog_layout.h"
#include "engine/window/game_window.h"
#include "tests/engine/window/demo_scene.h"
#include "tests/support/temp_folder.h"

namespace engine::test {
namespace {

// The 16:9 shape matters further down: a capture asked for at width 320 has to come out 180 high
// (360 * 320 / 640).
constexpr int kWidth = 640, kHeight = 360;

// gtest builds a new fixture object for each test, so the engine, window and demo scene are made
// afresh and a test may change them freely.
struct WindowFixture : ::testing::Test {
    void SetUp() override {
        // The final 0 keeps a value already set in the environment, so a run can pick another
        // driver from outside. It comes before the window is made because Mesa reads the variable
        // while loading the GL driver.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // Xvfb has no window manager, so whether the window holds the focus is a race;
        // SDL drops controller events of an unfocused app unless told otherwise.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // With a fixed frame time of 1/60 s, the 30 frames run below stand for half a second of
        // engine time however slowly the software renderer draws.
        engine = std::make_unique<Engine>(EngineSettings{.fixedFrameTime = 1.0f / 60.0f});
        engine->AddSubsystem<Platform>(0);
        engine->AddSubsystem<Input>(Input::kSubsystemOrder);
        // Vsync is off so that the many single frames the tests run need not wait for a display
        // refresh.
        window = &engine->AddSubsystem<window::GameWindow>(window::GameWindow::kSubsystemOrder,
                                                           window::WindowDef{.width = kWidth, .height = kHeight, .vsync = false});
        // The skip leaves SetUp here, so the scene is not built and the test body does not run;
        // TearDown still does.
        if (!window->ok()) GTEST_SKIP() << "no X server to open a window on (" << window->error() << ")";
        BuildDemoScene(scene, window->width(), window->height());
        engine->RunFrames(30);   // smoke builds up
    }
    // Destroys the engine while `scene` still exists. Left to the destructor, members would go in
    // reverse order, the scene first. `window` dangles from here on.
    void TearDown() override { engine.reset(); }

    // Row 0 is the bottom of the picture, matching engine screen coordinates. The caller keeps x
    // and y inside the image, as the index is not checked.
    Color32 At(const window::CapturedImage& img, int x, int y) const {
        return img.pixels[static_cast<std::size_t>(y * img.width + x)];
    }
    // A left click at a point in engine screen pixels (from the bottom left), as SDL reports one.
    void Click(Vec2 p, bool release = true) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = SDL_GetWindowID(window->sdlWindow());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(p.x);
        // SDL counts y from the top: in a window 360 high, engine y 80 becomes SDL y 280.
        e.button.y = window->height() - static_cast<int>(p.y);
        SDL_PushEvent(&e);
        // Press and release get a frame each, so the press has been handled before the release
        // arrives.
        engine->RunFrame();
        // Without the release the button stays held, which the drag and the held-touch tests build
        // on.
        if (!release) return;
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        SDL_PushEvent(&e);
        engine->RunFrame();
    }

    std::unique_ptr<Engine> engine;
    // Borrowed from the engine, which holds the subsystem; valid from SetUp until the engine is
    // reset.
    window::GameWindow* window = nullptr;
    DemoScene scene;
};

// Judges the frame by loose colour ranges rather than a reference picture, so small differences in
// rasterising do not fail it.
TEST_F(WindowFixture, DrawsTheSceneAndInterface) {
    window::CapturedImage img = window->Capture();
    ASSERT_EQ(img.width, window->width());
    ASSERT_EQ(img.height, window->height());
    std::set<std::uint32_t> colours;
    long long dark = 0, bright = 0;
    for (Color32 p : img.pixels) {
        // Packs the colour as 0xRRGGBB without alpha, so the set counts distinct visible colours;
        // 255, 128, 0 becomes 0xFF8000.
        colours.insert(std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | p.b);
        const int sum = p.r + p.g + p.b;
        // The sum runs from 0 to 765. A pixel of 19, 20, 20 is dark with 59, while 20, 20, 20 is
        // not.
        dark += sum < 60;
        bright += sum > 600;
    }
    EXPECT_GT(colours.size(), 50u) << "the frame is nearly uniform";
    EXPECT_GT(dark, 0) << "no dark pixels: nothing but sky";
    EXPECT_LT(dark, static_cast<long long>(img.pixels.size()) / 2) << "mostly black: nothing drawn";

    // The button's fill shows at its rectangle, away from its label.
    const Rect r = scene.buttonRect;
    // The rectangle and At() both count from the bottom left, so no flip is needed; six pixels in
    // clears the edge.
    Color32 fill = At(img, static_cast<int>(r.x + 6), static_cast<int>(r.y + 6));
    EXPECT_LT(fill.r, 60);
    EXPECT_GT(fill.b, 200);
    // The sky is above the horizon, the red car in the middle.
    Color32 sky = At(img, img.width / 2, img.height - 5);
    EXPECT_GT(sky.b, sky.r);
    bool redCar = false;
    // Searches the middle half in height and the middle third in width, for 640 by 360 y 90 to 269
    // and x 213 to 425. Both loops also test the flag, so the search ends at the first hit.
    for (int y = img.height / 4; y < img.height * 3 / 4 && !redCar; ++y)
        for (int x = img.width / 3; x < img.width * 2 / 3 && !redCar; ++x) {
            Color32 p = At(img, x, y);
            redCar = p.r > 120 && p.g < 60 && p.b < 60;
        }
    EXPECT_TRUE(redCar) << "no car paint in the middle of the frame";
    EXPECT_GT(window->framesShown(), 0);
}

// The points bracket the button's edges: its right side must fall between x 140 and 250 and its
// top between y 115 and 130.
TEST_F(WindowFixture, ClicksReachTheButtonUnderThem) {
    struct Case {
        const char* label;
        Vec2 at;
        int clicks;
    } cases[] = {
        {"centre of the button", {140, 80}, 1},
        {"inside a corner", {45, 115}, 1},
        {"just right of it", {250, 80}, 0},
        {"above it", {140, 130}, 0},
    };
    for (const Case& c : cases) {
        // Reset per case, so a miss cannot pass on a click counted earlier.
        scene.clicks = 0;
        Click(c.at);
        EXPECT_EQ(scene.clicks, c.clicks) << c.label;
    }
}

TEST_F(WindowFixture, ANativeDialogCoversTheInterfaceUntilOneOfItsButtonsIsPressed) {
    Dialogs& dialogs = Platform::Current().dialogs();
    // -1 stands for neither button, as the callbacks write 0 or 1.
    int pressed = -1;
    dialogs.Show({"Error", "The profile could not be saved.\n",
                  {{"Retry", [&] { pressed = 0; }}, {"Cancel", [&] { pressed = 1; }}}});
    engine->RunFrame();
    window::CapturedImage img = window->Capture();
    // The second button's fill, found by its colour.
    int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
    // Grows a bounding box around the pixels of exactly this colour. The corners start inside out
    // (x0 640, x1 -1), so with no match the size checks below fail instead of passing on a made-up
    // box.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const Color32 p = At(img, x, y);
            if (p.r != 70 || p.g != 78 || p.b != 92) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    ASSERT_GT(x1, x0 + 20) << "no second button drawn";
    ASSERT_GT(y1, y0 + 10) << "no second button drawn";

    scene.clicks = 0;
    // The centre of the demo button, known to take a click when nothing covers it. The same point
    // is clicked again after the dialog has closed, which shows that the zero here comes from the
    // dialog and not from a poor aim.
    Click({140, 80});
    EXPECT_EQ(scene.clicks, 0) << "the interface under an open dialog took a click";
    EXPECT_FALSE(dialogs.empty());
    // The box was measured in capture pixels, which count from the bottom left as Click() does, so
    // its centre can be passed on unchanged.
    Click({(x0 + x1) / 2.0f, (y0 + y1) / 2.0f});
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(dialogs.empty());
    Click({140, 80});
    EXPECT_EQ(scene.clicks, 1) << "the interface takes no clicks once the dialog has closed";
}

// A list dialog of twelve rows over the demo scene, answered through the window.
struct ListDialogFixture : WindowFixture {
    // The dialog's handle for finding it, closing it and giving its rows pictures.
    std::uint32_t id = 0;
    // Filled by the callbacks in the order they run, as "row N" or "cancel". Comparing the whole
    // vector therefore also catches an answer given twice.
    std::vector<std::string> answers;
    // Worked out once in SetUp, so it holds while the window size and the dialog's contents stay
    // as they were there.
    window::ListDialogLayout layout;

    void SetUp() override {
        WindowFixture::SetUp();
        // A skip in the base SetUp returns from that function alone. Without this check the set-up
        // would carry on without a working window.
        if (IsSkipped()) return;
        DialogList list;
        // Twelve rows are more than the list can show at this window size, so there is something
        // to scroll; the scrolling test asserts it through maxScroll().
        for (int i = 0; i < 12; ++i) list.rows.push_back({"Slot-" + std::to_string(i), "a saved game", "today", {}});
        list.onChoose = [this](int row) { answers.push_back("row " + std::to_string(row)); };
        Dialogs& dialogs = Platform::Current().dialogs();
        id = dialogs.ShowList({"Cloud Saves", "", {{"Cancel", [this] { answers.push_back("cancel"); }}}}, std::move(list));
        // Reads the dialog back through its id, since `list` has been moved from by now.
        layout = window::LayOutListDialog(window->width(), window->height(), *dialogs.Find(id));
        engine->RunFrame();
    }
    // Find() gives null once the dialog has been answered or closed.
    bool open() { return Platform::Current().dialogs().Find(id) != nullptr; }
    // Engine pixels of a point laid out from the top left.
    Vec2 Point(float x, float y) const { return {x, static_cast<float>(window->height()) - y}; }
    // The caller states the scroll, in pixels, because the fixture does not follow the window's
    // own. A wrong value aims at a different row.
    Vec2 RowCentre(int row, float scroll) const {
        const window::PixelBox r = layout.Row(row, scroll);
        return Point((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    }
    // Index 0 is Select, which the layout holds ahead of the dialog's own buttons; Cancel, the one
    // button passed to ShowList, is index 1.
    Vec2 ButtonCentre(int index) const {
        const window::PixelBox& b = layout.buttons[static_cast<std::size_t>(index)];
        return Point((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
    }
    // SDL copies the event into its queue, so callers may alter and resend theirs. One frame per
    // event keeps the steps of a gesture apart.
    void Send(SDL_Event e) {
        SDL_PushEvent(&e);
        engine->RunFrame();
    }
    // A press and a release, so two frames pass per call and the key is up again on return.
    void Key(SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        e.key.windowID = SDL_GetWindowID(window->sdlWindow());
        Send(e);
        e.type = SDL_KEYUP;
        Send(e);
    }
    void Wheel(Vec2 over, int notches) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window->sdlWindow());
        e.motion.x = static_cast<int>(over.x);
        e.motion.y = window->height() - static_cast<int>(over.y);
        // The wheel events below carry no position, so the pointer has to be over the list before
        // they are sent.
        Send(e);
        // One event and one frame per notch, so -40 runs 40 frames after the motion. Negative
        // notches move towards the end of the list.
        for (int i = 0; i < std::abs(notches); ++i) {
            SDL_Event w{};
            w.type = SDL_MOUSEWHEEL;
            w.wheel.windowID = e.motion.windowID;
            w.wheel.y = notches < 0 ? -1 : 1;
            Send(w);
        }
    }
    // Presses without releasing, moves in four equal steps with the button held, then releases at
    // the end point. A drag of two rows thus moves half a row per frame.
    void Drag(Vec2 from, Vec2 to) {
        Click(from, false);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window->sdlWindow());
        // SDL reports the buttons held during a motion in this mask; it marks the movement as a
        // drag with the left button.
        e.motion.state = SDL_BUTTON_LMASK;
        for (int i = 1; i <= 4; ++i) {
            // Steps of 1/4, 2/4, 3/4 and 4/4 of the way, so the last motion is exactly at `to`,
            // where the release follows.
            const Vec2 p = from + (to - from) * (static_cast<float>(i) / 4);
            e.motion.x = static_cast<int>(p.x);
            e.motion.y = window->height() - static_cast<int>(p.y);
            Send(e);
        }
        SDL_Event up{};
        up.type = SDL_MOUSEBUTTONUP;
        up.button.windowID = e.motion.windowID;
        up.button.button = SDL_BUTTON_LEFT;
        up.button.state = SDL_RELEASED;
        up.button.x = static_cast<int>(to.x);
        up.button.y = window->height() - static_cast<int>(to.y);
        Send(up);
    }
};

TEST_F(ListDialogFixture, ATappedRowIsChosenWithSelectOrASecondTap) {
    Click(ButtonCentre(0));
    EXPECT_TRUE(open()) << "Select with no row highlighted does nothing";
    Click(RowCentre(1, 0));
    EXPECT_TRUE(open()) << "one tap only highlights";
    // Row 1 is highlighted at this point. Tapping a different row moves the highlight instead of
    // counting as the second tap that chooses.
    Click(RowCentre(2, 0));
    Click(ButtonCentre(0));
    EXPECT_FALSE(open());
    EXPECT_EQ(answers, (std::vector<std::string>{"row 2"})) << "the last highlighted row";
}

TEST_F(ListDialogFixture, ASecondTapOnTheHighlightedRowChoosesIt) {
    Click(RowCentre(3, 0));
    // The same row again, this time without Select: the second tap alone must call onChoose with
    // 3.
    Click(RowCentre(3, 0));
    EXPECT_EQ(answers, (std::vector<std::string>{"row 3"}));
}

TEST_F(ListDialogFixture, CancelAnswersTheDialogWithoutARow) {
    // A row is highlighted first to show that Cancel ignores it: one "cancel" and no row may be
    // recorded.
    Click(RowCentre(0, 0));
    Click(ButtonCentre(1));
    EXPECT_FALSE(open());
    EXPECT_EQ(answers, (std::vector<std::string>{"cancel"}));
}

TEST_F(ListDialogFixture, AfterScrollingTheRowsInViewAreTheOnesTapped) {
    const float end = layout.maxScroll();
    ASSERT_GT(end, 0);
    Wheel(RowCentre(0, 0), -40);  // far past the end: the scroll stops at the last row
    // Four pixels below the list's upper edge, so the tap hits whichever row the scroll has
    // brought to the top.
    const Vec2 top = Point((layout.list.x0 + layout.list.x1) / 2, layout.list.y0 + 4);
    Click(top);
    Click(top);
    ASSERT_EQ(answers.size(), 1u);
    // Rounds the list height to whole rows. At the end of the scroll the last `shown` rows are in
    // view, so the first of them is 12 - shown; if four fitted, that would be row 8.
    const int shown = static_cast<int>(layout.list.height() / layout.rowHeight + 0.5f);
    EXPECT_EQ(answers[0], "row " + std::to_string(12 - shown)) << "the first row in view at the end of the list";
}

TEST_F(ListDialogFixture, DraggingTheRowsScrollsThemAndIsNoTap) {
    // Starts four pixels above the list's lower edge, which leaves room to move up. Engine y grows
    // upwards, so adding to y moves the pointer up and scrolls towards later rows.
    const Vec2 bottom = Point((layout.list.x0 + layout.list.x1) / 2, layout.list.y1 - 4);
    // Up by two rows: the rows follow the pointer.
    Drag(bottom, bottom + Vec2(0, 2 * layout.rowHeight));
    EXPECT_TRUE(open()) << "a drag chooses nothing";
    // Scrolled by two rows, row 2 lies where row 0 was at the start. Had the list not moved, this
    // tap would hit row 0 and the answer would differ.
    Click(RowCentre(2, 2 * layout.rowHeight));
    Click(ButtonCentre(0));
    EXPECT_EQ(answers, (std::vector<std::string>{"row 2"}));
}

TEST_F(ListDialogFixture, KeysMoveTheHighlightChooseAndCancel) {
    // With nothing highlighted, the first Down goes to row 0. The sequence then runs 1, back to 0
    // and 1 again, so Return chooses row 1.
    Key(SDL_SCANCODE_DOWN);
    Key(SDL_SCANCODE_DOWN);
    Key(SDL_SCANCODE_UP);
    Key(SDL_SCANCODE_DOWN);
    Key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(answers, (std::vector<std::string>{"row 1"}));

    // Return has closed the fixture's dialog, so Escape is tried on a second one, with a clean
    // record.
    answers.clear();
    DialogList list;
    list.rows.push_back({"Only", "", "", {}});
    list.onChoose = [this](int row) { answers.push_back("row " + std::to_string(row)); };
    Platform::Current().dialogs().ShowList({"Again", "", {{"Cancel", [this] { answers.push_back("cancel"); }}}},
                                           std::move(list));
    engine->RunFrame();
    // What the game reads of Escape in the frame the dialog takes it.
    struct EscapeWatch : Behaviour {
        int seen = 0;
        // Adds 1 in a frame where Escape has just gone down and 0 otherwise, so it counts presses
        // and not the time held.
        void Update() override { seen += Input::Current().GetKeyDown(engine::Key::Escape); }
    };
    auto* watch = GameObject::Create("EscapeWatch")->AddComponent<EscapeWatch>();
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(answers, (std::vector<std::string>{"cancel"}));
    EXPECT_TRUE(Platform::Current().dialogs().empty());
    EXPECT_EQ(watch->seen, 0) << "the Escape that closed the dialog reached the game too";
    // The control for the check above: the same key now counts, so the earlier zero was not due to
    // a watcher that never ran.
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(watch->seen, 1) << "with no dialog open Escape is the game's";
}

// A click on the interface needs its press as well as its release there. Here the dialog closes
// between the two, so the press must still count as the dialog's.
TEST_F(ListDialogFixture, APressThatBeganUnderTheDialogIsNoTapOnTheInterface) {
    const Vec2 underneath{60, 80};  // the demo button, beside the dialog's panel
    const window::PixelBox& panel = layout.panel;
    // The panel's box counts from the top left, so y is flipped for the test: 360 - 80 = 280. Were
    // the point inside the panel, the press would test something else.
    ASSERT_FALSE(panel.Contains(underneath.x, static_cast<float>(window->height()) - underneath.y));
    scene.clicks = 0;
    Click(underneath, false);
    // Closes the dialog while the mouse button is still held down.
    Key(SDL_SCANCODE_ESCAPE);
    ASSERT_FALSE(open());
    SDL_Event up{};
    up.type = SDL_MOUSEBUTTONUP;
    up.button.windowID = SDL_GetWindowID(window->sdlWindow());
    up.button.button = SDL_BUTTON_LEFT;
    up.button.state = SDL_RELEASED;
    up.button.x = static_cast<int>(underneath.x);
    up.button.y = window->height() - static_cast<int>(underneath.y);
    // Released exactly where the press was made, now over an uncovered button, so nothing but the
    // start of the press tells it from a click.
    Send(up);
    EXPECT_EQ(scene.clicks, 0) << "the press began while the dialog covered the interface";
    Click(underneath);
    EXPECT_EQ(scene.clicks, 1) << "the next press is the interface's again";
}

TEST_F(ListDialogFixture, TheRowsAndTheirPicturesAreDrawnOverADimmedInterface) {
    // A plain red picture for the first row, arriving after the dialog opened.
    window::CapturedImage red;
    red.width = 32;
    red.height = 18;
    red.pixels.assign(32 * 18, Color32{220, 20, 20, 255});
    // The picture is handed over as encoded PNG bytes, and the call must accept them for row 0 of
    // a dialog that is already open.
    ASSERT_TRUE(Platform::Current().dialogs().SetRowImage(id, 0, window::EncodePng(red)));
    engine->RunFrame();
    const window::CapturedImage img = window->Capture();
    const window::PixelBox row = layout.Row(0, 0);
    int reds = 0;
    // The layout counts rows from the top and the capture from the bottom, hence img.height - 1 -
    // y below. The scan is twice the row's height wide, enough for a picture of 32 by 18 (about
    // 1.78 to 1) as tall as the row.
    for (int y = static_cast<int>(row.y0); y < static_cast<int>(row.y1); ++y)
        for (int x = static_cast<int>(row.x0); x < static_cast<int>(row.x0 + row.height() * 2); ++x) {
            const Color32 p = At(img, x, img.height - 1 - y);
            // The limits leave room around the source colour 220, 20, 20 for scaling and blending.
            reds += p.r > 180 && p.g < 60 && p.b < 60;
        }
    EXPECT_GT(reds, 100) << "the row's picture is not drawn";
    // Beside the panel the interface shows through, darker than without the dialog.
    Platform::Current().dialogs().Close(id);
    engine->RunFrame();
    const window::CapturedImage plain = window->Capture();
    // The same point near the top left corner in both captures, with the dialog and without it, so
    // the dimming is the difference measured.
    const Color32 dimmed = At(img, 5, img.height - 5), sky = At(plain, 5, plain.height - 5);
    // On the scale of 0 to 765 the dimmed pixel has to be more than 60 darker, beyond slight
    // variation between frames.
    EXPECT_LT(dimmed.r + dimmed.g + dimmed.b + 60, sky.r + sky.g + sky.b);
}

TEST_F(WindowFixture, DragsMoveTheSlider) {
    const Rect r = scene.sliderRect;
    const Uint32 id = SDL_GetWindowID(window->sdlWindow());
    const int y = window->height() - static_cast<int>(r.y + r.height / 2);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    // In SDL's order: type, timestamp, window, mouse, button, state, clicks, padding, x, y. The
    // press lands two pixels inside the left end.
    e.button = {SDL_MOUSEBUTTONDOWN, 0, id, 0, SDL_BUTTON_LEFT, SDL_PRESSED, 1, 0, static_cast<int>(r.x + 2), y};
    SDL_PushEvent(&e);
    engine->RunFrame();
    // Read after the press alone, so it shows that pressing already moves the handle to the
    // pointer.
    const float atStart = scene.slider->value();
    // The last step, 1.05, lies beyond the right end, so the value has to stop at 1 and the drag
    // must go on outside the rectangle.
    for (float along : {0.1f, 0.4f, 0.7f, 1.05f}) {
        const int x = static_cast<int>(r.x + r.width * along);
        SDL_Event m{};
        m.motion = {SDL_MOUSEMOTION, 0, id, 0, SDL_BUTTON_LMASK, x, y, 40, 0};
        SDL_PushEvent(&m);
        engine->RunFrame();
    }
    // The release reuses the press event and so still reports the left end. The slider must keep
    // the value from the last motion.
    e.button.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    engine->RunFrame();
    EXPECT_LT(atStart, 0.1f);
    EXPECT_FLOAT_EQ(scene.slider->value(), 1.0f) << "dragged past the right end";
}

TEST_F(WindowFixture, OutlinesCullingAndRenderTargets) {
    // Levels 2 and 3 lie on either side of the step at which outlines begin to be drawn.
    Platform::Current().quality().SetLevel(2);
    engine->RunFrame();
    EXPECT_EQ(window->drawStats().outlineDraws, 0);
    Platform::Current().quality().SetLevel(3);
    engine->RunFrame();
    EXPECT_GT(window->drawStats().outlineDraws, 0) << "the toon paint asks for an outline";

    // A far object on its own layer, then a culling distance for that layer.
    GameObject* far = GameObject::Find("Cabin");
    ASSERT_NE(far, nullptr);
    // A layer of its own lets the distance set below affect this object and leave the rest alone.
    far->layer = 9;
    engine->RunFrame();
    const int drawn = window->drawStats().meshDraws;
    // One entry for each of 32 layers. The zeros set no limit, which is why the draw count below
    // drops by exactly one.
    Camera::main()->layerCullDistances.assign(32, 0);
    Camera::main()->layerCullDistances[9] = 2;
    engine->RunFrame();
    EXPECT_EQ(window->drawStats().meshDraws, drawn - 1);

    // A camera drawing into a render texture on request.
    auto target = std::make_shared<RenderTexture>(64, 32);
    target->name = "Mirror";
    RenderSystem::Get().renderTextures().Add("Demo/Mirror", target);
    GameObject* mirror = GameObject::Create("Mirror Camera");
    mirror->transform().SetLocalPosition({0, 2, -6});
    auto* cam = mirror->AddComponent<Camera>();
    cam->targetTexture = "Demo/Mirror";
    // Disabled, so the ordinary frame loop leaves it out and the target's version stays 0 until
    // Render() asks for a picture.
    cam->SetEnabled(false);
    engine->RunFrame();
    EXPECT_EQ(target->version(), 0u) << "a disabled camera draws only when asked";
    cam->Render();
    engine->RunFrame();
    ASSERT_EQ(target->pixels().size(), 64u * 32u);
    std::set<std::uint32_t> colours;
    for (Color32 p : target->pixels()) colours.insert(std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | p.b);
    EXPECT_GT(colours.size(), 3u) << "the render texture holds the camera's view";
    // Two frames have run with this camera but one picture was asked for, so the request must not
    // repeat.
    EXPECT_EQ(cam->drawCount(), 1);
}

TEST_F(WindowFixture, ADropdownShowsItsArrowAtTheRightEndOfItsBox) {
    const Rect r{300, 120, 200, 40};
    GameObject* box = CreateUiObject("Quality", &GameObject::Find("Canvas")->transform());
    // Both anchors are at the canvas's bottom left, so the position is the box's centre: for 300,
    // 120, 200, 40 that is (400, 140).
    static_cast<RectTransform&>(box->transform())
        .SetPlacement({0, 0}, {0, 0}, {r.x + r.width / 2, r.y + r.height / 2}, {r.width, r.height});
    // Nearly black: about 20, 20 and 26 of 255, a sum near 66, which stays under the limit of 100
    // used for the box below.
    box->AddComponent<Image>()->color = {0.08f, 0.08f, 0.1f, 1};
    auto* dropdown = box->AddComponent<Dropdown>();
    engine->RunFrame();
    const auto brightness = [&](const window::CapturedImage& img, float x) {
        const Color32 p = At(img, static_cast<int>(x), static_cast<int>(r.y + r.height / 2));
        return p.r + p.g + p.b;
    };
    // The arrow's middle is 0.45 of the height in from the right end: 300 + 200 - 18 = 482.
    const float arrow = r.x + r.width - r.height * 0.45f;
    window::CapturedImage img = window->Capture();
    EXPECT_GT(brightness(img, arrow), 600) << "no arrow where the box ends";
    EXPECT_LT(brightness(img, r.x + r.width * 0.3f), 100) << "the box itself stays dark";
    const int usable = brightness(img, arrow);

    // Compared with the brightness measured while usable, so the test fixes no exact faded colour.
    dropdown->interactable = false;
    engine->RunFrame();
    img = window->Capture();
    EXPECT_LT(brightness(img, arrow), usable) << "an unusable drop-down's arrow is faded";
}

TEST_F(WindowFixture, KeysAndMouseReachInput) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_W;
    e.key.windowID = SDL_GetWindowID(window->sdlWindow());
    SDL_PushEvent(&e);
    engine->RunFrame();
    EXPECT_TRUE(Input::Current().GetKey(Key::W));
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    engine->RunFrame();
    EXPECT_FALSE(Input::Current().GetKey(Key::W));

    // The button is left held, since the touch it stands for would end with the release. The
    // positions below are allowed one pixel of rounding.
    Click({300, 200}, false);
    ASSERT_EQ(Input::Current().touchCount(), 1) << "the held mouse button is a touch";
    EXPECT_NEAR(Input::Current().touches()[0].position.x, 300, 1);
    EXPECT_NEAR(Input::Current().touches()[0].position.y, 200, 1);
    EXPECT_TRUE(Input::Current().GetMouseButton(0));
}

TEST_F(WindowFixture, FingersAreTouches) {
    const Uint32 id = SDL_GetWindowID(window->sdlWindow());
    auto finger = [&](Uint32 type, SDL_FingerID f, float x, float y) {
        SDL_Event e{};
        // In SDL's order: type, timestamp, touch device, finger, x, y, dx, dy, pressure, window.
        // Finger positions are fractions of the window from the top left.
        e.tfinger = {type, 0, 1, f, x, y, 0, 0, 1, id};
        SDL_PushEvent(&e);
    };
    finger(SDL_FINGERDOWN, 5, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 6, 0.75f, 0.25f);
    engine->RunFrame();
    ASSERT_EQ(Input::Current().touchCount(), 2);
    // Finger 6 went down second, so it is entry 1. Its y of 0.25 from the top is 0.75 from the
    // bottom, 270 of 360.
    EXPECT_NEAR(Input::Current().touches()[1].position.x, 0.75f * window->width(), 1);
    EXPECT_NEAR(Input::Current().touches()[1].position.y, 0.75f * window->height(), 1) << "from the bottom";
    finger(SDL_FINGERUP, 5, 0.25f, 0.5f);
    finger(SDL_FINGERUP, 6, 0.75f, 0.25f);
    engine->RunFrame();
    // The count is checked after a second frame, which leaves room for touches still listed in the
    // frame in which they end.
    engine->RunFrame();
    EXPECT_EQ(Input::Current().touchCount(), 0);
}

TEST_F(WindowFixture, AGameControllerDrivesTheNamedAxesAndButtons) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = 0x045e;    // an Xbox One pad
    desc.product_id = 0x02ea;
    desc.name = "Virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    // A negative index means SDL could not make a virtual device here, so the test is skipped
    // rather than failed.
    if (index < 0) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    // Gives the engine a frame to notice the new device before its name is asked for.
    engine->RunFrame();
    auto names = Input::Current().GetJoystickNames();
    ASSERT_EQ(names.size(), 1u);
    // The description says "Virtual pad", so a name with "Xbox" in it must come from the vendor
    // and product ids.
    EXPECT_NE(names[0].find("Xbox"), std::string::npos) << names[0];

    // The ends of SDL's axis range are uneven, 32767 and -32768, yet the engine's values must come
    // out as 1 and -1.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    // Values set on a virtual pad take effect at the next joystick update, so one is run before
    // the frame that reads them.
    SDL_JoystickUpdate();
    engine->RunFrame();
    EXPECT_FLOAT_EQ(Input::Current().GetAxis("Right Trigger"), 1);
    EXPECT_FLOAT_EQ(Input::Current().GetAxis("Horizontal"), -1);
    EXPECT_TRUE(Input::Current().GetButton("Fire1"));

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    engine->RunFrame();
    EXPECT_TRUE(Input::Current().GetJoystickNames().empty());
}

TEST_F(WindowFixture, StyledRunsKeepTheirColours) {
    GameObject* canvas = GameObject::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    GameObject* go = CreateUiObject("Styled", &canvas->transform());
    // Centred on (320, 200) and 400 by 80 in size, so the box spans x 120 to 520 and y 160 to 240,
    // the area scanned below.
    static_cast<RectTransform&>(go->transform()).SetPlacement({0, 0}, {0, 0}, {320, 200}, {400, 80});
    auto* text = go->AddComponent<Text>();
    text->text = "<color=#FF0000>RED</color> <b><color=#00FF00>GREEN</color></b>";
    text->fontSize = 48;
    text->alignment = TextAnchor::MiddleCenter;
    // Lets the line run past the box rather than wrap, so both words stay on one line.
    text->horizontalOverflow = HorizontalWrapMode::Overflow;
    engine->RunFrame();
    window::CapturedImage img = window->Capture();
    int red = 0, green = 0;
    for (int y = 160; y < 240; ++y)
        for (int x = 120; x < 520; ++x) {
            Color32 p = At(img, x, y);
            // Strict limits count strokes in nearly full colour and leave out edges blended with
            // the background.
            red += p.r > 200 && p.g < 60 && p.b < 60;
            green += p.g > 200 && p.r < 60 && p.b < 60;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(green, 20);
}

TEST_F(WindowFixture, QualityLevelChangesThePicture) {
    Platform::Current().quality().SetLevel(0);
    // No frame is run between the two captures, so the difference must come from the quality level
    // and not from movement in the scene.
    window::CapturedImage low = window->Capture();
    Platform::Current().quality().SetLevel(5);
    window::CapturedImage high = window->Capture();
    ASSERT_EQ(low.pixels.size(), high.pixels.size());
    long long differ = 0;
    for (std::size_t i = 0; i < low.pixels.size(); ++i)
        differ += low.pixels[i].r != high.pixels[i].r || low.pixels[i].g != high.pixels[i].g;
    // More than one pixel in fifty has to differ in red or green: 4608 of the 230400 in a 640 by
    // 360 frame.
    EXPECT_GT(differ, static_cast<long long>(low.pixels.size()) / 50);
}

TEST_F(WindowFixture, CapturesAtTheAskedWidthAsPng) {
    window::CapturedImage img = window->Capture(320);
    EXPECT_EQ(img.width, 320);
    EXPECT_EQ(img.height, 180);
    std::vector<std::uint8_t> png = window::EncodePng(img);
    // A PNG begins with a signature of eight bytes, the second to fourth of which spell "PNG", so
    // a real file is longer than that.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(png[2], 'N');
}

TEST_F(WindowFixture, PhotosGoToTheGalleryThroughThePlatform) {
    testing_support::TempFolder dir;
    const auto folder = dir / "Pictures";
    // The saver refers to the local folder, so it may be called only while this test body runs.
    Platform::Current().gallery().SetScreenshotSaver([&](std::string_view name, int width) {
        return window->SaveScreenshot(name, width, folder).ok;
    });
    EXPECT_TRUE(Platform::Current().gallery().SaveScreenshot("Photo_1", 320));
    const auto saved = folder / "Photo_1.png";
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_GT(std::filesystem::file_size(saved), 100u);
    // From inside Pictures this name would lead to the parent folder, so that is where the check
    // below looks for a stray file.
    EXPECT_FALSE(Platform::Current().gallery().SaveScreenshot("../escape", 320)) << "plain names only";
    EXPECT_FALSE(std::filesystem::exists(dir / "escape.png"));
}

TEST_F(WindowFixture, AMissingImageShowsAsALabelledPlaceholder) {
    // Two images side by side on the canvas: one names no sprite (a plain white fill,
    // as authored), the other a sprite that does not exist.
    Transform* canvas = nullptr;
    for (GameObject* go : GameObject::AllObjects(false))
        if (go->name == "Canvas") canvas = &go->transform();
    ASSERT_TRUE(canvas);
    // Both are 120 wide, covering x 320 to 440 and 460 to 580, so a gap of 20 keeps one out of the
    // other's scan.
    struct Case { const char* sprite; float x; } cases[] = {{"", 380}, {"UI/NoSuchImage", 520}};
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create(std::string("Image ") + c.sprite);
        // Added before the placement because the static_cast below relies on the object's
        // transform being a RectTransform.
        go->AddComponent<RectTransform>();
        go->transform().SetParent(canvas, false);
        static_cast<RectTransform&>(go->transform()).SetPlacement({0, 0}, {0, 0}, {c.x, 200}, {120, 60});
        go->AddComponent<Image>()->sprite = c.sprite;
    }
    engine->RunFrames(2);
    window::CapturedImage img = window->Capture();
    struct Seen { int magenta = 0, white = 0, other = 0; };
    auto look = [&](float cx) {
        Seen s;
        // Scans 110 by 50 pixels, 5500 in all, just inside the 120 by 60 image. The plain one must
        // therefore be white nearly throughout to exceed 5000.
        for (int y = 175; y < 225; ++y)
            for (int x = static_cast<int>(cx) - 55; x < static_cast<int>(cx) + 55; ++x) {
                Color32 p = At(img, x, y);
                if (p.r > 150 && p.g < 110 && p.b > 150) ++s.magenta;
                else if (p.r > 245 && p.g > 245 && p.b > 245) ++s.white;
                else ++s.other;
            }
        return s;
    };
    const Seen plain = look(cases[0].x), missing = look(cases[1].x);
    EXPECT_EQ(plain.magenta, 0);
    EXPECT_GT(plain.white, 5000) << "the image without a sprite is a plain fill";
    EXPECT_GT(missing.magenta, 200) << "no outline or cross in the placeholder";
    EXPECT_LT(missing.white, 2000) << "the missing image is a blank white box";
    EXPECT_GT(missing.other, 1000) << "no dark fill or label in the placeholder";
}

// World texts lie on their planes: read from the side they face, hidden by what
// stands between them and the eye, not drawn from behind.
TEST_F(WindowFixture, WorldTextsAreHiddenByWhatStandsInFront) {
    auto text = [](const char* name, Vec3 at, float yaw) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetLocalPosition(at);
        go->transform().SetLocalEulerAngles({0, yaw, 0});
        auto* t = go->AddComponent<TextMesh>();
        t->text = "PLATE";
        t->fontSize = 72;
        t->alignment = TextAlignment::Center;
        t->color = {1, 0, 1, 1};
    };
    struct Case {
        const char* name;
        Vec3 at;
        float yaw;
        bool shown;
    } cases[] = {{"Facing", {-3.5f, 2.2f, 2}, 0, true},
                 {"Behind a wall", {3.5f, 2.2f, 4}, 0, false},
                 {"Turned away", {0, 2.6f, 4}, 180, false}};
    for (const Case& c : cases) text(c.name, c.at, c.yaw);
    GameObject* wall = GameObject::Create("Wall");
    // Shares x and y with the text at z 4 but stands at z 2.5, between it and the camera.
    wall->transform().SetLocalPosition({3.5f, 2.2f, 2.5f});
    wall->transform().SetLocalScale({4, 2, 0.2f});
    wall->AddComponent<MeshFilter>()->SetSharedMesh(CreatePrimitiveMesh(PrimitiveType::Box));
    wall->AddComponent<MeshRenderer>()->sharedMaterials = {"Demo/Tyre"};
    engine->RunFrames(2);
    window::CapturedImage img = window->Capture();
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    for (const Case& c : cases) {
        // Projects the text's centre to screen pixels, and the scan around it is cut to the image
        // so that At() stays within the picture.
        const Vec3 s = cam->WorldToScreenPoint(c.at);
        int magenta = 0;
        for (int y = std::max(0, static_cast<int>(s.y) - 30); y < std::min(img.height, static_cast<int>(s.y) + 30); ++y)
            for (int x = std::max(0, static_cast<int>(s.x) - 60); x < std::min(img.width, static_cast<int>(s.x) + 60); ++x) {
                const Color32 p = At(img, x, y);
                if (p.r > 200 && p.g < 80 && p.b > 200) ++magenta;
            }
        // Works in both directions: a shown text needs more than 20 magenta pixels, and a hidden
        // one may have at most that many.
        EXPECT_EQ(magenta > 20, c.shown) << c.name << ": " << magenta << " magenta pixels";
    }
    EXPECT_GT(window->drawStats().glyphs, 0);
}

}  // namespace
}  // namespace engine::test
