/*
 * Checks how clips are made, decoded, written and read. The Wave helper builds small WAVE files in
 * memory, which are decoded as they are or after being damaged, while the other tests use
 * synthesised or empty clips. Lengths are in seconds, and data() is one interleaved run of floats
 * across the channels. Refusals show up as a null clip or a false result, not as exceptions.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <cstring>
#include <numbers>
#include <thread>

using namespace engine;

namespace {

// A 16-bit PCM WAVE file of the given frames.
std::vector<std::uint8_t> Wave(int channels, int frequency, const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> b;
    // WAVE numbers are little-endian, so the lowest byte goes first whatever the byte order of the
    // host.
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
    auto u16 = [&](std::uint16_t v) { b.push_back(static_cast<std::uint8_t>(v)); b.push_back(static_cast<std::uint8_t>(v >> 8)); };
    auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i])); };
    auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    // The RIFF size leaves out its own tag and size field: the 44-byte header less 8 is 36. Three
    // mono samples make 6 data bytes, a RIFF size of 42 and a file of 50 bytes.
    tag("RIFF"); u32(36 + dataBytes); tag("WAVE");
    tag("fmt "); u32(16); u16(1); u16(static_cast<std::uint16_t>(channels)); u32(static_cast<std::uint32_t>(frequency));
    u32(static_cast<std::uint32_t>(frequency * channels * 2)); u16(static_cast<std::uint16_t>(channels * 2)); u16(16);
    tag("data"); u32(dataBytes);
    for (auto s : samples) u16(static_cast<std::uint16_t>(s));
    return b;
}

}  // namespace

TEST(AudioClip, SynthesisedPlaceholderHasTheAuthoredLength) {
    auto clip = AudioClip::Synthesize("EngineIdle", 2.5f, 110);
    EXPECT_EQ(clip->name, "EngineIdle");
    EXPECT_FLOAT_EQ(clip->length(), 2.5f);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_GT(clip->data()[10], 0.0f);
    // A negative length is taken as zero and still yields a clip, not null.
    EXPECT_FLOAT_EQ(AudioClip::Synthesize("Bad", -1, 0)->length(), 0);
}

TEST(AudioClip, DecodesPcmWave) {
    auto clip = AudioClip::Decode("Beep", Wave(2, 8000, {16384, -16384, 0, 32767}));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), 2);
    // samples() counts per channel, so four stereo values are two samples. A 16-bit value is
    // scaled by 1/32768, which turns 16384 into 0.5.
    EXPECT_EQ(clip->samples(), 2);
    EXPECT_FLOAT_EQ(clip->length(), 2.0f / 8000);
    EXPECT_FLOAT_EQ(clip->data()[0], 0.5f);
    EXPECT_FLOAT_EQ(clip->data()[1], -0.5f);
}

TEST(AudioClip, DamagedFilesAreRefused) {
    auto good = Wave(1, 8000, {1, 2, 3});
    auto truncated = good;
    // Thirty bytes end inside the format chunk, whose contents run from byte 20 to 35.
    truncated.resize(30);
    auto lying = good;
    // Byte 40 is the low byte of the data chunk's size, so the claim grows from 6 to 255 bytes.
    lying[40] = 0xFF;                                      // data chunk claims more than there is
    struct Case { const char* what; std::vector<std::uint8_t> bytes; } cases[] = {
        {"empty", {}}, {"truncated", truncated}, {"oversized chunk", lying}, {"text", {'O', 'g', 'g', 'S', '!'}},
    };
    for (auto& c : cases) EXPECT_EQ(AudioClip::Decode("x", c.bytes), nullptr) << c.what;
    EXPECT_EQ(AudioClip::LoadFile("/nonexistent.ogg"), nullptr);
}

TEST(AudioClip, SetDataChecksTheRange) {
    auto clip = AudioClip::Create("c", 4, 1, 100);
    const float two[] = {0.1f, 0.2f};
    EXPECT_TRUE(clip->SetData(two, 2));
    // Two samples at offset 3 would need five places in a clip of four; the whole write is
    // refused, and the value written before stays.
    EXPECT_FALSE(clip->SetData(two, 3));
    EXPECT_FALSE(clip->SetData(two, -1));
    EXPECT_FLOAT_EQ(clip->data()[3], 0.2f);
}

TEST(AudioClip, APlaceholderLevelScalesItsPeak) {
    // The peak is a quarter of the level, with the level held between 0 and 1. At 100 Hz and 8000
    // samples a second a cycle has 80 samples, so sample 20 falls on the crest and the peak can be
    // read directly.
    struct Case { float level; float peak; } cases[] = {{1, 0.25f}, {0.2f, 0.05f}, {0, 0}, {3, 0.25f}, {-1, 0}};
    for (auto c : cases) {
        auto clip = AudioClip::Synthesize("Bed", 1, 100, 8000, c.level);
        float peak = 0;
        for (float s : clip->data()) peak = std::max(peak, std::fabs(s));
        EXPECT_NEAR(peak, c.peak, 1e-3f) << "level " << c.level;
    }
}

TEST(AudioClip, PlaceholderSamplesAreTheSameSineWhoeverReadsThemFirst) {
    // The mixer thread and the game may both be first to read a new clip.
    auto clip = AudioClip::Synthesize("Bed", 1, 440, 8000, 0.5f);
    std::span<const float> seen[2];
    std::thread other([&] { seen[0] = clip->data(); });
    seen[1] = clip->data();
    // Joining first makes the other thread's write to seen[0] visible; equal pointers then show
    // that both readers got one buffer.
    other.join();
    ASSERT_EQ(seen[0].data(), seen[1].data());
    ASSERT_EQ(seen[1].size(), 8000u);
    const float step = 2 * std::numbers::pi_v<float> * 440 / 8000;
    for (int i : {0, 1, 5, 4321, 7999}) EXPECT_EQ(seen[1][i], 0.125f * std::sin(step * static_cast<float>(i))) << i;
    // Silence made on demand still takes data written into it.
    auto silent = AudioClip::Create("Quiet", 4, 2, 8000);
    const float two[] = {0.5f, -0.5f};
    // The offset counts samples per channel: 3 in a stereo clip is index 6, so the pair lands in
    // the last two of eight floats.
    ASSERT_TRUE(silent->SetData(two, 3));
    EXPECT_EQ(silent->data().size(), 8u);
    EXPECT_EQ(silent->data()[6], 0.5f);
    EXPECT_EQ(silent->data()[0], 0.0f);
}
