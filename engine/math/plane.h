#pragma once
// An infinite plane: the points p with Dot(normal, p) + distance == 0.

#include "engine/math/ray.h"
#include "engine/math/vec.h"

namespace engine {

struct Plane {
    Vec3 normal{0, 1, 0};   // unit length
    float distance = 0;     // from the origin, along -normal

    Plane() = default;
    Plane(Vec3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}
    Plane(Vec3 inNormal, Vec3 inPoint);
    Plane(Vec3 a, Vec3 b, Vec3 c);                         // clockwise seen from the normal's side

    float GetDistanceToPoint(Vec3 point) const { return Vec3::Dot(normal, point) + distance; }
    bool GetSide(Vec3 point) const { return GetDistanceToPoint(point) > 0; }
    bool SameSide(Vec3 a, Vec3 b) const;
    Vec3 ClosestPointOnPlane(Vec3 point) const { return point - normal * GetDistanceToPoint(point); }
    Plane flipped() const;
    // Distance along the ray to the plane. False when parallel or when the hit
    // is behind the origin (enter then holds that negative distance).
    bool Raycast(const Ray& ray, float& enter) const;
};

}  // namespace engine
