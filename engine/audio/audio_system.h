#pragma once
// AudioSystem: the sound state of one Engine run: clips by key, the listener's
// volume and pause, the sound manager's music, and every playing voice. Each
// frame, after LateUpdate, it moves every voice's clock by real time; a sound
// backend mixes Voices() with their effective volume and pitch and never keeps
// state of its own.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_table.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/sound_manager.h"
#include "engine/core/object.h"
#include "engine/core/ref_list.h"
#include "engine/core/subsystem.h"
#include "engine/math/vec.h"

namespace engine {

class AudioListener;
class AudioSource;
class EngineSoundPlayer;

// Where a voice comes from, so a recording can keep each part of the mix apart.
enum class VoiceKind { Source, Engine, Music };

// One voice as the mixer hears it this frame.
struct AudioVoice {
    const AudioPlayback* playback = nullptr;               // clip and position; valid for this frame
    float volume = 0;                                      // everything applied: listener, mute, distance, fades
    float pitch = 1;                                       // with the Doppler shift
    bool loop = false;
    float spatialBlend = 0;                                // 0: flat, 1: placed in the world
    Vec3 position;
    VoiceKind kind = VoiceKind::Source;
};

class AudioSystem final : public Subsystem {
public:
    static constexpr int kSubsystemOrder = 110;
    static constexpr float kSpeedOfSound = 343;            // metres per second, for the Doppler shift

    AudioSystem();
    ~AudioSystem() override;

    // The audio system of the current Engine, made on first use.
    static AudioSystem& Get();

    // Clips by key: content/resources/<key>.ogg or .wav, or <key>.clip, a JSON
    // placeholder {"length": seconds, "tone": hertz} synthesised at load.
    AssetTable<AudioClip>& clips() { return clips_; }

    // The listener: a global volume over every source, and a pause that holds them all.
    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float volume);                  // clamped to 0..1
    bool listenerPaused() const { return listenerPaused_; }
    void SetListenerPaused(bool paused) { listenerPaused_ = paused; }
    AudioListener* activeListener() const;                 // the first enabled one, or null

    SoundManager& soundManager() { return soundManager_; }

    // Every voice that sounds or is about to (started, not paused or finished).
    std::vector<AudioVoice> Voices() const;
    // A source's volume and pitch as the mixer would use them.
    float EffectiveVolume(const AudioSource& source) const;
    float EffectivePitch(const AudioSource& source) const;

    void Join(AudioSource& s);
    void Leave(AudioSource& s);
    void Join(AudioListener& l);
    void Leave(AudioListener& l);
    void Join(EngineSoundPlayer& e);
    void Leave(EngineSoundPlayer& e);

    void AfterLateUpdate() override;                       // advances every voice by real time
    void OnSceneLoaded(const Scene& scene) override;       // music that does not persist stops
    void OnObjectDestroyed(Object& object) override;

private:
    float Spatial(float spatialBlend, Vec3 position, float minDistance, float maxDistance) const;
    float Doppler(float level, Vec3 position, Vec3 velocity) const;

    AssetTable<AudioClip> clips_;
    float listenerVolume_ = 1;
    bool listenerPaused_ = false;
    SoundManager soundManager_;
    RefRegistry<AudioSource> sources_;
    RefRegistry<AudioListener> listeners_;
    RefRegistry<EngineSoundPlayer> engines_;
};

}  // namespace engine
