/*
 * Holds a number in a range and lays out a fill and a handle to match. Setters go through Set,
 * which clamps, stores and, on a change, updates the rectangles before the handlers run. A drag
 * goes the other way: world point to track units, to a fraction of the range, to
 * SetNormalizedValue. Fractions run from minValue to maxValue whatever the direction; reversed
 * sliders flip them only in UpdateVisuals and DragTo.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_ENUM(SliderDirection, {{"LeftToRight", SliderDirection::LeftToRight},
                                       {"RightToLeft", SliderDirection::RightToLeft},
                                       {"BottomToTop", SliderDirection::BottomToTop},
                                       {"TopToBottom", SliderDirection::TopToBottom}});

ENGINE_REGISTER_COMPONENT(Slider) { Slider::Describe(type); }

void Slider::Describe(TypeRegistrar<Slider>& type) {
    type.Base<Selectable>()
        .Field<&Slider::fillRect>("fillRect")
        .Field<&Slider::handleRect>("handleRect")
        .Field<&Slider::direction>("direction")
        .Field<&Slider::minValue>("minValue")
        .Field<&Slider::maxValue>("maxValue")
        .Field<&Slider::wholeNumbers>("wholeNumbers")
        .Field<&Slider::m_Value>("value")
        .Field<&Slider::onValueChanged>("onValueChanged");
}

namespace {

bool Horizontal(SliderDirection d) { return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft; }
bool Reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }

}  // namespace

void Slider::OnEnable() {
    // An authored value outside the range is brought into it quietly.
    Set(m_Value, false);
    // Set compares clamped values, so an authored 5 in a range of 0 to 1 counts as unchanged and
    // returns before any layout. This call places the rectangles in that case too.
    UpdateVisuals();
}

float Slider::Clamp(float v) const {
    // NaN would pass through std::clamp, since its comparisons are all false.
    if (std::isnan(v)) v = minValue;
    // The ends are sorted because std::clamp needs low before high, while minValue may be the
    // larger one.
    float c = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) c = std::nearbyint(c);  // halves to even, as the platform rounds
    return c;
}

float Slider::value() const { return Clamp(m_Value); }

void Slider::SetValue(float v) { Set(v, true); }

void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
    if (minValue == maxValue) return 0;
    // Works for a falling range too: from 10 down to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::Set(float v, bool notify) {
    const float next = Clamp(v);
    // Compared with what value() reported, not with the raw field, which can lie outside the range
    // after minValue or maxValue was changed.
    const bool changed = next != Clamp(m_Value);
    m_Value = next;
    if (!changed) return;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(next);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool horizontal = Horizontal(direction);
    const bool reversed = Reversed(direction);
    if (RectTransform* fill = fillRect.Get()) {
        Vec2 lo{0, 0}, hi{1, 1};
        Image* image = fill->gameObject().GetComponent<Image>();
        // A filled image shows the amount itself, so its rectangle keeps the full track.
        if (image && image->type == ImageType::Filled) {
            image->SetFillAmount(t);
        } else {
            // Only one edge moves. At 0.3 a left-to-right fill spans 0 to 0.3, and a right-to-left
            // one spans 0.7 to 1.
            float& end = reversed ? (horizontal ? lo.x : lo.y) : (horizontal ? hi.x : hi.y);
            end = reversed ? 1 - t : t;
        }
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vec2 lo = handle->anchorMin(), hi = handle->anchorMax();
        // Both anchors meet at this point along the track; those across it keep their values.
        const float at = reversed ? 1 - t : t;
        (horizontal ? lo.x : lo.y) = at;
        (horizontal ? hi.x : hi.y) = at;
        handle->SetAnchors(lo, hi);
    }
}

bool Slider::DragTo(Vec3 worldPoint) {
    if (!AcceptsInput()) return false;
    // The track is the parent of the handle (or of the fill), else the slider itself.
    RectTransform* track = nullptr;
    if (RectTransform* h = handleRect.Get()) track = dynamic_cast<RectTransform*>(h->parent());
    if (!track)
        if (RectTransform* f = fillRect.Get()) track = dynamic_cast<RectTransform*>(f->parent());
    if (!track) track = rectTransform();
    if (!track) return false;
    const Vec3 local = track->InverseTransformPoint(worldPoint);
    const Rect r = track->rect();
    const bool horizontal = Horizontal(direction);
    const float span = horizontal ? r.width : r.height;
    // A track without length has no fraction to give, so the touch is taken and the value stays.
    if (span <= 0) return true;
    float t = horizontal ? (local.x - r.x) / span : (local.y - r.y) / span;
    if (Reversed(direction)) t = 1 - t;
    SetNormalizedValue(t);
    return true;
}

}  // namespace engine
