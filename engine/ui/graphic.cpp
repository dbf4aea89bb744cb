/*
 * Works out the colour a graphic shows and finds its rectangle and canvas from the transform chain
 * on each call, with nothing cached, so a change of parent or of a canvas's enabled flag takes
 * effect at once.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Graphic) { Graphic::Describe(type); }

void Graphic::Describe(TypeRegistrar<Graphic>& type) {
    type.Field<&Graphic::color>("color").Field<&Graphic::raycastTarget>("raycastTarget");
}

Color Graphic::displayColor() const {
    Color c = color * tint_;
    // The fade multiplies alpha alone, after the tint, so fading leaves the tinted colour channels
    // as they are.
    c.a *= fadeAlpha_;
    return c;
}

RectTransform* Graphic::rectTransform() const { return RectTransform::Of(&transform()); }

Canvas* Graphic::canvas() const {
    for (Transform* t = &transform(); t; t = t->parent())
        for (Canvas* c : t->gameObject().GetComponents<Canvas>())
            if (c->enabled()) return c;
    return nullptr;
}

}  // namespace engine
