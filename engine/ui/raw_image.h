#pragma once
// RawImage: a whole texture (by name, or a render target's name) with a window of
// texture coordinates, which may move to scroll a wrapping texture.

#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"

namespace engine {

class RawImage final : public Graphic {
public:
    std::string texture;

    // In texture coordinates: 0..1 spans the texture once.
    Rect uvRect() const { return {uvRect_.x, uvRect_.y, uvRect_.z, uvRect_.w}; }
    void SetUVRect(Rect r);

    static void Describe(TypeRegistrar<RawImage>& type);

private:
    Vec4 uvRect_{0, 0, 1, 1};       // x, y, width, height
};

}  // namespace engine
