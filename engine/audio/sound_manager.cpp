/*
 * Keeps a registry of music tracks whose fades and clocks advance in Update. Starting a track
 * flags those already registered as stopping, so old and new overlap in a crossfade until Update
 * erases the silent ones. Ids grow from 1 and key an ordered map, which makes map order the start
 * order.
 */
#include "engine/audio/sound_manager.h"

#include <algorithm>
#include <iterator>

#include "engine/audio/audio_system.h"

namespace engine {

SoundManager& SoundManager::Get() { return AudioSystem::Get().soundManager(); }

int SoundManager::PlayMusic(std::shared_ptr<AudioClip> clip, float volume, bool loop, bool persist,
                            float fadeInSeconds, float fadeOutSeconds) {
    if (!clip) return 0;
    // Runs before the new track is in the map, or the new one would be flagged as stopping too.
    StopAllMusic();
    MusicTrack t;
    t.id = nextId_++;
    t.source.clip = std::move(clip);
    t.source.Start();
    t.volume = volume;
    t.loop = loop;
    t.persist = persist;
    t.fadeInSeconds = std::max(fadeInSeconds, 0.0f);
    t.fadeOutSeconds = std::max(fadeOutSeconds, 0.0f);
    t.fade = t.fadeInSeconds > 0 ? 0.0f : 1.0f;
    int id = t.id;
    tracks_.emplace(id, std::move(t));
    return id;
}

void SoundManager::StopMusic(int id) {
    auto it = tracks_.find(id);
    if (it != tracks_.end()) it->second.stopping = true;
}

void SoundManager::StopAllMusic() {
    for (auto& [id, t] : tracks_) t.stopping = true;
}

const MusicTrack* SoundManager::FindMusic(int id) const {
    auto it = tracks_.find(id);
    return it == tracks_.end() ? nullptr : &it->second;
}

const MusicTrack* SoundManager::LastRegisteredMusic() const {
    return tracks_.empty() ? nullptr : &std::prev(tracks_.end())->second;
}

void SoundManager::Update(float dt, bool paused) {
    // Written as a negation so that NaN, like a negative step, becomes 0.
    if (!(dt > 0)) dt = 0;
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        MusicTrack& t = it->second;
        if (t.stopping) {
            // A fade-out continues from the current factor: stopped at 0.4 with a 2 second
            // fade-out, a track is silent after 0.8 seconds.
            t.fade = t.fadeOutSeconds > 0 ? t.fade - dt / t.fadeOutSeconds : 0;
        } else if (t.fade < 1) {
            t.fade = t.fadeInSeconds > 0 ? t.fade + dt / t.fadeInSeconds : 1;
        }
        t.fade = std::clamp(t.fade, 0.0f, 1.0f);
        if (!paused) t.source.Advance(dt, 1, t.loop);
        // A faded-out track, or one that ran out, leaves the registry.
        if ((t.stopping && t.fade <= 0) || !t.source.playing) it = tracks_.erase(it);
        else ++it;
    }
}

void SoundManager::OnSceneLoaded() {
    std::erase_if(tracks_, [](const auto& entry) { return !entry.second.persist; });
}

}  // namespace engine
