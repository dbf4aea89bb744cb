#pragma once
// Collider: a shape of the physics world on a game object. It belongs to the
// nearest Rigidbody on its object or a parent, or is static without one. Its
// layer is its object's layer. Disabling the component removes it from the
// world; contacts and trigger overlaps come back through the behaviours of its
// object (and of its body's object) after each physics step.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/ray.h"
#include "engine/math/vec.h"
#include "engine/physics/physics_types.h"

namespace engine {

class Rigidbody;
struct RayHit;

class Collider : public Behaviour {
public:
    bool isTrigger = false;
    // Physic material; Bullet has one friction coefficient, the larger is used.
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The body this collider moves with, or null when static.
    Rigidbody* attachedRigidbody() const;
    // Nearest point of the collider to `point` (the point itself when inside).
    Vec3 ClosestPoint(Vec3 point) const;
    // This collider only; null when the ray misses it.
    std::optional<RayHit> Raycast(const Ray& ray, float maxDistance) const;
    void SetMaterial(const PhysicMaterialDef& material);

    // The world collider; empty while disabled or inactive.
    ColliderId colliderId() const { return id_; }

protected:
    Collider() = default;
    // The shape part of the world definition (size, radius, mesh...), unscaled;
    // the system adds pose, scale, layer, trigger and material.
    virtual void DescribeShape(ColliderDef& def) const = 0;
    // False for meshes and height fields, whose data is not compared each step.
    virtual bool CheapShape() const { return true; }
    // Cheap shapes: whether DescribeShape would now answer other than
    // `described`, its earlier answer; asked every step, so it compares the
    // fields in place rather than building a definition.
    virtual bool ShapeDiffers(const ColliderDef& described) const = 0;
    // Shape settings changed since the world collider was built: rebuild it.
    // Cheap shapes compare their fields every step; meshes rebuild only on request.
    void MarkShapeChanged() { shapeChanged_ = true; }
    void EnsureInWorld() const;

private:
    friend class PhysicsSystem;
    ColliderId id_;
    Ref<Rigidbody> body_;          // the body the world collider was built on
    bool shapeChanged_ = false;
    ColliderDef sent_;             // definition the world collider was built from
    ColliderDef described_;        // DescribeShape's answer that sent_ was derived from (cheap shapes)
    std::uint64_t syncedStamp_ = 0;   // transform change stamp sent_'s pose and scale were derived at
};

// Full extents `size` around `center`, in the object's frame (scaled by it).
class BoxCollider final : public Collider {
public:
    Vec3 center;
    Vec3 size{1, 1, 1};
protected:
    void DescribeShape(ColliderDef& def) const override;
    bool ShapeDiffers(const ColliderDef& described) const override;
};

class SphereCollider final : public Collider {
public:
    Vec3 center;
    float radius = 0.5f;
protected:
    void DescribeShape(ColliderDef& def) const override;
    bool ShapeDiffers(const ColliderDef& described) const override;
};

class CapsuleCollider final : public Collider {
public:
    Vec3 center;
    float radius = 0.5f;
    float height = 2;              // end to end, both caps included
    int direction = 1;             // axis of the capsule: 0 x, 1 y, 2 z
protected:
    void DescribeShape(ColliderDef& def) const override;
    bool ShapeDiffers(const ColliderDef& described) const override;
};

// A mesh in the object's frame: convex hull of the vertices, or (static and
// kinematic bodies only) the triangles themselves.
class MeshCollider final : public Collider {
public:
    bool convex = false;
    std::vector<Vec3> vertices;
    std::vector<int> triangles;    // three vertex indices per triangle

    // Replaces the mesh and rebuilds the world collider.
    void SetMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles);
protected:
    void DescribeShape(ColliderDef& def) const override;
    bool CheapShape() const override { return false; }
    bool ShapeDiffers(const ColliderDef&) const override { return false; }   // rebuilt on request
};

// Infinite ground plane through the object's position, facing its up.
class PlaneCollider final : public Collider {
public:
    Vec3 center;
protected:
    void DescribeShape(ColliderDef& def) const override;
    bool ShapeDiffers(const ColliderDef& described) const override;
};

// Height field from the object's position (row 0, column 0) out along +x
// (`columns`) and +z (`rows`),
// `spacing` metres apart; heights row-major in metres.
class HeightFieldCollider final : public Collider {
public:
    int columns = 0;
    int rows = 0;
    std::vector<float> heights;
    Vec2 spacing{1, 1};

    void SetHeights(int newColumns, int newRows, std::vector<float> newHeights);
protected:
    void DescribeShape(ColliderDef& def) const override;
    bool CheapShape() const override { return false; }
    bool ShapeDiffers(const ColliderDef&) const override { return false; }   // rebuilt on request
};

}  // namespace engine
