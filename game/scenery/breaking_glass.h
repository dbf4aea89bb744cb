#pragma once
// BreakingGlass: a pane a car drives through. A car body touching its trigger
// hides the pane and plays the shards and the crash.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
class MeshRenderer;
class ParticleSystem;
}  // namespace engine

class BreakingGlass final : public engine::Behaviour {
public:
    static constexpr const char* kCarBody = "Collider1";   // every car's body collider

    engine::Ref<engine::ParticleSystem> part;
    engine::Ref<engine::MeshRenderer> mesh;
    engine::Ref<engine::AudioSource> triggerSound;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
