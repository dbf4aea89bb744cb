#pragma once
// ScrollRect: a scroll view. Its content rectangle moves inside the viewport when
// dragged or when the normalised position is set, and stays within it: 0 is the
// left (horizontal) or bottom (vertical) end, 1 the right or top end.

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/ui/rect_transform.h"

namespace engine {

template <class T> class TypeRegistrar;

class ScrollRect final : public Behaviour {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;        // the own rectangle when empty
    bool horizontal = true;
    bool vertical = true;
    Event<> onValueChanged;

    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 value);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);

    // A drag by `delta` in the viewport's units, kept within the content's range.
    // Ignored (false) when not active and enabled or without content.
    bool Scroll(Vec2 delta);

    static void Describe(TypeRegistrar<ScrollRect>& type);

private:
    RectTransform* View() const;
    // Content and view bounds in the view's local space.
    bool Bounds(Vec2& contentMin, Vec2& contentSize, Vec2& viewMin, Vec2& viewSize) const;
    void ClampContent();
};

}  // namespace engine
