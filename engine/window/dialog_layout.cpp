/*
 * Turns a screen size and an open list dialog into boxes for its panel, title, row window and
 * buttons, and does the scroll arithmetic over them. LayOutListDialog derives every length from
 * one scale, and the row methods work from the boxes and row height it stores. The scroll is
 * passed in rather than kept here, as pixels by which the rows are shifted up, from 0 to
 * maxScroll().
 */
#include "engine/window/dialog_layout.h"

#include <algorithm>
#include <cmath>

namespace engine::window {
namespace {

constexpr int kMostRowsShown = 4;

}  // namespace

// Zero when the rows fit, so the clamps to [0, maxScroll()] keep a valid range.
float ListDialogLayout::maxScroll() const {
    return std::max(0.0f, static_cast<float>(rowCount) * rowHeight - list.height());
}

PixelBox ListDialogLayout::Row(int index, float scroll) const {
    const float top = list.y0 + static_cast<float>(index) * rowHeight - scroll;
    return {list.x0, top, list.x1, top + rowHeight};
}

// Inverse of Row: with 100 pixel rows scrolled by 150, a point 60 below the list top gives
// floor(2.1) = row 2. The height test guards the division on a default layout.
int ListDialogLayout::RowAt(float x, float y, float scroll) const {
    if (!list.Contains(x, y) || rowHeight <= 0) return -1;
    const int index = static_cast<int>(std::floor((y - list.y0 + scroll) / rowHeight));
    return index >= 0 && index < rowCount ? index : -1;
}

float ListDialogLayout::ScrollToShow(int index, float scroll) const {
    const float top = static_cast<float>(index) * rowHeight, bottom = top + rowHeight;
    if (top < scroll) scroll = top;
    else if (bottom > scroll + list.height()) scroll = bottom - list.height();
    return std::clamp(scroll, 0.0f, maxScroll());
}

ListDialogLayout LayOutListDialog(int width, int height, const OpenDialog& dialog) {
    ListDialogLayout l;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float s = std::max(0.5f, h / 720.0f);
    l.scale = s;
    l.rowHeight = 100 * s;
    l.rowCount = dialog.list ? static_cast<int>(dialog.list->rows.size()) : 0;
    const float pad = 24 * s, titleHeight = 36 * s, gap = 16 * s, buttonHeight = 60 * s;
    const float fixed = pad + titleHeight + gap + gap + buttonHeight + pad;
    // As many rows as the screen has room for, up to a few; at least one, which
    // an empty list fills with its message.
    const int room = static_cast<int>(std::floor((h - 20 * s - fixed) / l.rowHeight));
    // At 720 high the fixed parts take 176, so room is floor(5.24) = 5; ten rows then show 4 and
    // scroll up to 600.
    const int shown = std::clamp(std::min(room, std::max(1, l.rowCount)), 1, kMostRowsShown);
    const float panelWidth = std::min(820 * s, w - 40 * s);
    const float panelHeight = fixed + static_cast<float>(shown) * l.rowHeight;
    const float x0 = (w - panelWidth) / 2, y0 = std::max(10 * s, (h - panelHeight) / 2);
    l.panel = {x0, y0, x0 + panelWidth, y0 + panelHeight};
    l.title = {x0 + pad, y0 + pad, x0 + panelWidth - pad, y0 + pad + titleHeight};
    l.list = {x0 + pad, l.title.y1 + gap, x0 + panelWidth - pad, l.title.y1 + gap + static_cast<float>(shown) * l.rowHeight};

    // The choose button at the right end, the dialog's own ones before it.
    const int count = 1 + static_cast<int>(dialog.def.buttons.size());
    const float buttonGap = 16 * s;
    const float buttonWidth =
        std::min(220 * s, (l.list.width() - buttonGap * static_cast<float>(count - 1)) / static_cast<float>(count));
    const float by = l.list.y1 + gap;
    auto slot = [&](int fromRight) {
        const float right = l.list.x1 - static_cast<float>(fromRight) * (buttonWidth + buttonGap);
        return PixelBox{right - buttonWidth, by, right, by + buttonHeight};
    };
    l.buttons.push_back(slot(0));
    // Slots count from the right, so with two own buttons the first takes slot 2 and the second
    // slot 1, reading left to right.
    for (int i = 0; i < count - 1; ++i) l.buttons.push_back(slot(count - 1 - i));
    return l;
}

}  // namespace engine::window
