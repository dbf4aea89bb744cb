#pragma once
// SdlSound: plays the audio module's voices on an SDL2 audio device. Each frame,
// before the audio module moves the voices' clocks, it mixes the stretch of sound
// that frame's real time covers and queues it on the device; it keeps no play
// state of its own. The queue is held to a short lead, so sound stays in step
// with the picture when frames stall. A device that could not open leaves ok()
// false, with the reason in error(), and the run goes on silent.
//
// With a recording asked for, every block mixed is also written to a WAVE file
// (and each part of the mix to one of its own), on the frames' clock; without a
// device (headless runs) it mixes for the recording alone.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/subsystem.h"

namespace engine::sound {

class SoundRecorder;

struct SoundDef {
    bool device = true;                    // play on the sound card
    std::filesystem::path record;          // empty: no recording
};

class SdlSound final : public Subsystem {
public:
    // After LateUpdate, before the audio module (110) advances the voices.
    static constexpr int kSubsystemOrder = 105;
    static constexpr int kFrequency = 44100;

    explicit SdlSound(SoundDef def = {});
    ~SdlSound() override;
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    bool ok() const { return device_ != 0; }
    const std::string& error() const { return error_; }
    bool recording() const { return recorder_ != nullptr; }
    // Closes the recording's files; false (with the reason in error()) when one was
    // not written whole. Also done when the sound goes away.
    bool FinishRecording();
    // Frames mixed and queued so far (without a device: mixed for the recording).
    long long framesQueued() const { return framesQueued_; }
    // Peak level of the last block mixed, 0..1.
    float lastPeak() const { return lastPeak_; }

    void AfterLateUpdate() override;

private:
    std::string error_;
    unsigned device_ = 0;
    bool started_ = false;
    double carry_ = 0;   // fraction of a frame left over from the last block
    long long framesQueued_ = 0;
    float lastPeak_ = 0;
    std::vector<float> block_;
    std::unique_ptr<SoundRecorder> recorder_;
    std::vector<float> part_;
};

}  // namespace engine::sound
