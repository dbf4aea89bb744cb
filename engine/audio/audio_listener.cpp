/*
 * Tracks how fast the scene's ears move, for the Doppler shift, and passes the global volume and
 * pause on to the audio system, which stores both.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AudioListener) {}

void AudioListener::OnEnable() {
    // A position kept from before a disable would count the whole gap as one frame's movement, so
    // the first Track after enabling only records.
    havePosition_ = false;
    AudioSystem::Get().Join(*this);
}

void AudioListener::OnDisable() { AudioSystem::Get().Leave(*this); }

float AudioListener::volume() { return AudioSystem::Get().listenerVolume(); }
void AudioListener::SetVolume(float v) { AudioSystem::Get().SetListenerVolume(v); }
bool AudioListener::pause() { return AudioSystem::Get().listenerPaused(); }
void AudioListener::SetPause(bool p) { AudioSystem::Get().SetListenerPaused(p); }

void AudioListener::Track(float dt) {
    Vec3 pos = transform().position();
    if (havePosition_ && dt > 0) velocity_ = (pos - lastPosition_) / dt;
    lastPosition_ = pos;
    havePosition_ = true;
}

}  // namespace engine
