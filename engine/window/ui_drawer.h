#pragma once
// UiDrawer: draws the interface trees with Dear ImGui's draw lists: every active,
// enabled graphic at its rectangle, in drawing order (root canvases by sorting
// order, then parents before children, siblings in order). Images with their
// sprites (filled images cut to their fill amount), raw images, texts in the
// bundled font at their shown size and alignment, and line graphs. World-space
// canvases are placed through the main camera. It only reads the widgets; touches
// reach them through the Input subsystem and the interface's own pointer handling.
// Over it all, the oldest open native dialog: a message with its buttons, or a
// list dialog laid out by LayOutListDialog with the rows' pictures decoded once.

#include <memory>
#include <vector>
#include <utility>
#include <optional>
#include <cstdint>

#include "engine/window/dialog_layout.h"

struct ImGuiContext;
struct ImFont;

namespace engine {
class Texture2D;
}

namespace engine::window {

namespace internal {
class GpuCache;
}

class UiDrawer {
public:
    explicit UiDrawer(internal::GpuCache& cache);   // the cache outlives the drawer
    ~UiDrawer();
    UiDrawer(const UiDrawer&) = delete;
    UiDrawer& operator=(const UiDrawer&) = delete;

    // Needs a current OpenGL 3.3 context. Also installs the font's measurement in
    // the interface, so best-fit sizes match what is drawn.
    bool Init();
    // Draws the interface over the screen of width x height pixels.
    void Draw(int width, int height);

    // The face texts are drawn in, and its glyph atlas once Init has built it.
    const ImFont* font() const { return font_; }
    unsigned fontTexture() const;

    int graphicsDrawn() const { return graphicsDrawn_; }

    // The native dialog's button under a point (pixels, top-left origin), as
    // the last drawn frame laid it out: the dialog's id and the button's index.
    std::optional<std::pair<std::uint32_t, int>> DialogButtonAt(float x, float y) const;
    // The player's hold on the open list dialog, which the window moves and the drawer shows.
    ListDialogView& listView() { return listView_; }

private:
    internal::GpuCache& cache_;
    ImGuiContext* context_ = nullptr;
    ImFont* font_ = nullptr;
    std::shared_ptr<ImFont*> liveFont_ = std::make_shared<ImFont*>(nullptr);   // read by the installed measure
    bool backendReady_ = false;
    int graphicsDrawn_ = 0;
    struct DialogButtonArea {
        std::uint32_t dialog = 0;
        int index = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    std::vector<DialogButtonArea> dialogButtons_;
    ListDialogView listView_;
    struct RowPicture {
        bool decoded = false;
        std::uint32_t revision = 0;
        std::shared_ptr<Texture2D> image;   // empty: none, or the bytes are no image
    };
    std::uint32_t picturesOf_ = 0;   // the dialog the pictures belong to
    std::vector<RowPicture> pictures_;
    void DrawDialog(int width, int height);
    void DrawListDialog(const OpenDialog& dialog, int width, int height);
    unsigned RowTexture(const OpenDialog& dialog, int row);
};

}  // namespace engine::window
