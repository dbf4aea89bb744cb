#pragma once
// Music: tracks started by identifier, kept in a registry in the order they were
// started, faded in and out on real time, under a global volume and a global
// music volume. The manager belongs to the audio system of a run, so a track that
// persists keeps playing when scenes change; others stop at the next scene load.

#include <map>
#include <memory>

#include "engine/audio/audio_playback.h"

namespace engine {

struct MusicTrack {
    int id = 0;
    AudioPlayback source;
    float volume = 1;                                      // the track's own volume, before fades
    bool loop = true;
    bool persist = false;                                  // survives scene loads
    float fadeInSeconds = 0;
    float fadeOutSeconds = 0;
    float fade = 0;                                        // current fade factor, 0 to 1
    bool stopping = false;                                 // fading out, removed once silent
};

class SoundManager {
public:
    float globalVolume = 1;                                // every sound the manager plays
    float globalMusicVolume = 1;                           // music only

    // The sound manager of the current Engine's audio system.
    static SoundManager& Get();

    // Starts clip as music and returns its identifier (0 without a clip). Every other
    // track fades out over its own fade-out time and is then removed.
    int PlayMusic(std::shared_ptr<AudioClip> clip, float volume = 1, bool loop = true, bool persist = false,
                  float fadeInSeconds = 1, float fadeOutSeconds = 1);
    void StopMusic(int id);                                // fades it out; unknown ids are ignored
    void StopAllMusic();

    const MusicTrack* FindMusic(int id) const;             // null when not registered
    const MusicTrack* LastRegisteredMusic() const;         // the most recently started, or null
    const std::map<int, MusicTrack>& music() const { return tracks_; }   // by identifier, oldest first

    float EffectiveVolume(const MusicTrack& t) const { return t.volume * t.fade * globalMusicVolume * globalVolume; }

    // Fades and advances the tracks; dt is real time, paused stops the clocks (the
    // listener's pause) but not the fades.
    void Update(float dt, bool paused = false);
    void OnSceneLoaded();                                  // tracks that do not persist stop at once

private:
    std::map<int, MusicTrack> tracks_;
    int nextId_ = 1;
};

}  // namespace engine
