/*
 * Links a gate's trigger to the course above it. Awake finds that course and creates the sound
 * source; OnTriggerEnter then reports the gate to the course before it plays the chime and spawns
 * the effect.
 */
#include "game/events/checkpoint.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/physics/collider.h"
#include "game/events/challenge_manager.h"

ENGINE_REGISTER_COMPONENT(Checkpoint) {
    type.Field<&Checkpoint::ManagerObject>("ManagerObject")
        .Field<&Checkpoint::HitFlag>("HitFlag")
        .Field<&Checkpoint::HitCheckpointSound>("HitCheckpointSound")
        .Field<&Checkpoint::aud>("aud")
        .Field<&Checkpoint::Effect>("Effect");
}

void Checkpoint::Awake() {
    // The search includes inactive parents. If it finds no course, ManagerObject keeps the value
    // it had.
    if (auto* course = GetComponentInParent<ChallengeManager>(true)) ManagerObject = &course->gameObject();
    auto* source = gameObject().AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->clip = HitCheckpointSound;
    source->Play();
    aud = source;
}

void Checkpoint::OnTriggerEnter(engine::Collider& other) {
    if (!IsVehicleCollider(other)) return;
    engine::GameObject* courseObject = ManagerObject.Get();
    auto* course = courseObject ? courseObject->GetComponent<ChallengeManager>() : nullptr;
    // The gate's own collider tells the course which gate was passed. Without it or a course,
    // nothing is marked, played or spawned.
    auto* own = GetComponent<engine::Collider>();
    if (!course || !own) return;
    course->PassGate(*own);
    HitFlag = 1;
    if (engine::AudioSource* sound = aud.Get()) sound->Play();
    if (!Effect.empty())
        if (engine::GameObject* effect = engine::Resources::Load(Effect))
            engine::Instantiate(effect, transform().position(), transform().rotation());
}
