#pragma once
// Checkpoint: the trigger of one gate of a challenge course. A car driving
// through it passes the gate on its course, with a chime and, where the gate
// has one, an effect where it stood.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

class Checkpoint final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> ManagerObject;   // the course above the gate
    int HitFlag = 0;
    std::string HitCheckpointSound;                  // clip key
    engine::Ref<engine::AudioSource> aud;
    std::string Effect;                              // template path; empty for none

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
