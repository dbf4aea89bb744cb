#pragma once
// The play state of one voice: which clip, where in it, and whether it runs. Audio
// sources, the engine-sound layers and music tracks each hold one; the sound
// backend reads them to mix, and the engine advances them in real time.

#include <memory>

#include "engine/audio/audio_clip.h"

namespace engine {

struct AudioPlayback {
    std::shared_ptr<AudioClip> clip;
    float time = 0;                                        // seconds into the clip
    float delay = 0;                                       // seconds left before a delayed start sounds
    bool playing = false;                                  // started and not yet stopped or finished
    bool paused = false;

    // Starts from the beginning after delay seconds; without a clip nothing starts.
    void Start(float delaySeconds = 0);
    void Stop();
    void Pause() { if (playing) paused = true; }
    void Resume() { paused = false; }
    bool audible() const { return playing && !paused && delay <= 0; }

    // Moves the clock by dt seconds of real time at the given pitch. A clip that runs
    // out stops, or wraps when looping.
    void Advance(float dt, float pitch, bool loop);
};

}  // namespace engine
