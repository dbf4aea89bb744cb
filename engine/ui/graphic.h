#pragma once
// Graphic: the base of everything that draws in an interface tree (texts, images,
// raw images, line graphs). It has a colour, can be a target of touches, and keeps
// the tint its selectable (a button's state colour) and a fade alpha (a toggle's
// check mark) give it, which multiply the colour it shows.

#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace engine {

template <class T> class TypeRegistrar;
class Canvas;
class RectTransform;

class Graphic : public Behaviour {
public:
    Color color = Color::white;
    bool raycastTarget = true;

    // Colour as drawn: colour × state tint, alpha × fade alpha.
    Color displayColor() const;
    Color tintColor() const { return tint_; }
    void SetTintColor(Color c) { tint_ = c; }
    float fadeAlpha() const { return fadeAlpha_; }
    void SetFadeAlpha(float a) { fadeAlpha_ = a; }

    RectTransform* rectTransform() const;
    // The nearest enabled canvas above (or on) this object, or null.
    Canvas* canvas() const;

    // Marks the drawing as changed; a backend rebuilds it when the version moves.
    void SetAllDirty() { ++version_; }
    std::uint64_t version() const { return version_; }

    // Whether a touch at this local point (in the rectangle) hits; images without
    // content at the point may refuse. The rectangle test is done by the caller.
    virtual bool HitTest(Vec2 localPoint) const {
        (void)localPoint;
        return true;
    }

    static void Describe(TypeRegistrar<Graphic>& type);

protected:
    Graphic() = default;

private:
    Color tint_ = Color::white;
    float fadeAlpha_ = 1;
    std::uint64_t version_ = 0;
};

}  // namespace engine
