#pragma once
// EngineSoundPlayer: the engine note of a car, mixed from five looping clips by the
// rpm and throttle the driving model gives it each frame (see engine_sound_blend.h).
// Switching it on starts every layer; a layer whose clip key changes while it
// plays restarts with the new clip at the next frame step.

#include <array>
#include <string>

#include "engine/audio/audio_playback.h"
#include "engine/audio/engine_sound_blend.h"
#include "engine/core/behaviour.h"
#include "engine/math/vec.h"

namespace engine {

class EngineSoundPlayer final : public Behaviour {
public:
    float engineCurrentRPM = 0;                            // set each frame by the driver
    float throttle = 0;                                    // 0..1
    float dopplerAmount = 1;                               // Doppler level of every layer
    float maxRPMLimit = 7000;                              // where the limiter clip takes over
    std::string idleClip;                                  // clip keys of the five layers
    std::string lowOnClip;
    std::string medOnClip;
    std::string highOnClip;
    std::string maxRPMClip;
    // Tuning of the mix.
    float volume = 1;
    float spatialBlend = 1;
    float minDistance = 2;                                 // metres
    float maxDistance = 300;                               // metres
    float idleRPM = 900;                                   // reference rpm of each loop
    float lowRPM = 2500;
    float mediumRPM = 4500;
    float highRPM = 6500;
    float limiterBand = 300;                               // rpm below the limit over which the limiter fades in
    float minPitch = 0.5f;
    float maxPitch = 2;
    float offThrottleVolume = 0.6f;

    void OnEnable() override;
    void OnDisable() override;

    // The mix for the current rpm, throttle and limit.
    EngineSoundMix Mix() const;
    const AudioPlayback& layer(int index) const { return layers_[static_cast<std::size_t>(index)]; }
    const std::string& layerClip(int index) const;
    // Volume of a layer before the listener and distance: weight x loudness x volume.
    float LayerVolume(int index) const;

    Vec3 velocity() const { return velocity_; }
    void Advance(float dt, bool listenerPaused);           // the audio system's frame step

private:
    void LoadLayer(int index);

    std::array<AudioPlayback, kEngineLayerCount> layers_;
    std::array<std::string, kEngineLayerCount> loadedClips_;   // the key each layer last loaded
    Vec3 lastPosition_;
    Vec3 velocity_;
    bool havePosition_ = false;
};

}  // namespace engine
