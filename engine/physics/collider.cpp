/*
 * Registers the collider components' fields for reflection and carries their settings into the
 * physics world. Enabling hands a collider to PhysicsSystem and disabling takes it out.
 * DescribeShape writes the shape part of a definition, and ShapeDiffers tells whether an earlier
 * answer still matches the fields. For the shapes compared this way both must cover the same
 * fields, or an edit to a missed one goes unnoticed. World queries sync the collider first, then
 * look it up by id_.
 */
#include "engine/physics/collider.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

// Exact: any change, however small, is a new shape.
bool Same(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A capsule's axis; out of range reads as y.
CapsuleAxis Axis(int direction) { return CapsuleAxis(direction >= 0 && direction <= 2 ? direction : 1); }

}  // namespace

ENGINE_REGISTER_COMPONENT(Collider) {
    type.Field<&Collider::isTrigger>("isTrigger")
        .Field<&Collider::dynamicFriction>("dynamicFriction")
        .Field<&Collider::staticFriction>("staticFriction")
        .Field<&Collider::bounciness>("bounciness");
}

ENGINE_REGISTER_COMPONENT(BoxCollider) {
    type.Base<Collider>().Field<&BoxCollider::center>("center").Field<&BoxCollider::size>("size");
}

ENGINE_REGISTER_COMPONENT(SphereCollider) {
    type.Base<Collider>().Field<&SphereCollider::center>("center").Field<&SphereCollider::radius>("radius");
}

ENGINE_REGISTER_COMPONENT(CapsuleCollider) {
    type.Base<Collider>()
        .Field<&CapsuleCollider::center>("center")
        .Field<&CapsuleCollider::radius>("radius")
        .Field<&CapsuleCollider::height>("height")
        .Field<&CapsuleCollider::direction>("direction");
}

ENGINE_REGISTER_COMPONENT(MeshCollider) {
    type.Base<Collider>()
        .Field<&MeshCollider::convex>("convex")
        .Field<&MeshCollider::vertices>("vertices")
        .Field<&MeshCollider::triangles>("triangles");
}

ENGINE_REGISTER_COMPONENT(PlaneCollider) { type.Base<Collider>().Field<&PlaneCollider::center>("center"); }

ENGINE_REGISTER_COMPONENT(HeightFieldCollider) {
    type.Base<Collider>()
        .Field<&HeightFieldCollider::columns>("columns")
        .Field<&HeightFieldCollider::rows>("rows")
        .Field<&HeightFieldCollider::heights>("heights")
        .Field<&HeightFieldCollider::spacing>("spacing");
}

void Collider::OnEnable() { PhysicsSystem::Get().Add(*this); }

void Collider::OnDisable() {
    if (PhysicsSystem* system = PhysicsSystem::Find()) system->Remove(*this);
}

// A collider disabled before it is destroyed reaches Remove a second time here, so Remove must
// accept one that is already out.
void Collider::OnDestroy() { OnDisable(); }

// The const queries may have to update the collider's world state first, hence the cast. Without a
// system this does nothing, so callers still check for one and for a valid id_.
void Collider::EnsureInWorld() const {
    PhysicsSystem* system = PhysicsSystem::Find();
    if (system) system->SyncForQuery(const_cast<Collider&>(*this));
}

Rigidbody* Collider::attachedRigidbody() const {
    // The body the world collider was built on comes before the hierarchy; parents are searched
    // only while the collider has neither a body nor an id.
    if (Rigidbody* rb = body_.Get()) return rb;
    if (id_) return nullptr;   // in the world without a body: static
    return GetComponentInParent<Rigidbody>();
}

Vec3 Collider::ClosestPoint(Vec3 point) const {
    EnsureInWorld();
    PhysicsSystem* system = PhysicsSystem::Find();
    // A collider that is not in the world gives the point back, the same answer as for a point
    // inside it.
    if (!system || !system->world().IsValid(id_)) return point;
    return system->world().ClosestPoint(id_, point);
}

std::optional<RayHit> Collider::Raycast(const Ray& ray, float maxDistance) const {
    EnsureInWorld();
    PhysicsSystem* system = PhysicsSystem::Find();
    if (!system || !system->world().IsValid(id_)) return std::nullopt;
    // Takes hits on all layers and on triggers, so neither this collider's settings nor others in
    // front hide it: with hits at 3, 5 and 8 metres and this one at 8, the loop passes over two.
    for (const RaycastHit& hit : system->world().RaycastAll(ray, maxDistance, LayerMask::All(), QueryTriggers::Collide))
        if (hit.collider == id_)
            return RayHit{hit.point, hit.normal, hit.distance, Ref<Collider>(const_cast<Collider*>(this))};
    return std::nullopt;
}

void Collider::SetMaterial(const PhysicMaterialDef& material) {
    dynamicFriction = material.dynamicFriction;
    staticFriction = material.staticFriction;
    bounciness = material.bounciness;
}

void BoxCollider::DescribeShape(ColliderDef& def) const {
    def.shape = ColliderShape::Box;
    def.center = center;
    def.size = size;
}

bool BoxCollider::ShapeDiffers(const ColliderDef& d) const { return !Same(d.center, center) || !Same(d.size, size); }

void SphereCollider::DescribeShape(ColliderDef& def) const {
    def.shape = ColliderShape::Sphere;
    def.center = center;
    def.radius = radius;
}

bool SphereCollider::ShapeDiffers(const ColliderDef& d) const {
    return !Same(d.center, center) || d.radius != radius;
}

void CapsuleCollider::DescribeShape(ColliderDef& def) const {
    def.shape = ColliderShape::Capsule;
    def.center = center;
    def.radius = radius;
    def.height = height;
    // ShapeDiffers clamps through Axis too: a direction of 7 is stored as 1 and compared as 1.
    // Comparing the raw 7 would report a change on every call.
    def.direction = Axis(direction);
}

bool CapsuleCollider::ShapeDiffers(const ColliderDef& d) const {
    return !Same(d.center, center) || d.radius != radius || d.height != height || d.direction != Axis(direction);
}

// ShapeDiffers is constantly false for meshes, so the flag set here is what asks for the rebuild;
// writing to the vectors directly does not.
void MeshCollider::SetMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles) {
    vertices = std::move(newVertices);
    triangles = std::move(newTriangles);
    MarkShapeChanged();
}

void MeshCollider::DescribeShape(ColliderDef& def) const {
    def.shape = convex ? ColliderShape::ConvexMesh : ColliderShape::TriangleMesh;
    def.vertices = vertices;
    def.triangles = triangles;
}

void PlaneCollider::DescribeShape(ColliderDef& def) const {
    def.shape = ColliderShape::Plane;
    def.center = center;
}

bool PlaneCollider::ShapeDiffers(const ColliderDef& d) const { return !Same(d.center, center); }

void HeightFieldCollider::SetHeights(int newColumns, int newRows, std::vector<float> newHeights) {
    columns = newColumns;
    rows = newRows;
    heights = std::move(newHeights);
    MarkShapeChanged();
}

void HeightFieldCollider::DescribeShape(ColliderDef& def) const {
    def.shape = ColliderShape::HeightField;
    def.heightColumns = columns;
    def.heightRows = rows;
    def.heights = heights;
    // Heights keep their own scale, and spacing.y runs along z: with spacing {2, 3}, column 4 of
    // row 1 lies 8 along x and 3 along z.
    def.heightScale = {spacing.x, 1, spacing.y};
}

}  // namespace engine
