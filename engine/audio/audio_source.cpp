/*
 * Plays a clip named by its key and tracks the velocity that the Doppler shift is worked out from.
 * Enabling joins the audio system, whose frame step then calls Advance; disabling stops the voice
 * and leaves. The key is looked up when playback starts, so changing it later does not alter a
 * voice that is already running.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AudioSource) {
    type.Field<&AudioSource::clip>("clip")
        .Field<&AudioSource::volume>("volume")
        .Field<&AudioSource::pitch>("pitch")
        .Field<&AudioSource::loop>("loop")
        .Field<&AudioSource::playOnAwake>("playOnAwake")
        .Field<&AudioSource::mute>("mute")
        .Field<&AudioSource::spatialBlend>("spatialBlend")
        .Field<&AudioSource::minDistance>("minDistance")
        .Field<&AudioSource::maxDistance>("maxDistance")
        .Field<&AudioSource::dopplerLevel>("dopplerLevel")
        .Method<&AudioSource::Play>("Play")
        .Method<&AudioSource::Stop>("Stop")
        .Method<&AudioSource::Pause>("Pause")
        .Method<&AudioSource::UnPause>("UnPause")
        .Method<&AudioSource::PlayDelayed>("PlayDelayed");
}

// The returned clip is dropped; the call is made for its update of held_.
void AudioSource::Awake() { GetClip(); }

void AudioSource::OnEnable() {
    AudioSystem::Get().Join(*this);
    havePosition_ = false;
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    playback_.Stop();
    AudioSystem::Get().Leave(*this);
}

std::shared_ptr<AudioClip> AudioSource::GetClip() const {
    held_.Update(AudioSystem::Get().clips(), clip);
    return AudioSystem::Get().clips().Find(clip);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> c) {
    // Only the key and the hold change here, so a running voice keeps its old clip until the next
    // Play.
    clip = AudioSystem::Get().clips().KeyOf(c);
    held_.Update(AudioSystem::Get().clips(), clip);
}

void AudioSource::Play() { PlayDelayed(0); }

void AudioSource::PlayDelayed(float seconds) {
    // Sources sound only while enabled on an active object, as the engine plays them.
    if (!isActiveAndEnabled()) return;
    // The voice shares ownership of the clip while it holds it. A null from an unknown key makes
    // Start leave the voice stopped.
    playback_.clip = GetClip();
    playback_.Start(seconds);
}

void AudioSource::Stop() { playback_.Stop(); }
void AudioSource::Pause() { playback_.Pause(); }
void AudioSource::UnPause() { playback_.Resume(); }

void AudioSource::SetTime(float seconds) {
    float length = playback_.clip ? playback_.clip->length() : 0;
    // Without a clip the length is 0, so every finite time becomes 0.
    playback_.time = std::clamp(seconds, 0.0f, length);
}

void AudioSource::Advance(float dt, bool listenerPaused) {
    Vec3 pos = transform().position();
    if (havePosition_ && dt > 0) velocity_ = (pos - lastPosition_) / dt;
    lastPosition_ = pos;
    havePosition_ = true;
    // The tracking above goes on during a listener pause, so the first step after it does not take
    // the whole distance moved as one frame's.
    if (!listenerPaused) playback_.Advance(dt, pitch, loop);
}

void AudioSource::PlayClipAtPoint(const std::string& clipKey, Vec3 position, float volume) {
    // Looked up before the object is made, so a bad key leaves nothing behind to remove.
    auto c = AudioSystem::Get().clips().Find(clipKey);
    if (!c) {
        Log::Error("AudioSource::PlayClipAtPoint: no clip \"" + clipKey + "\"");
        return;
    }
    GameObject* go = GameObject::Create("One shot audio");
    go->transform().SetPosition(position);
    auto* source = go->AddComponent<AudioSource>();
    source->clip = clipKey;
    source->volume = volume;
    source->spatialBlend = 1;
    // If OnEnable ran before the key was set, it found no clip to start, so playback is started
    // here.
    source->Play();
    // Scaled time, as the engine removes it; a stopped clock would keep it for ever,
    // so the delay is stretched by the time scale with a floor.
    Object::Destroy(go, c->length() * std::max(Time::timeScale(), 0.01f));
}

}  // namespace engine
