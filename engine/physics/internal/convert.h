#pragma once
// The engine's frame is left-handed (x right, y up, z forward); Bullet's is
// right-handed. Mirroring z maps one onto the other: points and directions
// flip z, axial vectors (angular velocity, torque) flip x and y, and a rotation
// of angle a about axis n becomes one of angle a about the mirrored axial n.

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace engine::physics_internal {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, -v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(-v.z())}; }
inline btVector3 AxialToBt(Vec3 v) { return {-v.x, -v.y, v.z}; }
inline Vec3 AxialFromBt(const btVector3& v) { return {float(-v.x()), float(-v.y()), float(v.z())}; }
inline btQuaternion ToBt(Quat q) { return {-q.x, -q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {float(-q.x()), float(-q.y()), float(q.z()), float(q.w())}; }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q.normalized()), ToBt(p)); }

}  // namespace engine::physics_internal
