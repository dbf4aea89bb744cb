#pragma once
// WayPoint: one marker of an AI traffic path; `next` links the path. The start
// marker of a path (isStart, no next) becomes the static start.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"

class WayPoint final : public engine::Behaviour {
public:
    engine::Ref<WayPoint> next;
    int pathid = 1;                    // 1..5: the path's colour in the editor
    bool isStart = false;

    static WayPoint* start();

    void Awake() override;
    void OnDestroy() override;

    // The point an AI car at `position` aims at: the next marker once it is
    // within 0.1 of this one, else this one.
    engine::Vec3 CalculateTargetPosition(engine::Vec3 position) const;
};
