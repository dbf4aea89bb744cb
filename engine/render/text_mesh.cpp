/*
 * Describes TextMesh's fields to the engine's reflection, joins the mesh to the render system
 * while it is enabled, and works out its font size by estimating glyph widths instead of laying
 * the text out.
 */
#include "engine/render/text_mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflection.h"
#include "engine/render/render_system.h"

namespace engine {

ENGINE_REGISTER_ENUM(TextAlignment, {{"Left", TextAlignment::Left}, {"Center", TextAlignment::Center}, {"Right", TextAlignment::Right}});

ENGINE_REGISTER_COMPONENT(TextMesh) {
    type.Field<&TextMesh::text>("text")
        .Field<&TextMesh::fontSize>("fontSize")
        .Field<&TextMesh::enableAutoSizing>("enableAutoSizing")
        .Field<&TextMesh::fontSizeMin>("fontSizeMin")
        .Field<&TextMesh::fontSizeMax>("fontSizeMax")
        .Field<&TextMesh::alignment>("alignment")
        .Field<&TextMesh::color>("color")
        .Field<&TextMesh::boxSize>("boxSize")
        .Field<&TextMesh::characterSize>("characterSize");
}

void TextMesh::OnEnable() { RenderSystem::Get().Join(*this); }
void TextMesh::OnDisable() { RenderSystem::Get().Leave(*this); }

float TextMesh::EffectiveFontSize() const {
    if (!enableAutoSizing) return fontSize;
    // std::clamp needs its low bound not above its high one, so limits set the wrong way round are
    // swapped here.
    float lo = std::min(fontSizeMin, fontSizeMax), hi = std::max(fontSizeMin, fontSizeMax);
    if (text.empty()) return hi;
    // Glyphs are taken as 0.6 em wide and one em tall, a fair measure for the plate
    // and sign faces; the window backend's real metrics only refine it.
    std::size_t lines = 1, longest = 0, run = 0;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            run = 0;
        } else {
            longest = std::max(longest, ++run);
        }
    }
    float em = characterSize / 10.0f;                      // metres per point
    // With the default box of 2 by 0.5 and em 0.01, seven characters on one line give 2 / 0.042 =
    // 47.6 by width and 50 by height, so the result is 47. Text made only of newlines has longest
    // 0 and is limited by height alone.
    float byWidth = longest ? boxSize.x / (static_cast<float>(longest) * 0.6f * em) : hi;
    float byHeight = boxSize.y / (static_cast<float>(lines) * em);
    return std::clamp(std::floor(std::min(byWidth, byHeight)), lo, hi);
}

}  // namespace engine
