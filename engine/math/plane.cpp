/*
 * Builds planes from a point or three points, answers side tests, and solves where a ray meets a
 * plane.
 */
#include "engine/math/plane.h"

#include "engine/math/mathf.h"

namespace engine {

Plane::Plane(Vec3 inNormal, Vec3 inPoint) : normal(inNormal.normalized()), distance(-Vec3::Dot(normal, inPoint)) {}

Plane::Plane(Vec3 a, Vec3 b, Vec3 c)
    : normal(Vec3::Cross(b - a, c - a).normalized()), distance(-Vec3::Dot(normal, a)) {}

bool Plane::SameSide(Vec3 a, Vec3 b) const {
    float da = GetDistanceToPoint(a), db = GetDistanceToPoint(b);
    return (da > 0 && db > 0) || (da <= 0 && db <= 0);
}

Plane Plane::flipped() const {
    Plane p;
    p.normal = -normal;
    p.distance = -distance;
    return p;
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    float vdot = Vec3::Dot(ray.direction, normal);
    // Solves Dot(origin + t * direction, normal) + distance = 0 for t: from 5 above the ground
    // looking straight down, -5 / -1 gives 5.
    float ndot = -Vec3::Dot(ray.origin, normal) - distance;
    if (Mathf::Approximately(vdot, 0)) {
        enter = 0;
        return false;
    }
    enter = ndot / vdot;
    return enter > 0;
}

}  // namespace engine
