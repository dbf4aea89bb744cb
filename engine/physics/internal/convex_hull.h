#pragma once
// A convex collider's hull from its mesh's vertices. Meshes repeat a corner
// once per face for their normals (a box's 24 vertices are 8 points); Bullet
// scans every stored point for each support query of the contact tests, so
// each point is kept once, at its first place. The scan keeps the first of
// equal maxima, and the first maximum of the full list is the first
// occurrence of its point, so every support query answers the same point.

#include <btBulletCollisionCommon.h>

#include <memory>
#include <span>

#include "engine/math/vec.h"

namespace engine::physics_internal {

// Points equal in every bit are one point; 0 and -0 stay apart.
std::unique_ptr<btConvexHullShape> MakeConvexHull(std::span<const Vec3> vertices);

}  // namespace engine::physics_internal
