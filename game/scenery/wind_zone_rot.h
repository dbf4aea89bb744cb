#pragma once
// WindZoneRot: turns its object (a wind zone, a windsock) to face the way the
// water's ripples run, read from the global shader values the water sets,
// then a further 40 degrees to the left of that.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Transform;
}

class WindZoneRot final : public engine::Behaviour {
public:
    static constexpr float kTurn = -40;      // degrees about the object's own vertical

    engine::Ref<engine::Transform> tr;

    void Awake() override;
    void LateUpdate() override;              // after the water moved this frame
};
