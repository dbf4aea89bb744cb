#pragma once
// Image: a sprite, tinted by its colour, drawn whole, sliced, tiled or filled.
// Sprites are named ("Icons/Turbo"); the render module resolves names to textures.
// The override sprite, when set, is shown in place of the sprite.

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image final : public Graphic {
public:
    std::string sprite;
    std::string overrideSprite;
    ImageType type = ImageType::Simple;
    bool preserveAspect = false;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;

    // Amount shown of a filled image, 0..1; values outside are clamped.
    float fillAmount() const { return fillAmount_ < 0 ? 0 : fillAmount_ > 1 ? 1 : fillAmount_; }
    void SetFillAmount(float value);
    // The sprite drawn: the override when set, else the sprite.
    const std::string& activeSprite() const { return overrideSprite.empty() ? sprite : overrideSprite; }

    static void Describe(TypeRegistrar<Image>& type);

private:
    float fillAmount_ = 1;
};

}  // namespace engine
