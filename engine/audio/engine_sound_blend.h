#pragma once
// How an engine note is mixed from five recorded loops. Each loop was recorded at
// a reference rpm; the mix cross-fades between the two loops whose references
// bracket the current rpm and pitches each loop by rpm over its reference. At the
// rpm limit the limiter loop takes over.

#include <array>

namespace engine {

enum EngineSoundLayer { kEngineIdle = 0, kEngineLow, kEngineMedium, kEngineHigh, kEngineMax, kEngineLayerCount };

struct EngineSoundCurve {
    float idleRPM = 900;                                   // reference rpm of each loop
    float lowRPM = 2500;
    float mediumRPM = 4500;
    float highRPM = 6500;
    float limiterBand = 300;                               // rpm below the limit over which the limiter fades in
    float minPitch = 0.5f;
    float maxPitch = 2.0f;
    float offThrottleVolume = 0.6f;                        // loudness with the throttle closed, 1 at full throttle
};

struct EngineSoundMix {
    std::array<float, kEngineLayerCount> weight{};         // sums to 1
    std::array<float, kEngineLayerCount> pitch{};
    float loudness = 0;                                    // 0 with the engine stopped, up to 1
};

// rpm at or below 0 is a stopped engine: silent. maxRPMLimit at or below the high
// reference disables the limiter band (the limiter loop then plays only at the limit).
EngineSoundMix MixEngineSound(const EngineSoundCurve& curve, float rpm, float throttle, float maxRPMLimit);

}  // namespace engine
