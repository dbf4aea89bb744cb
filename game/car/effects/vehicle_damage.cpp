/*
 * Trigger contacts become dents in this object's copy of its mesh. Awake prepares that copy, the
 * rest shape and the colliders; the trigger callbacks turn contacts into points for Damage, which
 * adds to one offset per vertex and sets updateMesh. LateUpdate then blends in a running repair
 * and uploads the vertices at most once per frame, however many contacts came in. A dented vertex
 * is its rest position minus its damageOffset, so originVertices must stay unchanged.
 */
#include "game/car/effects/vehicle_damage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"

using engine::Vec3;

ENGINE_REGISTER_COMPONENT(VehicleDamage) {
    type.Field<&VehicleDamage::filter>("filter")
        .Field<&VehicleDamage::boxCollider>("boxCollider")
        .Field<&VehicleDamage::meshCollider>("meshCollider")
        .Field<&VehicleDamage::hitDistance>("hitDistance")
        .Field<&VehicleDamage::maxImpactStrength>("maxImpactStrength")
        .Field<&VehicleDamage::minUpdateDamageDistance>("minUpdateDamageDistance")
        .Field<&VehicleDamage::timeToRepair>("timeToRepair")
        .Field<&VehicleDamage::showDebug>("showDebug")
        .Field<&VehicleDamage::repairVehicle>("repairVehicle");
}

namespace {

// The point of `other` nearest its own object's position.
Vec3 ImpactPoint(const engine::Collider& other) {
    return other.ClosestPoint(other.transform().position());
}

std::int64_t InstanceOf(const engine::Collider& other) { return other.transform().GetInstanceID(); }

}  // namespace

void VehicleDamage::Awake() {
    filter = CreateType<engine::MeshFilter>(filter);
    if (!filter->GetSharedMesh()) return;
    // The filter's own copy: a mesh key is shared by every object showing it
    // (every car of a model, every primitive), and only this body may dent.
    mesh = filter->GetMesh();
    mesh->MarkDynamic();
    vertices = mesh->vertices();
    originVertices = mesh->vertices();
    vCount = mesh->vertexCount();
    damageOffset.assign(std::size_t(vCount), Vec3{});

    // Must be read before CreateType, which leaves a box in place either way; a box that was
    // already there keeps its own centre and size.
    const bool boxGiven = boxCollider || gameObject().GetComponent<engine::BoxCollider>();
    boxCollider = CreateType<engine::BoxCollider>(boxCollider);
    // A new box wraps the mesh, as the trigger volume of the body.
    if (!boxGiven) {
        boxCollider->center = mesh->bounds().center;
        boxCollider->size = mesh->bounds().size();
    }
    boxCollider->isTrigger = true;
    meshCollider = CreateType<engine::MeshCollider>(meshCollider);
    std::vector<int> triangles;
    for (std::uint32_t index : mesh->triangles()) triangles.push_back(int(index));
    meshCollider->convex = true;
    // The collider takes the rest shape once; WriteMesh changes the drawn mesh alone, so dents do
    // not reach this collision shape.
    meshCollider->SetMesh(originVertices, std::move(triangles));

    meshFound = true;
    impacts.clear();
    if (showDebug) damagePoints.clear();
}

void VehicleDamage::OnTriggerEnter(engine::Collider& other) {
    const Vec3 point = ImpactPoint(other);
    impacts.push_back({InstanceOf(other), point});
    Damage(point);
}

void VehicleDamage::OnTriggerStay(engine::Collider& other) {
    const std::int64_t id = InstanceOf(other);
    auto entry = std::find_if(impacts.begin(), impacts.end(), [id](const ImpactObjects& i) { return i.instanceId == id; });
    if (entry == impacts.end()) return;
    const Vec3 point = ImpactPoint(other);
    // Both sides are squared: the default 0.01 asks for 0.1 units of movement. lastPosition
    // changes only when a dent is made, so a slow slide adds up until it gets that far.
    if ((point - entry->lastPosition).sqrMagnitude() < minUpdateDamageDistance) return;
    entry->lastPosition = point;
    Damage(point);
}

void VehicleDamage::OnTriggerExit(engine::Collider& other) {
    const std::int64_t id = InstanceOf(other);
    auto entry = std::find_if(impacts.begin(), impacts.end(), [id](const ImpactObjects& i) { return i.instanceId == id; });
    if (entry != impacts.end()) impacts.erase(entry);
}

void VehicleDamage::Damage(Vec3 point) {
    if (!meshFound) return;
    if (showDebug) damagePoints.push_back(point);
    const Vec3 local = transform().InverseTransformPoint(point);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const float d2 = (vertices[i] - local).sqrMagnitude();
        // A hard edge, not a falloff: inside the radius the quotient is at least 1 and clamps to
        // 1, outside it is negative and clamps to 0. With hitDistance 0.5, d2 = 0.25 gives 1 / 0.5
        // = 2, so 1; d2 = 1 gives 1 / -1, so 0.
        float w = std::clamp(1.0f / (1.0f - d2 / hitDistance), 0.0f, 1.0f);
        // 0 / 0 at a zero radius: the vertex sits on the point, within it.
        if (std::isnan(w)) w = d2 <= hitDistance ? 1.0f : 0.0f;
        damageOffset[i] += local * w;
        const float length = damageOffset[i].magnitude();
        // Repeated hits add up, but the total is capped with its direction kept: at the default
        // limit an offset of length 1 is scaled by 0.2.
        if (length > maxImpactStrength) damageOffset[i] = damageOffset[i] * (maxImpactStrength / length);
        vertices[i] = originVertices[i] - damageOffset[i];
    }
    updateMesh = true;
}

void VehicleDamage::LateUpdate() {
    if (repairVehicle) {
        repairTime += engine::Time::deltaTime();
        const float t = std::clamp(repairTime, 0.0f, 1.0f);
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            // Taken from the offsets, not from vertices, so the blend does not compound from frame
            // to frame.
            const Vec3 dented = originVertices[i] - damageOffset[i];
            vertices[i] = dented + (originVertices[i] - dented) * t;
        }
        updateMesh = true;
        if (repairTime > timeToRepair) {
            // The offsets must go too, or the next Damage would bring the repaired dents back.
            std::fill(damageOffset.begin(), damageOffset.end(), Vec3{});
            vertices = originVertices;
            repairVehicle = false;
        }
    }
    if (updateMesh) {
        WriteMesh(vertices);
        updateMesh = false;
    }
}

void VehicleDamage::OnDisable() {
    if (mesh) WriteMesh(originVertices);
}

void VehicleDamage::WriteMesh(const std::vector<Vec3>& positions) {
    mesh->SetVertices(positions);
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
    // Tangents come last because they are built against the new normals.
    mesh->RecalculateTangents();
    if (filter) filter->SetSharedMesh(mesh);
}
