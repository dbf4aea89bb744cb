#include "engine/ui/raw_image.h"

#include "engine/core/reflection.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RawImage) { RawImage::Describe(type); }

// The texture window is authored as [x, y, width, height].
void RawImage::Describe(TypeRegistrar<RawImage>& type) {
    type.Base<Graphic>().Field<&RawImage::texture>("texture").Field<&RawImage::uvRect_>("uvRect");
}

void RawImage::SetUVRect(Rect r) {
    uvRect_ = {r.x, r.y, r.width, r.height};
    SetAllDirty();
}

}  // namespace engine
