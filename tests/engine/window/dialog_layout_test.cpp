/*
 * Checks the geometry of a list dialog without drawing it. ListOf makes a dialog with a given
 * number of rows, LayOutListDialog turns it and a screen size into boxes, and the tests compare
 * those boxes and ask which row lies under a point at a given scroll. Coordinates are pixels with
 * y growing downwards, and scroll is a distance in pixels from the top of the rows.
 */
#include "engine/window/dialog_layout.h"

#include <gtest/gtest.h>

namespace engine::window {
namespace {

// Any `ownButtons` above one gives two buttons, and anything else gives one. The optional list is
// created even for no rows, so an empty list still counts as a list dialog.
OpenDialog ListOf(int rows, int ownButtons) {
    OpenDialog d;
    d.id = 1;
    d.def.title = "Cloud Saves";
    d.def.buttons.push_back({"Cancel", {}});
    if (ownButtons > 1) d.def.buttons.push_back({"New", {}});
    d.list.emplace();
    for (int i = 0; i < rows; ++i) d.list->rows.push_back({"Slot-" + std::to_string(i + 1), "", "", {}});
    return d;
}

// Edges that touch count as inside.
bool Inside(const PixelBox& inner, const PixelBox& outer) {
    return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 && inner.y1 <= outer.y1;
}

TEST(ListDialogLayout, FitsTheScreenWithTheButtonsBelowTheRows) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{640, 360}, std::pair{1920, 1080}, std::pair{800, 600}}) {
        const ListDialogLayout l = LayOutListDialog(w, h, ListOf(15, 2));
        const PixelBox screen{0, 0, static_cast<float>(w), static_cast<float>(h)};
        EXPECT_TRUE(Inside(l.panel, screen)) << w << "x" << h;
        EXPECT_TRUE(Inside(l.list, l.panel)) << w << "x" << h;
        EXPECT_LE(l.title.y1, l.list.y0) << w << "x" << h;
        // The dialog's own two buttons plus the choose button, which is stored first although it
        // stands rightmost.
        ASSERT_EQ(l.buttons.size(), 3u);
        for (const PixelBox& b : l.buttons) {
            EXPECT_TRUE(Inside(b, l.panel)) << w << "x" << h;
            EXPECT_GE(b.y0, l.list.y1) << w << "x" << h;
        }
        // The choose button at the right end, the dialog's own buttons before it in their order.
        EXPECT_LT(l.buttons[1].x1, l.buttons[2].x0);
        EXPECT_LT(l.buttons[2].x1, l.buttons[0].x0);
        EXPECT_GT(l.maxScroll(), 0) << "fifteen rows do not all fit";
    }
}

TEST(ListDialogLayout, RowsScrolledOutOfViewAreNotUnderAnyPoint) {
    const ListDialogLayout l = LayOutListDialog(1280, 720, ListOf(15, 1));
    const float x = (l.list.x0 + l.list.x1) / 2;
    // Adding a half rounds to the nearest whole row, so a quotient just below a whole number does
    // not lose one.
    const int shown = static_cast<int>(l.list.height() / l.rowHeight + 0.5f);
    EXPECT_EQ(l.maxScroll(), static_cast<float>(15 - shown) * l.rowHeight);
    EXPECT_EQ(l.RowAt(x, l.list.y0 + 1, 0), 0);
    EXPECT_EQ(l.RowAt(x, l.list.y1 - 1, 0), shown - 1);

    const float end = l.maxScroll();
    // At the end of the scroll the last `shown` rows are in view, so the top one is 15 - shown and
    // the bottom one is 14.
    EXPECT_EQ(l.RowAt(x, l.list.y0 + 1, end), 15 - shown) << "the first row shown once scrolled to the end";
    EXPECT_EQ(l.RowAt(x, l.list.y1 - 1, end), 14);
    // The first row now lies above the list: where it would be drawn takes no press.
    const PixelBox first = l.Row(0, end);
    EXPECT_LT(first.y1, l.list.y0);
    EXPECT_EQ(l.RowAt(x, (first.y0 + first.y1) / 2, end), -1);
    EXPECT_EQ(l.RowAt(l.list.x1 + 5, l.list.y0 + 1, end), -1) << "beside the list";

    EXPECT_EQ(l.ScrollToShow(14, 0), end);
    EXPECT_EQ(l.ScrollToShow(0, end), 0);
    EXPECT_EQ(l.ScrollToShow(1, l.rowHeight), l.rowHeight) << "a row in view leaves the scroll";
    // Counting from 0, row `shown` is the first one below the view, so the smallest scroll that
    // reveals it is one row.
    EXPECT_EQ(l.ScrollToShow(shown, 0), l.rowHeight) << "one row further moves by one row";
}

TEST(ListDialogLayout, AShortOrEmptyListNeitherScrollsNorHasRowsPastItsEnd) {
    for (int rows : {0, 2}) {
        const ListDialogLayout l = LayOutListDialog(1280, 720, ListOf(rows, 1));
        EXPECT_EQ(l.maxScroll(), 0) << rows;
        EXPECT_EQ(l.buttons.size(), 2u);
        // The point lies just above the list's lower edge. Two rows give 1 there, so the box ends
        // with its last row; no rows give -1, which also means no row.
        EXPECT_EQ(l.RowAt((l.list.x0 + l.list.x1) / 2, l.list.y1 - 1, 0), rows - 1) << rows;
    }
}

}  // namespace
}  // namespace engine::window
