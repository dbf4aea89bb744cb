/*
 * Awake caches three components of the object, and OnTriggerEnter uses them when the entering
 * object's name equals kCarBody.
 */
#include "game/scenery/breaking_glass.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

ENGINE_REGISTER_COMPONENT(BreakingGlass) {}

void BreakingGlass::Awake() {
    part = GetComponent<engine::ParticleSystem>();
    mesh = GetComponent<engine::MeshRenderer>();
    triggerSound = GetComponent<engine::AudioSource>();
}

void BreakingGlass::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().name != kCarBody) return;
    // Each reference is checked on its own, so a pane lacking one component still does the rest.
    if (engine::MeshRenderer* m = mesh.Get()) m->SetEnabled(false);
    if (engine::ParticleSystem* p = part.Get()) p->Play();
    if (engine::AudioSource* s = triggerSound.Get()) s->Play();
}
