/*
 * Evaluates a chain of cubics at one t, giving each curve an equal share of the range whatever its
 * length.
 */
#include "engine/procmesh/bezier_spline.h"

#include <algorithm>

#include "engine/core/reflection.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BezierSpline) { type.Field<&BezierSpline::points>("points"); }

int BezierSpline::CurveCount() const {
    // The size test also keeps the unsigned subtraction from wrapping on an empty list. Seven
    // points give 2 curves, six give 1.
    return points.size() < 4 ? 0 : static_cast<int>((points.size() - 1) / 3);
}

Vec3 BezierSpline::GetPoint(float t) const {
    if (points.empty()) return {};
    if (points.size() == 1) return points.front();
    t = std::clamp(t, 0.0f, 1.0f);
    int curves = CurveCount();
    if (curves == 0) return Vec3::LerpUnclamped(points.front(), points.back(), t);
    int i = 0;
    if (t >= 1) {
        t = 1;
        i = (curves - 1) * 3;
    } else {
        // With 2 curves, t = 0.75 becomes 1.5: curve 1 at 0.5, starting from point 3.
        t *= static_cast<float>(curves);
        int curve = std::min(static_cast<int>(t), curves - 1);
        t -= static_cast<float>(curve);
        i = curve * 3;
    }
    const Vec3 p0 = points[i], p1 = points[i + 1], p2 = points[i + 2], p3 = points[i + 3];
    float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

}  // namespace engine
