// Mixing voices into the output stream.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/sound/voice_mixer.h"

namespace engine::test {
namespace {

using sound::MixVoice;
using sound::MixVoices;

// A clip whose every sample holds its own index / 100, so positions can be read back.
std::shared_ptr<AudioClip> Ramp(int samples, int frequency) {
    // With 100 samples at 1000 Hz the clip lasts 0.1 s, and a value of 0.11 read back means sample
    // 11.
    auto clip = AudioClip::Create("ramp", samples, 1, frequency);
    std::vector<float> data(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) data[static_cast<std::size_t>(i)] = static_cast<float>(i) / 100.0f;
    clip->SetData(data, 0);
    return clip;
}

TEST(VoiceMixer, ReadsEachVoiceAtItsPositionPitchAndVolume) {
    // Clip and output share a rate of 1000 Hz, so at pitch 1 each output frame moves on by one
    // sample. A start of 0.098 s is sample 98: it gives 0.98 and 0.99, then silence, while the
    // looping case goes from sample 99 back to 0.
    auto clip = Ramp(100, 1000);
    struct Case {
        const char* label;
        MixVoice voice;
        std::vector<float> left;   // the first frames expected
    } cases[] = {
        {"from the start", {clip.get(), 0, 1, 1, false}, {0, 0.01f, 0.02f}},
        {"from 10 ms in", {clip.get(), 0.01f, 1, 1, false}, {0.10f, 0.11f, 0.12f}},
        {"half volume", {clip.get(), 0, 0.5f, 1, false}, {0, 0.005f, 0.01f}},
        {"double pitch", {clip.get(), 0, 1, 2, false}, {0, 0.02f, 0.04f}},
        {"half pitch interpolates", {clip.get(), 0, 1, 0.5f, false}, {0, 0.005f, 0.01f}},
        {"ends without a loop", {clip.get(), 0.098f, 1, 1, false}, {0.98f, 0.99f, 0}},
        {"wraps with a loop", {clip.get(), 0.099f, 1, 1, true}, {0.99f, 0, 0.01f}},
        {"muted", {clip.get(), 0, 0, 1, false}, {0, 0, 0}},
    };
    std::vector<float> out;
    for (const Case& c : cases) {
        // Three stereo frames make six values. The same vector serves all cases, so each call must
        // replace what the last one left.
        MixVoices(std::span(&c.voice, 1), 1000, 3, out);
        ASSERT_EQ(out.size(), 6u);
        for (std::size_t i = 0; i < c.left.size(); ++i) {
            EXPECT_NEAR(out[i * 2], c.left[i], 1e-4) << c.label << " frame " << i;
            EXPECT_FLOAT_EQ(out[i * 2], out[i * 2 + 1]) << c.label << ": mono goes to both sides";
        }
    }
}

TEST(VoiceMixer, SumsVoicesResamplesAndLimits) {
    auto slow = Ramp(100, 500);     // half the output rate: read at half speed
    auto loud = AudioClip::Create("loud", 10, 1, 1000);
    std::vector<float> ones(10, 0.8f);
    loud->SetData(ones, 0);
    std::vector<float> out;
    MixVoice two[] = {{slow.get(), 0, 1, 1, false}, {loud.get(), 0, 1, 1, false}};
    MixVoices(two, 1000, 2, out);
    EXPECT_NEAR(out[0], 0.8f, 1e-5);
    // The slow clip has moved half a sample by the second frame, which interpolates to 0.005 and
    // adds to the constant 0.8.
    EXPECT_NEAR(out[2], 0.805f, 1e-5);
    MixVoice stacked[] = {{loud.get(), 0, 1, 1, false}, {loud.get(), 0, 1, 1, false}};
    MixVoices(stacked, 1000, 1, out);
    // Two voices of 0.8 sum to 1.6, which is cut to 1.
    EXPECT_FLOAT_EQ(out[0], 1.0f) << "limited to full scale";
}

TEST(VoiceMixer, IgnoresVoicesItCannotPlay) {
    auto clip = Ramp(10, 1000);
    auto empty = AudioClip::Create("empty", 0, 1, 1000);
    // Several of these loop, so a missing check could divide by an empty length or never move on.
    // The last starts at 5 s in a clip of 10 ms and has simply ended.
    MixVoice bad[] = {{nullptr, 0, 1, 1, false},
                      {empty.get(), 0, 1, 1, true},
                      {clip.get(), 0, 1, 0, true},
                      {clip.get(), 0, 1, -1, true},
                      {clip.get(), std::nanf(""), 1, 1, true},
                      {clip.get(), 5, 1, 1, false}};
    std::vector<float> out;
    MixVoices(bad, 1000, 4, out);
    for (float s : out) EXPECT_EQ(s, 0);
    // Asking for no frames must also clear the eight values left by the call before.
    MixVoices(bad, 1000, 0, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace engine::test
