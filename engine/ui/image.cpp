/*
 * Registers the image's enum names and fields, and stores the fill amount so that the drawing
 * version moves only on a real change. Reflection is bound to fillAmount_ itself and does not pass
 * through SetFillAmount, which is why the getter clamps again on reading.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflection.h"

namespace engine {

ENGINE_REGISTER_ENUM(ImageType, {{"Simple", ImageType::Simple},
                                 {"Sliced", ImageType::Sliced},
                                 {"Tiled", ImageType::Tiled},
                                 {"Filled", ImageType::Filled}});
ENGINE_REGISTER_ENUM(FillMethod, {{"Horizontal", FillMethod::Horizontal},
                                  {"Vertical", FillMethod::Vertical},
                                  {"Radial90", FillMethod::Radial90},
                                  {"Radial180", FillMethod::Radial180},
                                  {"Radial360", FillMethod::Radial360}});

ENGINE_REGISTER_COMPONENT(Image) { Image::Describe(type); }

void Image::Describe(TypeRegistrar<Image>& type) {
    type.Base<Graphic>()
        .Field<&Image::sprite>("sprite")
        .Field<&Image::overrideSprite>("overrideSprite")
        .Field<&Image::type>("type")
        .Field<&Image::preserveAspect>("preserveAspect")
        .Field<&Image::fillMethod>("fillMethod")
        .Field<&Image::fillAmount_>("fillAmount")
        .Field<&Image::fillOrigin>("fillOrigin")
        .Field<&Image::fillClockwise>("fillClockwise");
}

void Image::SetFillAmount(float value) {
    // NaN is caught first: std::clamp would hand it back, and since NaN equals nothing, the test
    // below would then mark the image dirty on each call.
    const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    // Compared after clamping: 1.7 on a full image becomes 1 and causes no rebuild.
    if (clamped == fillAmount_) return;
    fillAmount_ = clamped;
    SetAllDirty();
}

}  // namespace engine
