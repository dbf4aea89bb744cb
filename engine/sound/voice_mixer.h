#pragma once
// Mixing of the playing voices into one stereo stream: each voice read from its
// clip at its position, stepped by its pitch, resampled (linear) to the output
// rate, scaled by its volume and summed, then limited to -1..1. Looping voices
// wrap; others fall silent at the clip's end. Free of any device, so it is
// testable and the backend only moves its output to the sound card.

#include <span>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::sound {

struct MixVoice {
    const AudioClip* clip = nullptr;
    float time = 0;       // seconds into the clip where this block starts
    float volume = 1;
    float pitch = 1;
    bool loop = false;
};

// Adds `frames` stereo frames at `frequency` into out (2 x frames floats, left
// first), which is cleared first.
void MixVoices(std::span<const MixVoice> voices, int frequency, int frames, std::vector<float>& out);

}  // namespace engine::sound
