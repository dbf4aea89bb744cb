/*
 * Turns each frame's unscaled time into a count of stereo frames, mixes the current voices into
 * block_, and hands that block to the recorder and the SDL queue. The constructor sets up the two
 * outputs independently, so either may be absent, and with neither the per-frame work is skipped.
 */
#include "engine/sound/sdl_sound.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/sound/sound_recorder.h"
#include "engine/sound/voice_mixer.h"

namespace engine::sound {
namespace {
// At 44100 Hz this is 6615 frames. The queue is measured before a block is added, so the lead can
// pass the limit by up to one block.
constexpr double kMaxLeadSeconds = 0.15;
}

SdlSound::SdlSound(SoundDef def) {
    if (!def.record.empty()) {
        recorder_ = std::make_unique<SoundRecorder>(def.record, kFrequency);
        if (!recorder_->ok()) {
            error_ = "no recording: " + recorder_->error();
            recorder_.reset();
        }
    }
    if (!def.device) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = std::string("no sound: ") + SDL_GetError();
        return;
    }
    // Set before the device is opened, so the destructor shuts the subsystem down even when no
    // device could be had.
    started_ = true;
    SDL_AudioSpec want{};
    want.freq = kFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // The last 0 allows no changes to the format, so SDL converts if the hardware differs and
    // blocks can be queued as mixed. With no callback set, sound is pushed through SDL_QueueAudio.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error_ = std::string("no sound device: ") + SDL_GetError();
        return;
    }
    // SDL opens devices paused.
    SDL_PauseAudioDevice(device_, 0);
}

bool SdlSound::FinishRecording() {
    if (!recorder_) return true;
    const bool ok = recorder_->Close();
    if (!ok) error_ = recorder_->error();
    else Log::Info("sound recorded to " + recorder_->path().string() + " (" +
                   std::to_string(recorder_->frames() / kFrequency) + " s)");
    recorder_.reset();
    return ok;
}

SdlSound::~SdlSound() {
    if (recorder_ && !FinishRecording()) Log::Error(error_);
    if (device_) SDL_CloseAudioDevice(device_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSound::AfterLateUpdate() {
    if (!device_ && !recorder_) return;
    // The carry keeps rounding from adding up: at 144 frames a second each needs about 306.25, so
    // three blocks of 306 are followed by one of 307.
    const double exact = static_cast<double>(Time::unscaledDeltaTime()) * kFrequency + carry_;
    const int frames = static_cast<int>(std::floor(exact));
    carry_ = exact - frames;
    if (frames <= 0) return;

    std::vector<MixVoice> voices;
    std::vector<std::string> parts;
    for (const AudioVoice& v : AudioSystem::Get().Voices()) {
        if (!v.playback || !v.playback->clip) continue;
        voices.push_back({v.playback->clip.get(), v.playback->time, v.volume, v.pitch, v.loop});
        // Filled in step with voices, since the grouping below uses one index for both.
        if (recorder_) parts.push_back(PartName(v.kind, v.playback->clip->name));
    }
    MixVoices(voices, kFrequency, frames, block_);
    lastPeak_ = 0;
    for (float s : block_) lastPeak_ = std::max(lastPeak_, std::fabs(s));
    if (recorder_) {
        // Goes before the parts, because AddPart works out where the block starts from a mix that
        // already holds it.
        recorder_->AddMix(block_);
        // Each part mixed on its own, the voices of one part together.
        std::vector<MixVoice> group;
        for (std::size_t i = 0; i < voices.size(); ++i) {
            if (std::find(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(i), parts[i]) !=
                parts.begin() + static_cast<std::ptrdiff_t>(i))
                continue;   // mixed with the first voice of its part
            group.clear();
            for (std::size_t k = i; k < voices.size(); ++k)
                if (parts[k] == parts[i]) group.push_back(voices[k]);
            MixVoices(group, kFrequency, frames, part_);
            recorder_->AddPart(parts[i], part_);
        }
    }
    if (!device_) {
        framesQueued_ += frames;
        return;
    }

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
