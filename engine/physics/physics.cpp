/*
 * Forwards game code's ray queries and world settings to the current engine's PhysicsSystem.
 * Queries first bring bodies and colliders up to date, so a transform moved since the last step is
 * hit where it now stands. World hits name colliders by id, which are turned into weak references
 * before they are returned. Layer and gravity settings go straight to the world without a sync.
 */
#include "engine/physics/physics.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

RayHit ToRayHit(const PhysicsSystem& system, const RaycastHit& hit) {
    return RayHit{hit.point, hit.normal, hit.distance, Ref<Collider>(system.FindCollider(hit.collider))};
}

PhysicsSystem& Synced() {
    PhysicsSystem& system = PhysicsSystem::Get();
    // Joints and wheels are left unsynced, as a ray query needs just bodies and colliders.
    system.SyncShapes();
    return system;
}

}  // namespace

Rigidbody* RayHit::rigidbody() const {
    Collider* c = collider.Get();
    return c ? c->attachedRigidbody() : nullptr;
}

Transform* RayHit::transform() const {
    Collider* c = collider.Get();
    return c ? &c->transform() : nullptr;
}

GameObject* RayHit::gameObject() const {
    Collider* c = collider.Get();
    return c ? &c->gameObject() : nullptr;
}

std::optional<RayHit> Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggers triggers) {
    PhysicsSystem& system = Synced();
    // The cast keeps the bit pattern: the default -5 becomes 0xFFFFFFFB, with bit 2 clear and the
    // other 31 set.
    auto hit = system.world().Raycast(ray, maxDistance, LayerMask{std::uint32_t(layerMask)}, triggers);
    if (!hit) return std::nullopt;
    return ToRayHit(system, *hit);
}

std::vector<RayHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, QueryTriggers triggers) {
    std::vector<RayHit> out;
    RaycastAll(ray, maxDistance, out, nullptr, layerMask, triggers);
    return out;
}

void Physics::RaycastAll(const Ray& ray, float maxDistance, std::vector<RayHit>& hits, const Rigidbody* ignore,
                         int layerMask, QueryTriggers triggers) {
    // Get suffices here instead of Synced, because the system's own RaycastAll syncs the shapes
    // before casting.
    PhysicsSystem::Get().RaycastAll(ray, maxDistance, LayerMask{std::uint32_t(layerMask)}, triggers, ignore, hits);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    PhysicsSystem::Get().world().IgnoreLayerCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) { return PhysicsSystem::Get().world().GetIgnoreLayerCollision(a, b); }

Vec3 Physics::gravity() { return PhysicsSystem::Get().world().gravity(); }

void Physics::SetGravity(Vec3 value) { PhysicsSystem::Get().world().SetGravity(value); }

}  // namespace engine
