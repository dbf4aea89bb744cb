/*
 * Marks the cone as hit on the first contact with a vehicle collider and plays an optional
 * particle effect at the cone's origin.
 */
#include "game/events/rigid_cone.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/render/particle_system.h"
#include "game/events/challenge_manager.h"

ENGINE_REGISTER_COMPONENT(RigidCone) {
    type.Field<&RigidCone::HitFlag>("HitFlag").Field<&RigidCone::Effect>("Effect");
}

void RigidCone::OnCollisionEnter(const engine::Collision& collision) {
    if (HitFlag == 1 || !collision.collider || !IsVehicleCollider(*collision.collider)) return;
    // Set before the effect is looked up, so a cone with no effect or a missing template still
    // counts as hit, and later contacts return at once.
    HitFlag = 1;
    if (Effect.empty()) return;
    engine::GameObject* source = engine::Resources::Load(Effect);
    if (!source) return;
    engine::GameObject* effect = engine::Instantiate(source, &transform());
    effect->transform().SetLocalPosition({0, 0, 0});
    if (auto* particles = effect->GetComponent<engine::ParticleSystem>()) particles->Play();
}
