#pragma once
// AudioSource: plays one clip from its object's position. The registered `clip`
// field is the clip's key (see engine/assets/asset_table.h). Playback runs on real
// time, so pausing the game's clock does not stop sounds; the listener's pause does.

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_playback.h"
#include "engine/assets/asset_table.h"
#include "engine/core/behaviour.h"
#include "engine/math/vec.h"

namespace engine {

class AudioSource final : public Behaviour {
public:
    std::string clip;                                      // clip key
    float volume = 1;                                      // 0..1
    float pitch = 1;                                       // playback speed
    bool loop = false;
    bool playOnAwake = true;                               // plays whenever it becomes enabled
    bool mute = false;
    float spatialBlend = 0;                                // 0: flat, 1: fully placed in the world
    float minDistance = 1;                                 // metres: full volume within
    float maxDistance = 500;                               // metres: no further fading beyond
    float dopplerLevel = 1;                                // 0: no Doppler shift

    void Awake() override;                                 // holds a clip made at run time
    void OnEnable() override;
    void OnDisable() override;

    std::shared_ptr<AudioClip> GetClip() const;            // null for an empty or unknown key
    void SetClip(std::shared_ptr<AudioClip> c);

    void Play();                                           // from the start; nothing without a clip
    void PlayDelayed(float seconds);
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const { return playback_.playing; }  // started and not stopped or run out (paused counts)
    float time() const { return playback_.time; }          // seconds into the clip
    void SetTime(float seconds);                           // clamped to the clip

    // Plays a clip once at a point in the world from a temporary object, removed
    // when the clip ends.
    static void PlayClipAtPoint(const std::string& clipKey, Vec3 position, float volume = 1);

    const AudioPlayback& playback() const { return playback_; }
    Vec3 velocity() const { return velocity_; }            // metres per second, from the last frames
    void Advance(float dt, bool listenerPaused);           // the audio system's frame step

private:
    AudioPlayback playback_;
    Vec3 lastPosition_;
    Vec3 velocity_;
    bool havePosition_ = false;
    mutable AssetHold<AudioClip> held_;
};

}  // namespace engine
