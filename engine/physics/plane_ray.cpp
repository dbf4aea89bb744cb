/*
 * Tests a ray against an infinite static plane by laying a finite square on the plane, sized to
 * the ray, and testing its two triangles. The ray moves into the plane's frame for this, and hits
 * go to the callback with a world-space normal. The fraction left by the first triangle limits the
 * second. A prepared frame can serve many rays while the plane's transform stays the same.
 */
#include "engine/physics/internal/plane_ray.h"

namespace engine::physics_internal {

namespace {

// One triangle against the ray (both in the plane's frame); returns the hit
// fraction to test the next triangle against.
btScalar RayTriangle(const btVector3& from, const btVector3& to, const btVector3& v0, const btVector3& v1,
                     const btVector3& v2, int triangle, btScalar nearest, const btCollisionObject& object,
                     const btTransform& world, btCollisionWorld::RayResultCallback& result) {
    // Left unnormalized: its length scales above and below alike, so it cancels out of the
    // fraction, and the edge tolerance relies on it.
    btVector3 normal = (v1 - v0).cross(v2 - v0);
    const btScalar offset = v0.dot(normal);
    btScalar above = normal.dot(from);
    above -= offset;
    btScalar below = normal.dot(to);
    below -= offset;
    // Zero counts as a miss, so an end lying on the plane, a parallel ray or a zero-area triangle
    // stops here, and the division below never sees equal distances.
    if (above * below >= btScalar(0)) return nearest;   // both ends on one side
    if ((result.m_flags & btTriangleRaycastCallback::kF_FilterBackfaces) && above <= btScalar(0)) return nearest;
    // With above = 9 and below = -3 the fraction is 9 / 12 = 0.75.
    const btScalar fraction = above / (above - below);
    if (!(fraction < nearest)) return nearest;
    // Inside the triangle, with Bullet's tolerance for a ray on an edge.
    btScalar tolerance = normal.length2();
    // Scales with the squared normal, as the edge products do, so the slack is the same share of a
    // large or a small triangle.
    tolerance *= btScalar(-0.0001);
    btVector3 point;
    point.setInterpolate3(from, to, fraction);
    const btVector3 v0p = v0 - point, v1p = v1 - point;
    if (!(v0p.cross(v1p).dot(normal) >= tolerance)) return nearest;
    const btVector3 v2p = v2 - point;
    if (!(v1p.cross(v2p).dot(normal) >= tolerance)) return nearest;
    if (!(v2p.cross(v0p).dot(normal) >= tolerance)) return nearest;
    normal.normalize();
    if (!(result.m_flags & btTriangleRaycastCallback::kF_KeepUnflippedNormal) && above <= btScalar(0))
        normal = -normal;
    btCollisionWorld::LocalShapeInfo shape;
    shape.m_shapePart = 0;
    shape.m_triangleIndex = triangle;
    // The result points at the local shape info, so a callback that needs it later must copy the
    // contents during the call.
    btCollisionWorld::LocalRayResult hit(&object, &shape, world.getBasis() * normal, fraction);
    return result.addSingleResult(hit, true);
}

}  // namespace

PlaneRayFrame MakePlaneRayFrame(const btStaticPlaneShape& plane, const btTransform& world) {
    PlaneRayFrame frame;
    frame.world = world;
    frame.toLocal = world.inverse();
    frame.normal = plane.getPlaneNormal();
    frame.constant = plane.getPlaneConstant();
    btPlaneSpace1(frame.normal, frame.u, frame.v);
    return frame;
}

void RayTestStaticPlane(const btVector3& from, const btVector3& to, const btCollisionObject& object,
                        const btStaticPlaneShape& plane, const btTransform& world,
                        btCollisionWorld::RayResultCallback& result) {
    RayTestStaticPlane(from, to, object, MakePlaneRayFrame(plane, world), result);
}

void RayTestStaticPlane(const btVector3& from, const btVector3& to, const btCollisionObject& object,
                        const PlaneRayFrame& frame, btCollisionWorld::RayResultCallback& result) {
    const btVector3 a = frame.toLocal * from, b = frame.toLocal * to;
    btVector3 low = a, high = a;
    low.setMin(b);
    high.setMax(b);
    // The square on the plane that covers the ray's box, as two triangles.
    const btScalar radius = ((high - low) * btScalar(0.5)).length();
    const btVector3 center = (high + low) * btScalar(0.5);
    const btVector3& n = frame.normal;
    const btVector3 &u = frame.u, &v = frame.v;
    const btVector3 onPlane = center - (n.dot(center) - frame.constant) * n;
    const btVector3 ahead = onPlane + u * radius, behind = onPlane - u * radius;
    const btVector3 pp = ahead + v * radius, pm = ahead - v * radius;
    const btVector3 mm = behind - v * radius, mp = behind + v * radius;
    btScalar nearest = result.m_closestHitFraction;
    // Both triangles wind the same way, so back-face filtering treats the two halves alike.
    nearest = RayTriangle(a, b, pp, pm, mm, 0, nearest, object, frame.world, result);
    RayTriangle(a, b, mm, mp, pp, 1, nearest, object, frame.world, result);
}

}  // namespace engine::physics_internal
