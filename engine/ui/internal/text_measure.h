#pragma once
// Headless text metrics. Without a real font the engine measures text with a
// fixed advance per character and a fixed line height, both proportional to the
// font size; a windowed backend may install its font's own measure (TextMeasure).

#include <functional>
#include <string_view>

#include "engine/math/vec.h"

namespace engine::ui_internal {

// Size of the plain text at the font size, wrapped at wrapWidth when it is above 0.
using TextMeasure = std::function<Vec2(std::string_view plain, int fontSize, float lineSpacing, float wrapWidth)>;

inline constexpr float kAdvancePerSize = 0.5f;      // average glyph advance / font size
inline constexpr float kLineHeightPerSize = 1.15f;  // line height / font size

Vec2 MeasureMonospace(std::string_view plain, int fontSize, float lineSpacing, float wrapWidth);

// Largest size in [minSize, maxSize] at which the text fits the box; minSize when none does.
int FindBestFitSize(const TextMeasure& measure, std::string_view plain, Vec2 box, int minSize, int maxSize,
                    float lineSpacing, bool wrap);

}  // namespace engine::ui_internal
