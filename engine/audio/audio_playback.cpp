/*
 * Runs one voice's clock: a start delay is used up first, then the position moves at the speed of
 * the pitch until the clip ends or wraps.
 */
#include "engine/audio/audio_playback.h"

#include <cmath>

namespace engine {

void AudioPlayback::Start(float delaySeconds) {
    time = 0;
    paused = false;
    playing = clip != nullptr;
    delay = playing && delaySeconds > 0 ? delaySeconds : 0;
}

void AudioPlayback::Stop() {
    playing = false;
    paused = false;
    time = 0;
    delay = 0;
}

void AudioPlayback::Advance(float dt, float pitch, bool loop) {
    // Written as !(dt > 0) so that a NaN step is turned away too.
    if (!playing || paused || !(dt > 0)) return;
    if (!clip) {
        Stop();
        return;
    }
    if (delay > 0) {
        delay -= dt;
        if (delay > 0) return;
        // With 0.01 s of delay left and a 0.016 s step, delay is now -0.006 and the clip gets
        // 0.006 s.
        dt = -delay;                                       // the part of the step after the start
        delay = 0;
    }
    float length = clip->length();
    time += dt * std::fabs(pitch);
    if (length <= 0) {
        if (!loop) Stop();
        else time = 0;
        return;
    }
    if (time >= length) {
        if (loop) time = std::fmod(time, length);
        else Stop();
    }
}

}  // namespace engine
