/*
 * Slides a content rectangle under a view, working in the view's local units. Bounds measures both
 * rectangles there, and reading, setting and dragging all start from those numbers. A move is
 * turned through world space into the units of the content's parent and added to the anchored
 * position, then the change handlers run. No scroll position is stored: it is measured from the
 * transforms on each call.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/core/reflection.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ScrollRect) { ScrollRect::Describe(type); }

void ScrollRect::Describe(TypeRegistrar<ScrollRect>& type) {
    type.Field<&ScrollRect::content>("content")
        .Field<&ScrollRect::viewport>("viewport")
        .Field<&ScrollRect::horizontal>("horizontal")
        .Field<&ScrollRect::vertical>("vertical")
        .Field<&ScrollRect::onValueChanged>("onValueChanged");
}

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return RectTransform::Of(&transform());
}

// The four outputs are written only when the result is true, so callers leave early on false.
bool ScrollRect::Bounds(Vec2& contentMin, Vec2& contentSize, Vec2& viewMin, Vec2& viewSize) const {
    RectTransform* view = View();
    RectTransform* c = content.Get();
    if (!view || !c) return false;
    const Rect vr = view->rect();
    viewMin = vr.min();
    viewSize = vr.size();
    const auto corners = c->GetWorldCorners();
    // Starting from opposite infinities lets the first corner set both ends. The result is the
    // upright box around the four corners, also when the content is rotated against the view.
    Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (const Vec3& w : corners) {
        const Vec3 p = view->InverseTransformPoint(w);
        lo = Vec2::Min(lo, {p.x, p.y});
        hi = Vec2::Max(hi, {p.x, p.y});
    }
    contentMin = lo;
    contentSize = hi - lo;
    return true;
}

Vec2 ScrollRect::normalizedPosition() const {
    Vec2 cMin, cSize, vMin, vSize;
    if (!Bounds(cMin, cSize, vMin, vSize)) return {0, 0};
    // With content from -25 to 275 and a view from 0 to 200, 100 units are hidden and 25 of them
    // lie before the view, which gives 0.25.
    auto axis = [](float cLo, float cLen, float vLo, float vLen) {
        const float hidden = cLen - vLen;
        // Content that fits leaves no hidden length to divide by, so the answer is one of the two
        // ends.
        if (hidden <= 0.001f) return vLo > cLo + 0.001f ? 1.0f : 0.0f;
        return (vLo - cLo) / hidden;
    };
    return {axis(cMin.x, cSize.x, vMin.x, vSize.x), axis(cMin.y, cSize.y, vMin.y, vSize.y)};
}

void ScrollRect::SetNormalizedPosition(Vec2 value) {
    Vec2 cMin, cSize, vMin, vSize;
    if (!Bounds(cMin, cSize, vMin, vSize)) return;
    Vec2 delta{0, 0};
    const float hiddenX = cSize.x - vSize.x, hiddenY = cSize.y - vSize.y;
    // The reading formula solved for the content's low edge: with the view at 0, 100 hidden and a
    // value of 0.25, the edge belongs at -25.
    if (hiddenX > 0) delta.x = (vMin.x - value.x * hiddenX) - cMin.x;
    if (hiddenY > 0) delta.y = (vMin.y - value.y * hiddenY) - cMin.y;
    if (delta.x == 0 && delta.y == 0) return;
    RectTransform* c = content.Get();
    // View units to the content parent's units.
    const Vec3 world = View()->TransformVector({delta.x, delta.y, 0});
    const Vec3 local = c->parent() ? c->parent()->InverseTransformVector(world) : world;
    c->SetAnchoredPosition(c->anchoredPosition() + Vec2{local.x, local.y});
    onValueChanged.Invoke();
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition({v, normalizedPosition().y}); }

void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({normalizedPosition().x, v}); }

bool ScrollRect::Scroll(Vec2 delta) {
    if (!isActiveAndEnabled()) return false;
    Vec2 cMin, cSize, vMin, vSize;
    if (!Bounds(cMin, cSize, vMin, vSize)) return false;
    // Kept within range: the content never leaves a gap at either end of the view;
    // content smaller than the view does not move on that axis.
    auto clampAxis = [](float d, float cLo, float cLen, float vLo, float vLen) {
        if (cLen <= vLen) return 0.0f;
        // For a view from 0 to 200 and content from -25 to 275 the move may run from -75 to 25, so
        // a drag of 40 becomes 25. Content already out of range is pulled back even by a zero
        // drag.
        const float lo = (vLo + vLen) - (cLo + cLen);  // most negative move
        const float hi = vLo - cLo;                     // most positive move
        return std::fmin(std::fmax(d, lo), hi);
    };
    Vec2 move{horizontal ? clampAxis(delta.x, cMin.x, cSize.x, vMin.x, vSize.x) : 0,
              vertical ? clampAxis(delta.y, cMin.y, cSize.y, vMin.y, vSize.y) : 0};
    // The drag still counts as taken, but the handlers stay silent because nothing moved.
    if (move.x == 0 && move.y == 0) return true;
    RectTransform* c = content.Get();
    const Vec3 world = View()->TransformVector({move.x, move.y, 0});
    const Vec3 local = c->parent() ? c->parent()->InverseTransformVector(world) : world;
    c->SetAnchoredPosition(c->anchoredPosition() + Vec2{local.x, local.y});
    onValueChanged.Invoke();
    return true;
}

}  // namespace engine
