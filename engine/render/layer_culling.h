#pragma once
// LayerCulling: per-layer view distances for the camera on its object. Layers
// without a distance of their own take the default; 0 anywhere means the camera's
// far clip plane. The camera takes the values when this becomes enabled and on
// each UpdateCulling(), so a change of the fields shows only after that call.

#include <vector>

#include "engine/core/behaviour.h"

namespace engine {

class LayerCulling final : public Behaviour {
public:
    float defaultCullDistance = 0;                         // metres
    std::vector<float> layerDistances;                     // by layer, up to 32; 0 takes the default
    bool sphericalCulling = false;                         // distance from the camera, not along its view

    void OnEnable() override;

    // Writes the distances to the camera on this object; logs when there is none.
    void UpdateCulling();
};

}  // namespace engine
