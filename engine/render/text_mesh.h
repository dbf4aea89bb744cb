#pragma once
// TextMesh: text placed in the world (number plates, signs, gauges). With automatic
// sizing the font size is the largest from fontSizeMin to fontSizeMax at which
// the text fits the box; a backend lays the glyphs out.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

class TextMesh final : public Behaviour {
public:
    std::string text;
    float fontSize = 36;                                   // points
    bool enableAutoSizing = false;
    float fontSizeMin = 18;
    float fontSizeMax = 72;
    TextAlignment alignment = TextAlignment::Left;
    Color color = Color::white;
    Vec2 boxSize{2, 0.5f};                                 // metres the text must fit when auto-sizing
    float characterSize = 0.1f;                            // metres one em measures at font size 10

    void OnEnable() override;
    void OnDisable() override;

    // The size the text is drawn at: fontSize, or the auto-sized fit.
    float EffectiveFontSize() const;
};

}  // namespace engine
