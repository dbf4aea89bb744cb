#include "engine/audio/engine_sound_blend.h"

#include <algorithm>
#include <cmath>

namespace engine {

EngineSoundMix MixEngineSound(const EngineSoundCurve& c, float rpm, float throttle, float maxRPMLimit) {
    EngineSoundMix mix;
    if (!std::isfinite(rpm)) rpm = 0;
    if (!std::isfinite(throttle)) throttle = 0;
    float limit = maxRPMLimit > 0 ? maxRPMLimit : c.highRPM;

    // The four loaded loops, cross-faded piecewise-linearly between their references.
    const float refs[4] = {c.idleRPM, std::max(c.lowRPM, c.idleRPM), std::max(c.mediumRPM, c.lowRPM),
                           std::max(c.highRPM, c.mediumRPM)};
    std::array<float, kEngineLayerCount> w{};
    if (rpm <= refs[0]) {
        w[kEngineIdle] = 1;
    } else if (rpm >= refs[3]) {
        w[kEngineHigh] = 1;
    } else {
        for (int i = 0; i < 3; ++i)
            if (rpm < refs[i + 1]) {
                float span = refs[i + 1] - refs[i];
                float t = span > 0 ? (rpm - refs[i]) / span : 1;
                w[i] = 1 - t;
                w[i + 1] = t;
                break;
            }
    }

    // The limiter loop fades in over the band below the limit and owns the note at it.
    float band = std::max(c.limiterBand, 0.0f);
    float limiter = 0;
    if (rpm >= limit) limiter = 1;
    else if (band > 0 && rpm > limit - band) limiter = (rpm - (limit - band)) / band;
    for (int i = 0; i < 4; ++i) w[i] *= 1 - limiter;
    w[kEngineMax] = limiter;
    mix.weight = w;

    const float pitchRefs[kEngineLayerCount] = {refs[0], refs[1], refs[2], refs[3], limit};
    float turning = std::max(rpm, 0.0f);
    for (int i = 0; i < kEngineLayerCount; ++i) {
        float p = pitchRefs[i] > 0 ? turning / pitchRefs[i] : 1;
        mix.pitch[i] = std::clamp(p, c.minPitch, c.maxPitch);
    }

    // Silent when stopped, up to full loudness at half the idle speed, so a stalling
    // engine dies away instead of cutting out.
    float running = c.idleRPM > 0 ? std::clamp(turning / (c.idleRPM * 0.5f), 0.0f, 1.0f) : (turning > 0 ? 1.0f : 0.0f);
    float load = c.offThrottleVolume + (1 - c.offThrottleVolume) * std::clamp(throttle, 0.0f, 1.0f);
    mix.loudness = running * load;
    return mix;
}

}  // namespace engine
