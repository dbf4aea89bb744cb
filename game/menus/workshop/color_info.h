#pragma once
// ColorInfo: beside a set of hue, saturation and brightness sliders, shows the
// colour as six hexadecimal digits and takes one typed in.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/color.h"

namespace engine {
class GameObject;
class InputField;
class Slider;
}  // namespace engine

class ColorInfo final : public engine::Behaviour {
public:
    engine::Ref<engine::Slider> HueSlider, SatSlider, BriSlider;
    engine::Ref<engine::InputField> inputField;
    engine::Color trackedColor{-1, -1, -1, -1};   // nothing shown yet
    engine::Ref<engine::GameObject> panel;

    void Start() override;
    void Update() override;

    // The text input's change handler: six (or eight) hex digits move the sliders.
    void InputValueChanged(std::string input);
    void Toggle();
};
