#include "engine/sound/sdl_sound.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/sound/voice_mixer.h"

namespace engine::sound {
namespace {
constexpr double kMaxLeadSeconds = 0.15;
}

SdlSound::SdlSound() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = std::string("no sound: ") + SDL_GetError();
        return;
    }
    started_ = true;
    SDL_AudioSpec want{};
    want.freq = kFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error_ = std::string("no sound device: ") + SDL_GetError();
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

SdlSound::~SdlSound() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSound::AfterLateUpdate() {
    if (!device_) return;
    const double exact = static_cast<double>(Time::unscaledDeltaTime()) * kFrequency + carry_;
    const int frames = static_cast<int>(std::floor(exact));
    carry_ = exact - frames;
    if (frames <= 0) return;

    std::vector<MixVoice> voices;
    for (const AudioVoice& v : AudioSystem::Get().Voices()) {
        if (!v.playback || !v.playback->clip) continue;
        voices.push_back({v.playback->clip.get(), v.playback->time, v.volume, v.pitch, v.loop});
    }
    MixVoices(voices, kFrequency, frames, block_);
    lastPeak_ = 0;
    for (float s : block_) lastPeak_ = std::max(lastPeak_, std::fabs(s));

    const auto bytesPerFrame = static_cast<Uint32>(2 * sizeof(float));
    const Uint32 queued = SDL_GetQueuedAudioSize(device_) / bytesPerFrame;
    // Far ahead already (a stalled frame, or a device slower than the clock): this block is dropped.
    if (queued > static_cast<Uint32>(kMaxLeadSeconds * kFrequency)) return;
    if (SDL_QueueAudio(device_, block_.data(), static_cast<Uint32>(block_.size() * sizeof(float))) != 0) {
        Log::Warning(std::string("Sound queue refused a block: ") + SDL_GetError());
        return;
    }
    framesQueued_ += frames;
}

}  // namespace engine::sound
