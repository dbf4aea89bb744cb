/*
 * Turns a tyre mesh from a profile curve and reshapes that curve on request. Build and Modify do
 * the work for both component types, which pass their own members in through TaperState. Both
 * first make sure a private copy of the profile and its reference points exist, so they may be
 * called in either order. A reshape changes just the copy; the mesh follows at the next BuildMesh.
 */
#include "game/car/assembly/proc_cylinder_taper.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/procmesh/mesh_builder.h"

namespace {

// Added to a profile Y to get the ring's radius: a point at Y -0.8 gives radius 1.
constexpr float kAxisOffset = 1.8f;
constexpr std::size_t kReshapedPoints = 6;  // points 0..5 of the profile take part

// Both generator types share these, field for field.
struct TaperState {
    // References to the component's own members, so a clone or reference made here stays with the
    // component. Callers fill the struct by position, and shape and clone have the same type, so
    // swapping them would still compile.
    engine::Ref<engine::BezierSpline>& shape;
    engine::Ref<engine::BezierSpline>& clone;
    std::vector<engine::Vec3>& original;
    int segments;
};

engine::BezierSpline* EnsureClone(engine::Component& self, TaperState s) {
    if (!s.clone) {
        auto* copy = self.gameObject().AddComponent<engine::BezierSpline>();
        // The points are copied, which keeps reshapes away from the authored curve. Without a
        // shape the copy gets no points from here.
        if (s.shape) copy->points = s.shape->points;
        s.clone = copy;
    }
    return s.clone.Get();
}

std::shared_ptr<engine::Mesh> Build(engine::Component& self, TaperState s) {
    engine::BezierSpline* clone = EnsureClone(self, s);
    // The reference is taken once, before any reshape: taking it again after a
    // reshape would make every later reshape add to the previous one.
    if (s.original.empty()) s.original = clone->points;
    engine::MeshBuilder builder;
    const int steps = ProcCylinderTaper::kRingCount - 1;
    for (int j = 0; j <= steps; ++j) {
        // With 21 rings the curve is sampled at j / 20, so both ends are included and ring 10 sits
        // at 0.5.
        engine::Vec3 p = clone->GetPoint(static_cast<float>(j) / static_cast<float>(steps));
        builder.AddRing(s.segments, engine::Vec3::up * p.x, p.y + kAxisOffset,
                        static_cast<float>(j) / static_cast<float>(ProcCylinderTaper::kRingCount), j > 0);
    }
    return builder.CreateMesh(self.gameObject().name);
}

void Modify(engine::Component& self, TaperState s, float height, float width) {
    engine::BezierSpline* clone = EnsureClone(self, s);
    if (s.original.empty()) s.original = clone->points;
    // Both lists are indexed up to 5 below, so both must be long enough.
    if (s.original.size() < kReshapedPoints || clone->points.size() < kReshapedPoints) {
        engine::Log::Warning("Tyre profile of \"" + self.gameObject().name + "\" has fewer than 6 points; not reshaped");
        return;
    }
    // Offsets start from the reference, so calls replace each other: a height of 0.1 takes a
    // reference Y of -0.8 to -0.7 however often it is applied. Point 0 and points past 5 stay put.
    for (std::size_t i = 1; i < kReshapedPoints; ++i) clone->points[i].y = s.original[i].y + height;
    // A width of 0.2 moves each of the two points by 0.2, so their distance along the axis grows
    // by 0.4; a negative width narrows it.
    clone->points[1].x = s.original[1].x - width;
    clone->points[5].x = s.original[5].x + width;
}

}  // namespace

ENGINE_REGISTER_COMPONENT(ProcCylinderTaper) {
    type.Field<&ProcCylinderTaper::SplineShape>("SplineShape")
        .Field<&ProcCylinderTaper::CloneSplineShape>("CloneSplineShape")
        .Field<&ProcCylinderTaper::OriginalPoints>("OriginalPoints")
        .Field<&ProcCylinderTaper::m_RadialSegmentCount>("m_RadialSegmentCount");
}

ENGINE_REGISTER_COMPONENT(ProcPipe) {
    type.Field<&ProcPipe::SplineShape>("SplineShape")
        .Field<&ProcPipe::CloneSplineShape>("CloneSplineShape")
        .Field<&ProcPipe::OriginalPoints>("OriginalPoints")
        .Field<&ProcPipe::m_RadialSegmentCount>("m_RadialSegmentCount");
}

std::shared_ptr<engine::Mesh> ProcCylinderTaper::BuildMesh() {
    return Build(*this, {SplineShape, CloneSplineShape, OriginalPoints, m_RadialSegmentCount});
}

void ProcCylinderTaper::ModifyPoints(float HeightAdjust, float WidthAdjust) {
    Modify(*this, {SplineShape, CloneSplineShape, OriginalPoints, m_RadialSegmentCount}, HeightAdjust, WidthAdjust);
}

std::shared_ptr<engine::Mesh> ProcPipe::BuildMesh() {
    return Build(*this, {SplineShape, CloneSplineShape, OriginalPoints, m_RadialSegmentCount});
}

void ProcPipe::ModifyPoints(float HeightAdjust, float WidthAdjust) {
    Modify(*this, {SplineShape, CloneSplineShape, OriginalPoints, m_RadialSegmentCount}, HeightAdjust, WidthAdjust);
}
