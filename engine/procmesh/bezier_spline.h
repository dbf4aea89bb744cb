#pragma once
// BezierSpline: a chain of cubic Bézier curves through control points in the
// object's local space. Points 0, 3, 6, ... lie on the curve; the two between
// each pair pull it. A point list that does not close a last cubic (not 3n + 1
// points) has its leftover points ignored; two or three points make a line.

#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace engine {

class BezierSpline final : public Component {
public:
    std::vector<Vec3> points;                              // local space

    int CurveCount() const;
    // t from 0 (first point) to 1 (end of the last curve), clamped; local space.
    Vec3 GetPoint(float t) const;
};

}  // namespace engine
