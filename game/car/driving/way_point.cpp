/*
 * Keeps one static start marker, set in Awake and cleared in OnDestroy, and tells a car whether to
 * aim at a marker or at the one it links to.
 */
#include "game/car/driving/way_point.h"

#include "engine/core/reflection.h"
#include "engine/core/transform.h"

ENGINE_REGISTER_COMPONENT(WayPoint) {
    type.Field<&WayPoint::next>("next").Field<&WayPoint::pathid>("pathid").Field<&WayPoint::isStart>("isStart");
}

namespace {
engine::Ref<WayPoint> g_start;
}

WayPoint* WayPoint::start() { return g_start.Get(); }

void WayPoint::Awake() {
    // If several markers qualify, the last one to wake becomes the start.
    if (isStart && !next.Get()) g_start = this;
}

void WayPoint::OnDestroy() {
    if (g_start.Get() == this) g_start = {};
}

engine::Vec3 WayPoint::CalculateTargetPosition(engine::Vec3 position) const {
    const engine::Vec3 here = transform().position();
    if (const WayPoint* following = next.Get(); following && engine::Vec3::Distance(position, here) < 0.1f)
        return following->transform().position();
    return here;
}
