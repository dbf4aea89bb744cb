/*
 * Copies this component's distances into the camera on the same object, on enabling and whenever
 * UpdateCulling is called, which is also registered with reflection by name.
 */
#include "engine/render/layer_culling.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/render/camera.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(LayerCulling) {
    type.Field<&LayerCulling::defaultCullDistance>("defaultCullDistance")
        .Field<&LayerCulling::layerDistances>("layerDistances")
        .Field<&LayerCulling::sphericalCulling>("sphericalCulling")
        .Method<&LayerCulling::UpdateCulling>("UpdateCulling");
}

namespace {
constexpr int kLayers = 32;

// Negative or non-finite distances would cull everything or nothing by accident.
float Valid(float d) { return std::isfinite(d) && d > 0 ? d : 0; }
}  // namespace

void LayerCulling::OnEnable() { UpdateCulling(); }

void LayerCulling::UpdateCulling() {
    Camera* camera = GetComponent<Camera>();
    if (!camera) {
        Log::Error("LayerCulling on \"" + name() + "\": no camera on the object to cull for; add one");
        return;
    }
    // All 32 layers start at the default, then positive entries replace it: a default of 100 with
    // layerDistances {0, 50} gives 100, 50, 100 and so on. Entries beyond the 32nd are ignored.
    camera->layerCullDistances.assign(kLayers, Valid(defaultCullDistance));
    for (std::size_t i = 0; i < layerDistances.size() && i < kLayers; ++i)
        if (float d = Valid(layerDistances[i]); d > 0) camera->layerCullDistances[i] = d;
    camera->layerCullSpherical = sphericalCulling;
}

}  // namespace engine
