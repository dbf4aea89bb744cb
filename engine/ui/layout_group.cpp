/*
 * Arranges the child rectangles of a group in a row, a column or a grid. LayoutChildren picks the
 * children that take part; Arrange measures them with ItemFor and leaves the arithmetic to
 * LayoutAlong and LayoutAcross, while the grid's Rebuild works out its cells itself. Both finish
 * in Place, which takes distances from the group's top left corner with y growing downwards. Sizes
 * are read from the group's own rectangle at the time of the call, so that rectangle has to be
 * settled before its children are arranged.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/internal/layout_math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

ENGINE_REGISTER_ENUM(GridConstraint, {{"Flexible", GridConstraint::Flexible},
                                      {"FixedColumnCount", GridConstraint::FixedColumnCount},
                                      {"FixedRowCount", GridConstraint::FixedRowCount}});

ENGINE_REGISTER_COMPONENT(LayoutElement) { LayoutElement::Describe(type); }
ENGINE_REGISTER_COMPONENT(LayoutGroup) { LayoutGroup::Describe(type); }
ENGINE_REGISTER_COMPONENT(HorizontalOrVerticalLayoutGroup) { HorizontalOrVerticalLayoutGroup::Describe(type); }
ENGINE_REGISTER_COMPONENT(HorizontalLayoutGroup) { HorizontalLayoutGroup::Describe(type); }
ENGINE_REGISTER_COMPONENT(VerticalLayoutGroup) { VerticalLayoutGroup::Describe(type); }
ENGINE_REGISTER_COMPONENT(GridLayoutGroup) { GridLayoutGroup::Describe(type); }

void LayoutElement::Describe(TypeRegistrar<LayoutElement>& type) {
    type.Field<&LayoutElement::ignoreLayout>("ignoreLayout")
        .Field<&LayoutElement::minWidth>("minWidth")
        .Field<&LayoutElement::minHeight>("minHeight")
        .Field<&LayoutElement::preferredWidth>("preferredWidth")
        .Field<&LayoutElement::preferredHeight>("preferredHeight")
        .Field<&LayoutElement::flexibleWidth>("flexibleWidth")
        .Field<&LayoutElement::flexibleHeight>("flexibleHeight");
}

void LayoutGroup::Describe(TypeRegistrar<LayoutGroup>& type) {
    type.Field<&LayoutGroup::paddingLeft>("paddingLeft")
        .Field<&LayoutGroup::paddingRight>("paddingRight")
        .Field<&LayoutGroup::paddingTop>("paddingTop")
        .Field<&LayoutGroup::paddingBottom>("paddingBottom")
        .Field<&LayoutGroup::childAlignment>("childAlignment");
}

void HorizontalOrVerticalLayoutGroup::Describe(TypeRegistrar<HorizontalOrVerticalLayoutGroup>& type) {
    type.Base<LayoutGroup>()
        .Field<&HorizontalOrVerticalLayoutGroup::spacing>("spacing")
        .Field<&HorizontalOrVerticalLayoutGroup::childForceExpandWidth>("childForceExpandWidth")
        .Field<&HorizontalOrVerticalLayoutGroup::childForceExpandHeight>("childForceExpandHeight")
        .Field<&HorizontalOrVerticalLayoutGroup::childControlWidth>("childControlWidth")
        .Field<&HorizontalOrVerticalLayoutGroup::childControlHeight>("childControlHeight");
}

void HorizontalLayoutGroup::Describe(TypeRegistrar<HorizontalLayoutGroup>& type) {
    type.Base<HorizontalOrVerticalLayoutGroup>();
}

void VerticalLayoutGroup::Describe(TypeRegistrar<VerticalLayoutGroup>& type) {
    type.Base<HorizontalOrVerticalLayoutGroup>();
}

void GridLayoutGroup::Describe(TypeRegistrar<GridLayoutGroup>& type) {
    type.Base<LayoutGroup>()
        .Field<&GridLayoutGroup::cellSize>("cellSize")
        .Field<&GridLayoutGroup::spacing>("spacing")
        .Field<&GridLayoutGroup::constraint>("constraint")
        .Field<&GridLayoutGroup::constraintCount>("constraintCount");
}

// Children keep their order in the transform, which becomes their order on screen. Only direct
// children are considered; deeper objects are left to groups of their own.
std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (Transform* child : transform().children()) {
        auto* rt = RectTransform::Of(child);
        if (!rt || !rt->gameObject().activeSelf()) continue;
        // A disabled LayoutElement has no say, so its ignoreLayout flag does not take the child
        // out of the layout.
        if (auto* le = rt->gameObject().GetComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout)
            continue;
        out.push_back(rt);
    }
    return out;
}

void LayoutGroup::Place(RectTransform& child, float x, float y, float w, float h) const {
    const Vec2 pivot = child.pivot();
    // Both anchors sit at the parent's top left corner, and the position given is that of the
    // pivot with y upwards, hence the minus sign. A child of 100 by 40 at x 10, y 20 with a
    // centred pivot goes to (10 + 50, -(20 + 20)) = (60, -40).
    child.SetPlacement({0, 1}, {0, 1}, {x + pivot.x * w, -(y + (1 - pivot.y) * h)}, {w, h});
}

namespace {

// Collects one child's sizes on one axis, later sources overriding earlier ones: the current
// rectangle, then an enabled Text's preferred size, then an enabled LayoutElement. A text
// preferring 120 with a preferredWidth of 80 ends at 80.
ui_internal::AxisItem ItemFor(const RectTransform& rt, bool vertical) {
    ui_internal::AxisItem item;
    const Rect r = rt.rect();
    item.current = vertical ? r.height : r.width;
    item.preferred = item.current;
    if (const Text* text = rt.gameObject().GetComponent<Text>(); text && text->enabled())
        item.preferred = vertical ? text->preferredHeight() : text->preferredWidth();
    if (const auto* le = rt.gameObject().GetComponent<LayoutElement>(); le && le->enabled()) {
        const float mn = vertical ? le->minHeight : le->minWidth;
        const float pref = vertical ? le->preferredHeight : le->preferredWidth;
        const float flex = vertical ? le->flexibleHeight : le->flexibleWidth;
        // A negative value means not set and leaves the earlier figure standing; 0 counts as set,
        // so a preferred size of 0 does override.
        if (mn >= 0) item.min = mn;
        if (pref >= 0) item.preferred = pref;
        if (flex >= 0) item.flexible = flex;
    }
    return item;
}

}  // namespace

// One routine serves rows and columns: main is the axis the children follow one another on, cross
// is the other, and vertical decides which of width and height plays which part.
void HorizontalOrVerticalLayoutGroup::Arrange(bool vertical) {
    const RectTransform* self = RectTransform::Of(&transform());
    if (!self) return;
    const auto children = LayoutChildren();
    if (children.empty()) return;
    const Rect r = self->rect();
    const Vec2 inner{r.width - static_cast<float>(paddingLeft + paddingRight),
                     r.height - static_cast<float>(paddingTop + paddingBottom)};
    const Vec2 align = AnchorFraction(childAlignment);

    // Every child is measured on both axes before the first Place call, so no measurement is taken
    // from a rectangle this pass has already changed.
    std::vector<ui_internal::AxisItem> along, across;
    for (RectTransform* c : children) {
        along.push_back(ItemFor(*c, vertical));
        across.push_back(ItemFor(*c, !vertical));
    }
    ui_internal::AxisRules main{vertical ? inner.y : inner.x, spacing, vertical ? align.y : align.x,
                                vertical ? childControlHeight : childControlWidth,
                                vertical ? childForceExpandHeight : childForceExpandWidth};
    // The same choices as above with the axes swapped. Spacing is 0 because children do not follow
    // one another on this axis, and LayoutAcross does not read it.
    ui_internal::AxisRules cross{vertical ? inner.x : inner.y, 0, vertical ? align.x : align.y,
                                 vertical ? childControlWidth : childControlHeight,
                                 vertical ? childForceExpandWidth : childForceExpandHeight};
    const auto mainSlots = ui_internal::LayoutAlong(along, main);
    const auto crossSlots = ui_internal::LayoutAcross(across, cross);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto& m = mainSlots[i];
        const auto& c = crossSlots[i];
        if (vertical)
            Place(*children[i], static_cast<float>(paddingLeft) + c.pos, static_cast<float>(paddingTop) + m.pos, c.size,
                  m.size);
        else
            Place(*children[i], static_cast<float>(paddingLeft) + m.pos, static_cast<float>(paddingTop) + c.pos, m.size,
                  c.size);
    }
}

// Fills the grid row by row from the top left, giving each child exactly cellSize whatever its own
// size or LayoutElement asks for. The column count is settled first, and rows, total size and
// start offset all follow from it.
void GridLayoutGroup::Rebuild() {
    const RectTransform* self = RectTransform::Of(&transform());
    if (!self) return;
    const auto children = LayoutChildren();
    if (children.empty()) return;
    const int n = static_cast<int>(children.size());
    const Rect r = self->rect();
    const Vec2 inner{r.width - static_cast<float>(paddingLeft + paddingRight),
                     r.height - static_cast<float>(paddingTop + paddingBottom)};

    int columns = 1;
    // Raised to at least 1 because it divides in the fixed row case.
    const int count = std::max(1, constraintCount);
    switch (constraint) {
        case GridConstraint::FixedColumnCount: columns = count; break;
        // Division rounded up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
        case GridConstraint::FixedRowCount: columns = (n + count - 1) / count; break;
        case GridConstraint::Flexible:
            // A cell and gap that add up to 0 or less cannot be divided by, so the grid stays at
            // one column. Otherwise one spacing is added to the width because the last column has
            // no gap after it: 320 wide with cells of 100 and gaps of 10 gives 330 / 110 = 3. The
            // 0.001 keeps an exact fit from losing a column to float rounding.
            if (cellSize.x + spacing.x > 0)
                columns = std::max(1, static_cast<int>(std::floor((inner.x + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
            break;
    }
    // No more columns than children, so that alignment works on the cells in use: 2 children in a
    // width for 5 are centred as a pair. The early return on no children keeps n at 1 or more, as
    // std::clamp needs.
    columns = std::clamp(columns, 1, n);
    const int rows = (n + columns - 1) / columns;
    const Vec2 needed{columns * cellSize.x + (columns - 1) * spacing.x, rows * cellSize.y + (rows - 1) * spacing.y};
    const Vec2 align = AnchorFraction(childAlignment);
    // The space left over is shared out by alignment: 400 wide with 320 needed starts 40 in when
    // centred. When the cells need more than there is, the offset turns negative and the grid
    // spills over the padding.
    const Vec2 start{static_cast<float>(paddingLeft) + (inner.x - needed.x) * align.x,
                     static_cast<float>(paddingTop) + (inner.y - needed.y) * align.y};
    for (int i = 0; i < n; ++i) {
        // With 3 columns, child 4 lands in column 1 of row 1, both counted from 0.
        const int col = i % columns, row = i / columns;
        Place(*children[static_cast<std::size_t>(i)], start.x + col * (cellSize.x + spacing.x),
              start.y + row * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
    }
}

}  // namespace engine
