#pragma once
// Slider: a value between minValue and maxValue (whole numbers when asked). Setting
// the value notifies the handlers only when the stored value changes;
// SetValueWithoutNotify never does. The fill and handle rectangles follow the value.

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider final : public Selectable {
public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Event<float> onValueChanged;

    void OnEnable() override;

    // Clamped to the range and rounded for whole numbers.
    float value() const;
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    // A touch or drag at a screen (or world) point on the slider's track: the value
    // goes to the point. Ignored (false) unless the slider accepts input.
    bool DragTo(Vec3 worldPoint);

    static void Describe(TypeRegistrar<Slider>& type);

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();

    float m_Value = 0;
};

}  // namespace engine
