/*
 * Checks the pure calculation that turns engine speed, throttle and a rev limit into a weight and
 * pitch for each sound layer and one overall loudness. No engine or clips are needed. Weights
 * share out a total of 1 between neighbouring layers, and loudness carries throttle and silence
 * separately.
 */
#include "engine/audio/engine_sound_blend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace engine;

TEST(EngineSoundBlend, WeightsSumToOneAndFollowRpm) {
    EngineSoundCurve curve;
    float previousCentre = -1;
    for (float rpm = 0; rpm <= 9000; rpm += 125) {
        EngineSoundMix mix = MixEngineSound(curve, rpm, 1, 8200);
        float sum = std::accumulate(mix.weight.begin(), mix.weight.end(), 0.0f);
        EXPECT_NEAR(sum, 1, 1e-5f) << rpm;
        for (float w : mix.weight) EXPECT_GE(w, 0) << rpm;
        // The weighted layer index never moves down as the rpm rises.
        float centre = 0;
        // A centre of 1.5 means an even split between layers 1 and 2, so this one number shows any
        // step back towards a lower layer.
        for (int i = 0; i < kEngineLayerCount; ++i) centre += mix.weight[i] * i;
        EXPECT_GE(centre, previousCentre - 1e-5f) << rpm;
        previousCentre = centre;
    }
}

TEST(EngineSoundBlend, LayersAtTheirReferencesAndTheLimiter) {
    EngineSoundCurve curve;
    // 1700 lies halfway between the idle reference of 900 and the low one of 2500, hence a weight
    // of 0.5. Below the first reference and above the limit, the end layers keep the full weight.
    struct Case { float rpm; int layer; float weight; } cases[] = {
        {600, kEngineIdle, 1},  {900, kEngineIdle, 1},   {1700, kEngineLow, 0.5f}, {2500, kEngineLow, 1},
        {4500, kEngineMedium, 1}, {6500, kEngineHigh, 1}, {7000, kEngineHigh, 1},  {8050, kEngineMax, 0.5f},
        {8200, kEngineMax, 1},  {9500, kEngineMax, 1},
    };
    for (auto c : cases)
        EXPECT_NEAR(MixEngineSound(curve, c.rpm, 1, 8200).weight[c.layer], c.weight, 1e-4f) << c.rpm;
}

TEST(EngineSoundBlend, PitchFromRpmOverReferenceWithinLimits) {
    EngineSoundCurve curve;
    EngineSoundMix mix = MixEngineSound(curve, 3000, 1, 8200);
    EXPECT_NEAR(mix.pitch[kEngineLow], 3000.0f / 2500, 1e-5f);
    // 3000 / 900 is about 3.33 and is held to 2; 3000 / 6500 is about 0.46 and is raised to 0.5.
    EXPECT_NEAR(mix.pitch[kEngineIdle], 2.0f, 1e-5f);     // capped
    EXPECT_NEAR(mix.pitch[kEngineHigh], 0.5f, 1e-5f);     // floored
    EXPECT_NEAR(MixEngineSound(curve, 8200, 1, 8200).pitch[kEngineMax], 1, 1e-5f);
}

TEST(EngineSoundBlend, StoppedEngineIsSilentAndThrottleAddsLoad) {
    EngineSoundCurve curve;
    EXPECT_FLOAT_EQ(MixEngineSound(curve, 0, 1, 8200).loudness, 0);
    EXPECT_FLOAT_EQ(MixEngineSound(curve, 3000, 1, 8200).loudness, 1);
    EXPECT_FLOAT_EQ(MixEngineSound(curve, 3000, 0, 8200).loudness, curve.offThrottleVolume);
    EXPECT_FLOAT_EQ(MixEngineSound(curve, 3000, 7, 8200).loudness, 1);   // throttle clamped
    EngineSoundMix nan = MixEngineSound(curve, NAN, 1, 8200);
    // A speed that is not a number must end in silence, not carry NaN into the mix.
    EXPECT_FLOAT_EQ(nan.loudness, 0);
}
