#pragma once
// SdlSound: plays the audio module's voices on an SDL2 audio device. Each frame,
// before the audio module moves the voices' clocks, it mixes the stretch of sound
// that frame's real time covers and queues it on the device; it keeps no play
// state of its own. The queue is held to a short lead, so sound stays in step
// with the picture when frames stall. A device that could not open leaves ok()
// false, with the reason in error(), and the run goes on silent.

#include <string>
#include <vector>

#include "engine/core/subsystem.h"

namespace engine::sound {

class SdlSound final : public Subsystem {
public:
    // After LateUpdate, before the audio module (110) advances the voices.
    static constexpr int kSubsystemOrder = 105;
    static constexpr int kFrequency = 44100;

    SdlSound();
    ~SdlSound() override;
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    bool ok() const { return device_ != 0; }
    const std::string& error() const { return error_; }
    // Frames mixed and queued so far.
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
};

}  // namespace engine::sound
