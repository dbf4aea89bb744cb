#pragma once
// Layout groups arrange their active children: one after another down
// (VerticalLayoutGroup) or across (HorizontalLayoutGroup), or in a grid of equal
// cells (GridLayoutGroup). The interface pass runs them every frame, parents
// before children; Rebuild() runs one now. Children are anchored to the group's
// top-left corner. A child with a LayoutElement can give its sizes or be left out.

#include "engine/core/behaviour.h"
#include "engine/math/vec.h"
#include "engine/ui/text_anchor.h"

#include <vector>

namespace engine {

template <class T> class TypeRegistrar;
class RectTransform;

class LayoutElement final : public Behaviour {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;            // -1: not given
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;

    static void Describe(TypeRegistrar<LayoutElement>& type);
};

class LayoutGroup : public Behaviour {
public:
    int paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Places the children now.
    virtual void Rebuild() = 0;

    static void Describe(TypeRegistrar<LayoutGroup>& type);

protected:
    LayoutGroup() = default;
    // Active children with a RectTransform that take part, in sibling order.
    std::vector<RectTransform*> LayoutChildren() const;
    // Puts a child at (x, y) from the group's top-left inner corner (y downwards), w × h.
    void Place(RectTransform& child, float x, float y, float w, float h) const;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = false;
    bool childControlHeight = false;

    static void Describe(TypeRegistrar<HorizontalOrVerticalLayoutGroup>& type);

protected:
    HorizontalOrVerticalLayoutGroup() = default;
    void Arrange(bool vertical);
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    void Rebuild() override { Arrange(false); }
    static void Describe(TypeRegistrar<HorizontalLayoutGroup>& type);
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    void Rebuild() override { Arrange(true); }
    static void Describe(TypeRegistrar<VerticalLayoutGroup>& type);
};

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

class GridLayoutGroup final : public LayoutGroup {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    // Rows fill left to right, top to bottom.
    void Rebuild() override;
    static void Describe(TypeRegistrar<GridLayoutGroup>& type);
};

}  // namespace engine
