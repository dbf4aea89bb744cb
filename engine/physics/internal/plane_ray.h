#pragma once
// A ray against a static plane with exactly the hits of Bullet's generic
// concave ray test: the same two triangles spanning the ray's box, tested in
// the same order with the same arithmetic, so every reported fraction and
// normal has the same bits. It skips what that path costs around the
// arithmetic (the point shape and object wrapper per object, the virtual
// triangle walk), which the wheels paid on every ray against the ground.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

namespace engine::physics_internal {

// What the test derives from the plane and its pose alone, the same for every
// ray: the wheels cast several against one ground in a step.
struct PlaneRayFrame {
    btTransform world, toLocal;
    btVector3 normal, u, v;   // u and v span the plane
    btScalar constant = 0;
};
PlaneRayFrame MakePlaneRayFrame(const btStaticPlaneShape& plane, const btTransform& world);

// `from` and `to` in the world; `world` is the plane object's transform. Hits
// go to `result` as Bullet's would, nearer than its closest hit fraction.
void RayTestStaticPlane(const btVector3& from, const btVector3& to, const btCollisionObject& object,
                        const btStaticPlaneShape& plane, const btTransform& world,
                        btCollisionWorld::RayResultCallback& result);
void RayTestStaticPlane(const btVector3& from, const btVector3& to, const btCollisionObject& object,
                        const PlaneRayFrame& frame, btCollisionWorld::RayResultCallback& result);

}  // namespace engine::physics_internal
