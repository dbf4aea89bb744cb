#pragma once
// FitObjectToBounds: a fitting tool. Whenever the number of its children
// changes, it measures every ScalablePart below it against its own bounds,
// logs the width ratio and puts each part back to its unscaled local pose.
// The ratio is reported, not applied.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {
class MeshRenderer;
}

class FitObjectToBounds final : public engine::Behaviour {
public:
    float width = 0, height = 0, depth = 0;  // metres, its own bounds
    engine::Vec3 position;                   // not read
    int childcount = 0;
    engine::Ref<engine::MeshRenderer> renderer;

    void Awake() override;
    void LateUpdate() override;

    // The width ratio of a part: own width over the part's; 0 for a part of no width.
    float RatioTo(float partWidth) const { return partWidth > 0 ? width / partWidth : 0; }
};
