/*
 * Runs five looping voices for one engine and lets the mix of rpm and throttle decide how loud and
 * how fast each one plays. Enabling loads and starts the layers before joining the audio system,
 * whose frame step then calls Advance. The mix is not stored: Mix() works it out from the public
 * fields on each call, so a changed rpm or tuning value counts from the next call.
 */
#include "engine/audio/engine_sound_player.h"

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(EngineSoundPlayer) {
    type.Field<&EngineSoundPlayer::engineCurrentRPM>("engineCurrentRPM")
        .Field<&EngineSoundPlayer::throttle>("throttle")
        .Field<&EngineSoundPlayer::dopplerAmount>("dopplerAmount")
        .Field<&EngineSoundPlayer::maxRPMLimit>("maxRPMLimit")
        .Field<&EngineSoundPlayer::idleClip>("idleClip")
        .Field<&EngineSoundPlayer::lowOnClip>("lowOnClip")
        .Field<&EngineSoundPlayer::medOnClip>("medOnClip")
        .Field<&EngineSoundPlayer::highOnClip>("highOnClip")
        .Field<&EngineSoundPlayer::maxRPMClip>("maxRPMClip")
        .Field<&EngineSoundPlayer::volume>("volume")
        .Field<&EngineSoundPlayer::spatialBlend>("spatialBlend")
        .Field<&EngineSoundPlayer::minDistance>("minDistance")
        .Field<&EngineSoundPlayer::maxDistance>("maxDistance")
        .Field<&EngineSoundPlayer::idleRPM>("idleRPM")
        .Field<&EngineSoundPlayer::lowRPM>("lowRPM")
        .Field<&EngineSoundPlayer::mediumRPM>("mediumRPM")
        .Field<&EngineSoundPlayer::highRPM>("highRPM")
        .Field<&EngineSoundPlayer::limiterBand>("limiterBand")
        .Field<&EngineSoundPlayer::minPitch>("minPitch")
        .Field<&EngineSoundPlayer::maxPitch>("maxPitch")
        .Field<&EngineSoundPlayer::offThrottleVolume>("offThrottleVolume");
}

const std::string& EngineSoundPlayer::layerClip(int index) const {
    switch (index) {
        case kEngineIdle: return idleClip;
        case kEngineLow: return lowOnClip;
        case kEngineMedium: return medOnClip;
        case kEngineHigh: return highOnClip;
        default: return maxRPMClip;
    }
}

void EngineSoundPlayer::LoadLayer(int index) {
    auto i = static_cast<std::size_t>(index);
    // The key is recorded even when no clip is found, so Advance does not look up a bad key again
    // every frame; it is retried when the key changes or the component is enabled again.
    loadedClips_[i] = layerClip(index);
    layers_[i].clip = AudioSystem::Get().clips().Find(loadedClips_[i]);
    layers_[i].Start();                                    // every layer runs; the mix sets who is heard
}

void EngineSoundPlayer::OnEnable() {
    for (int i = 0; i < kEngineLayerCount; ++i) LoadLayer(i);
    havePosition_ = false;
    AudioSystem::Get().Join(*this);
}

void EngineSoundPlayer::OnDisable() {
    for (AudioPlayback& p : layers_) p.Stop();
    AudioSystem::Get().Leave(*this);
}

EngineSoundMix EngineSoundPlayer::Mix() const {
    // The values are matched by position, so their order must follow the fields of
    // EngineSoundCurve. All are floats, and a swapped pair would still compile.
    EngineSoundCurve curve{idleRPM, lowRPM, mediumRPM, highRPM, limiterBand, minPitch, maxPitch, offThrottleVolume};
    return MixEngineSound(curve, engineCurrentRPM, throttle, maxRPMLimit);
}

float EngineSoundPlayer::LayerVolume(int index) const {
    if (index < 0 || index >= kEngineLayerCount) return 0;
    EngineSoundMix mix = Mix();
    // With the default tuning, 1700 rpm lies halfway between idle and low, so each weighs 0.5;
    // with the throttle closed loudness is 0.6, and each layer comes out at 0.3.
    return mix.weight[static_cast<std::size_t>(index)] * mix.loudness * volume;
}

void EngineSoundPlayer::Advance(float dt, bool listenerPaused) {
    Vec3 pos = transform().position();
    if (havePosition_ && dt > 0) velocity_ = (pos - lastPosition_) / dt;
    lastPosition_ = pos;
    havePosition_ = true;
    // This comes before the pause check, so a key changed during a pause is loaded at once and its
    // layer waits at the start of the clip.
    for (int i = 0; i < kEngineLayerCount; ++i)
        if (layerClip(i) != loadedClips_[static_cast<std::size_t>(i)]) LoadLayer(i);
    if (listenerPaused) return;
    EngineSoundMix mix = Mix();
    // Silent layers move too, so a loop that fades in is already running. At 1700 rpm the idle
    // loop runs at 1700 / 900, about 1.89, and the low loop at 0.68.
    for (int i = 0; i < kEngineLayerCount; ++i)
        layers_[static_cast<std::size_t>(i)].Advance(dt, mix.pitch[static_cast<std::size_t>(i)], true);
}

}  // namespace engine
