/*
 * Keeps three sliders and a text input showing one colour, with the sliders as its only source.
 * Typed digits just move the sliders; Update reads them back each frame and rewrites the text when
 * the resulting colour differs from trackedColor.
 */
#include "game/menus/workshop/color_info.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/math/color_utility.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"

ENGINE_REGISTER_COMPONENT(ColorInfo) {
    type.Field<&ColorInfo::HueSlider>("HueSlider")
        .Field<&ColorInfo::SatSlider>("SatSlider")
        .Field<&ColorInfo::BriSlider>("BriSlider")
        .Field<&ColorInfo::inputField>("inputField")
        .Field<&ColorInfo::panel>("panel")
        .Method<&ColorInfo::InputValueChanged>("InputValueChanged")
        .Method<&ColorInfo::Toggle>("Toggle");
}

void ColorInfo::Start() {
    // Sliders found by name beside this object replace the assigned ones only when all three
    // exist, so the three channels never come from different sets.
    engine::Transform* parent = transform().parent();
    if (!parent) return;
    auto slider = [parent](const char* name) -> engine::Slider* {
        engine::Transform* t = parent->Find(name);
        return t ? t->gameObject().GetComponent<engine::Slider>() : nullptr;
    };
    engine::Slider *h = slider("SliderHue"), *s = slider("SliderSat"), *b = slider("SliderBri");
    if (h && s && b) {
        HueSlider = h;
        SatSlider = s;
        BriSlider = b;
    }
}

void ColorInfo::InputValueChanged(std::string input) {
    // Shorter input is ignored, so a half-typed colour does not move the sliders.
    if (!HueSlider || !SatSlider || !BriSlider || input.size() < 6) return;
    engine::Color c;
    if (!engine::ColorUtility::TryParseHtmlString("#" + input, c)) {
        engine::Log::Info("\"" + input + "\" is not a colour; the sliders keep their values");
        return;
    }
    float H = 0, S = 0, V = 0;
    engine::Color::RGBToHSV(c, H, S, V);
    HueSlider->SetValue(H);
    SatSlider->SetValue(S);
    BriSlider->SetValue(V);
}

void ColorInfo::Update() {
    if (!HueSlider || !SatSlider || !BriSlider) return;
    engine::Color c = engine::Color::HSVToRGB(HueSlider->value(), SatSlider->value(), BriSlider->value(), false);
    // A fixed alpha makes the comparison below depend on the sliders alone.
    c.a = 1;
    if (c == trackedColor) return;
    trackedColor = c;
    // Set without notifying, so this write does not come back through InputValueChanged.
    if (engine::InputField* field = inputField.Get())
        field->SetTextWithoutNotify(engine::ColorUtility::ToHtmlStringRGB(c));
}

void ColorInfo::Toggle() {
    if (engine::GameObject* p = panel.Get()) p->SetActive(!p->activeSelf());
}
