#pragma once
// Where the parts of a list dialog lie on a screen, and what the player has
// done with it so far (the highlighted row, how far the rows are scrolled).
// The drawer draws by this layout and the window answers presses by it, so a
// press lands on what was drawn. Pixels from the top left.

#include <cstdint>
#include <vector>

#include "engine/platform/dialogs.h"

namespace engine::window {

struct PixelBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

struct ListDialogLayout {
    float scale = 1;          // 1 at 720 pixels high
    PixelBox panel;
    PixelBox title;
    PixelBox list;            // the window the rows scroll in
    float rowHeight = 0;
    int rowCount = 0;
    // The choose button, then the dialog's own buttons in their order.
    std::vector<PixelBox> buttons;

    float maxScroll() const;
    // Row `index` with the rows scrolled by `scroll`; it may lie outside `list`.
    PixelBox Row(int index, float scroll) const;
    // The row shown under a point; -1 outside the list or past the last row.
    int RowAt(float x, float y, float scroll) const;
    // The scroll that brings row `index` whole into view, moving as little as it can.
    float ScrollToShow(int index, float scroll) const;
};

ListDialogLayout LayOutListDialog(int width, int height, const OpenDialog& dialog);

// The player's hold on the open list dialog.
struct ListDialogView {
    std::uint32_t dialog = 0;  // whose view this is; another dialog starts afresh
    int highlighted = -1;
    float scroll = 0;
    // A press that began over the rows: a tap when it lifts where it began,
    // a drag of the rows once it moves further than a few pixels.
    bool pressing = false;
    bool dragging = false;
    int pressedRow = -1;
    float pressY = 0, pressScroll = 0;
};

}  // namespace engine::window
