#pragma once
// Canvas: the root of a tree of interface objects. A screen-space canvas covers
// the screen: its rectangle is the screen size divided by its scale factor, and its
// world space is screen pixels (origin bottom left), so every widget's world
// corners are where it shows. With ScaleWithScreenSize the factor follows the screen
// against a reference resolution. A world-space canvas is placed like any object
// (its RectTransform authored), for interface panels in the scene.

#include "engine/core/behaviour.h"
#include "engine/math/vec.h"

namespace engine {

template <class T> class TypeRegistrar;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class Canvas final : public Behaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;                       // higher draws (and takes touches) on top
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;                      // ConstantPixelSize: interface units per pixel
    Vec2 referenceResolution{800, 600};         // ScaleWithScreenSize
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;               // 0 matches width, 1 height

    void OnEnable() override;

    // A canvas with no enabled canvas above it; nested canvases are part of their root's tree.
    bool isRootCanvas() const;
    RectTransform* rectTransform() const;
    // Interface units to pixels for this screen size.
    float ComputeScaleFactor(Vec2 screenSize) const;
    // Screen-space root canvases: size and place the rectangle for the screen.
    void FitToScreen(Vec2 screenSize);

    static void Describe(TypeRegistrar<Canvas>& type);
};

}  // namespace engine
