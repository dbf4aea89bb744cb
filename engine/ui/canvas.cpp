/*
 * Describes a canvas to the reflection system and sizes root overlay canvases to the screen.
 * Enabling a canvas passes the current screen size to FitToScreen, which asks ComputeScaleFactor
 * for a scale and writes it, with a matching size, to the RectTransform. Nested and world-space
 * canvases keep the layout they have.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

ENGINE_REGISTER_ENUM(RenderMode, {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                  {"WorldSpace", RenderMode::WorldSpace}});
ENGINE_REGISTER_ENUM(ScaleMode, {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                                 {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}});
ENGINE_REGISTER_ENUM(ScreenMatchMode, {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                                       {"Expand", ScreenMatchMode::Expand},
                                       {"Shrink", ScreenMatchMode::Shrink}});

ENGINE_REGISTER_COMPONENT(Canvas) { Canvas::Describe(type); }

void Canvas::Describe(TypeRegistrar<Canvas>& type) {
    type.Field<&Canvas::renderMode>("renderMode")
        .Field<&Canvas::sortingOrder>("sortingOrder")
        .Field<&Canvas::uiScaleMode>("uiScaleMode")
        .Field<&Canvas::scaleFactor>("scaleFactor")
        .Field<&Canvas::referenceResolution>("referenceResolution")
        .Field<&Canvas::screenMatchMode>("screenMatchMode")
        .Field<&Canvas::matchWidthOrHeight>("matchWidthOrHeight");
}

void Canvas::OnEnable() { FitToScreen(UiSystem::Get().screenSize()); }

// The walk starts at the parent, so canvases on this same object don't count. Disabled canvases
// above are ignored too.
bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        for (Canvas* c : t->gameObject().GetComponents<Canvas>())
            if (c->enabled()) return false;
    return true;
}

RectTransform* Canvas::rectTransform() const { return RectTransform::Of(&transform()); }

float Canvas::ComputeScaleFactor(Vec2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    // Keeps zero or negative sizes out of the divisions and logarithms below.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    const float wide = screen.x / referenceResolution.x;
    const float high = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        // Takes the smaller ratio, so the canvas is never smaller than the reference on either
        // axis. With reference 800x600 and screen 1600x600 the ratios are 2 and 1: Expand gives
        // 1600x600 units, Shrink 800x300.
        case ScreenMatchMode::Expand: return std::fmin(wide, high);
        case ScreenMatchMode::Shrink: return std::fmax(wide, high);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            // Interpolated in log space, so that doubling either side weighs the same.
            const float t = std::fmin(std::fmax(matchWidthOrHeight, 0.0f), 1.0f);
            // Ratios 2 and 0.5 with a match of 0.5 have logs 1 and -1, giving scale 1, where a
            // plain average would give 1.25.
            const float logScale = std::log2(wide) + (std::log2(high) - std::log2(wide)) * t;
            return std::exp2(logScale);
        }
    }
}

void Canvas::FitToScreen(Vec2 screen) {
    if (renderMode != RenderMode::ScreenSpaceOverlay || !isRootCanvas()) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const float s = ComputeScaleFactor(screen);
    rt->SetLocalRotation(Quat::identity);
    rt->SetLocalScale({s, s, s});
    rt->SetPivot({0.5f, 0.5f});
    // The size is divided by the scale set above so that the two cancel out: a 1600x1200 screen at
    // scale 2 gets 800x600 units, which still cover it. Both must come from the same s.
    rt->SetPlacement({0, 0}, {0, 0}, {screen.x * 0.5f, screen.y * 0.5f}, {screen.x / s, screen.y / s});
}

}  // namespace engine
