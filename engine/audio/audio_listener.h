#pragma once
// AudioListener: the ears of the scene, on the main camera as a rule. The global
// volume and pause belong to the listener as the engine spells them, and apply
// whether or not one is present.

#include "engine/core/behaviour.h"
#include "engine/math/vec.h"

namespace engine {

class AudioListener final : public Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;

    static float volume();
    static void SetVolume(float volume);                   // 0 silences every source
    static bool pause();
    static void SetPause(bool paused);                     // holds every source and the music

    Vec3 velocity() const { return velocity_; }
    void Track(float dt);                                  // the audio system's frame step

private:
    Vec3 lastPosition_;
    Vec3 velocity_;
    bool havePosition_ = false;
};

}  // namespace engine
