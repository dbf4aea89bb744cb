#pragma once
// ProcCylinderTaper: a tyre mesh turned from a profile curve, so that the
// sidewall height and width can change continuously. The first build copies the
// authored profile and keeps its points as the reference of every reshape.
//
// Profile space: X runs along the tyre's axis (the object's up direction), Y is
// the distance from the axis less 1.8.

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/procmesh/bezier_spline.h"
#include "engine/procmesh/procedural_mesh_base.h"

class ProcCylinderTaper final : public engine::ProceduralMeshBase {
public:
    static constexpr int kRingCount = 21;

    engine::Ref<engine::BezierSpline> SplineShape;       // the profile as designed
    engine::Ref<engine::BezierSpline> CloneSplineShape;  // this tyre's reshaped copy
    std::vector<engine::Vec3> OriginalPoints;            // the copy's points at the first build
    int m_RadialSegmentCount = 20;

    std::shared_ptr<engine::Mesh> BuildMesh() override;
    // Points 1..5 rise by HeightAdjust, points 1 and 5 move apart by WidthAdjust
    // each, both from the reference points; the next BuildMesh uses the result.
    void ModifyPoints(float HeightAdjust, float WidthAdjust);
};

// The same generator under the second name content may use.
class ProcPipe final : public engine::ProceduralMeshBase {
public:
    engine::Ref<engine::BezierSpline> SplineShape;
    engine::Ref<engine::BezierSpline> CloneSplineShape;
    std::vector<engine::Vec3> OriginalPoints;
    int m_RadialSegmentCount = 20;

    std::shared_ptr<engine::Mesh> BuildMesh() override;
    void ModifyPoints(float HeightAdjust, float WidthAdjust);
};
