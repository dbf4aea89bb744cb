/*
 * Makes audio clips as interleaved float samples, from a tone description or from WAVE or Ogg
 * Vorbis bytes. Create fixes a clip's length, channel count and rate without allocating its
 * samples; the buffer appears at the first call of Samples. The decoders parse their input, create
 * a clip of the size found and copy the converted samples in through SetData. Decode tries one
 * format after the other and logs once if neither fits, and LoadFile feeds it a file's bytes.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/core/log.h"

namespace engine {

namespace {
void LogError(const std::string& m) { Log::Error(m); }
}  // namespace

// Out-of-range arguments are corrected, not refused: a negative length becomes 0, channels are
// held to 1 or 2, and a rate of 0 or less becomes 44100, which keeps the division in length()
// valid.
std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->samples_ = std::max(lengthSamples, 0);
    clip->channels_ = std::clamp(channels, 1, 2);
    clip->frequency_ = frequency > 0 ? frequency : 44100;
    return clip;
}

std::vector<float>& AudioClip::Samples() const {
    // Fills the buffer once even when several threads ask first together; the others wait for it.
    // Tone settings must be in place before this runs, as later changes have no effect.
    std::call_once(made_, [this] {
        data_.assign(static_cast<std::size_t>(samples_) * static_cast<std::size_t>(channels_), 0.0f);
        // Writes one value per sample index, which suits the mono clips Synthesize makes.
        if (toneStep_ != 0)
            for (int i = 0; i < samples_; ++i)
                data_[static_cast<std::size_t>(i)] = tonePeak_ * std::sin(toneStep_ * static_cast<float>(i));
    });
    return data_;
}

std::shared_ptr<AudioClip> AudioClip::Synthesize(std::string name, float seconds, float toneHz, int frequency,
                                                 float level) {
    // Full level peaks at a quarter of full scale, so a level of 0.5 gives 0.125. A level that is
    // not finite counts as 1.
    const float peak = 0.25f * (std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 1.0f);
    if (frequency <= 0) frequency = 22050;
    float len = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    // Computed in double and capped at the largest int, so a very long duration cannot overflow
    // the conversion below. Half a second at 22050 gives 11025 samples.
    double samples = std::min(static_cast<double>(len) * frequency, static_cast<double>(std::numeric_limits<int>::max()));
    auto clip = Create(std::move(name), static_cast<int>(std::lround(samples)), 1, frequency);
    if (toneHz > 0) {
        clip->tonePeak_ = peak;
        // Phase advance per sample in radians: 440 Hz at 22050 gives about 0.125. A tone of 0 Hz
        // or less leaves the step unset and the clip silent.
        clip->toneStep_ = 2 * std::numbers::pi_v<float> * toneHz / static_cast<float>(frequency);
    }
    return clip;
}

float AudioClip::length() const { return static_cast<float>(samples_) / static_cast<float>(frequency_); }

// The offset counts samples per channel while the span counts single floats, so offset 100 in a
// stereo clip starts at index 200. Data that does not fit is refused whole, with nothing written.
bool AudioClip::SetData(std::span<const float> interleaved, int offsetSamples) {
    std::size_t start = static_cast<std::size_t>(std::max(offsetSamples, 0)) * static_cast<std::size_t>(channels_);
    std::vector<float>& data = Samples();
    if (offsetSamples < 0 || start + interleaved.size() > data.size()) {
        LogError("AudioClip \"" + name + "\": SetData does not fit the clip");
        return false;
    }
    std::copy(interleaved.begin(), interleaved.end(), data.begin() + static_cast<std::ptrdiff_t>(start));
    return true;
}

namespace {

// The top byte is widened to unsigned before its shift, since shifting it as an int could reach
// the sign bit.
std::uint32_t ReadU32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }
std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::shared_ptr<AudioClip> DecodeWave(std::string name, std::span<const std::uint8_t> b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return nullptr;
    int channels = 0, frequency = 0, bits = 0;
    const std::uint8_t* samples = nullptr;
    std::size_t sampleBytes = 0;
    std::size_t pos = 12;
    while (pos + 8 <= b.size()) {
        std::uint32_t size = ReadU32(b.data() + pos + 4);
        std::size_t body = pos + 8;
        // Compares with the bytes left instead of adding to the position; the loop condition
        // ensures the subtraction cannot wrap.
        if (size > b.size() - body) return nullptr;        // chunk runs past the end
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0 && size >= 16) {
            if (ReadU16(b.data() + body) != 1) return nullptr;   // only integer PCM
            channels = ReadU16(b.data() + body + 2);
            frequency = static_cast<int>(ReadU32(b.data() + body + 4));
            bits = ReadU16(b.data() + body + 14);
        } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
            samples = b.data() + body;
            sampleBytes = size;
        }
        // RIFF chunks are padded to an even length, so a 5-byte body is stepped over as 6.
        pos = body + size + (size & 1);
    }
    // Checked after the walk, so the order of the format and data chunks does not matter. A rate
    // too large for int has turned negative and is refused here too.
    if (!samples || bits != 16 || channels < 1 || channels > 2 || frequency <= 0) return nullptr;
    int frames = static_cast<int>(sampleBytes / (2 * static_cast<std::size_t>(channels)));
    auto clip = AudioClip::Create(std::move(name), frames, channels, frequency);
    std::vector<float> data(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<float>(static_cast<std::int16_t>(ReadU16(samples + i * 2))) / 32768.0f;
    clip->SetData(data, 0);
    return clip;
}

std::shared_ptr<AudioClip> DecodeVorbis(std::string name, std::span<const std::uint8_t> b) {
    if (b.size() < 4 || std::memcmp(b.data(), "OggS", 4) != 0 || b.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    int channels = 0, frequency = 0;
    short* out = nullptr;
    // Returns the samples per channel, or a negative number on failure, and allocates `out`, which
    // must be released with free.
    int frames = stb_vorbis_decode_memory(b.data(), static_cast<int>(b.size()), &channels, &frequency, &out);
    if (frames < 0 || !out) return nullptr;
    // Channels past the second are dropped, but reading still steps by the source's count: with 6
    // channels, frame 10 of channel 1 is read from index 61 and stored at 21.
    int kept = std::min(channels, 2);
    auto clip = AudioClip::Create(std::move(name), frames, kept, frequency);
    std::vector<float> data(static_cast<std::size_t>(frames) * static_cast<std::size_t>(kept));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < kept; ++c)
            data[static_cast<std::size_t>(f * kept + c)] = static_cast<float>(out[f * channels + c]) / 32768.0f;
    std::free(out);
    clip->SetData(data, 0);
    return clip;
}

}  // namespace

// Both decoders return null quietly on a foreign signature, so trying them in turn logs nothing
// until both have failed. Each gets its own copy of the name, which the message still needs.
std::shared_ptr<AudioClip> AudioClip::Decode(std::string name, std::span<const std::uint8_t> bytes) {
    if (auto clip = DecodeWave(name, bytes)) return clip;
    if (auto clip = DecodeVorbis(name, bytes)) return clip;
    LogError("AudioClip \"" + name + "\": not a readable Ogg Vorbis or 16-bit PCM WAVE file");
    return nullptr;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LogError("Audio file \"" + path + "\" cannot be opened");
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The clip is named after the file without folder or extension, so "Sounds/horn.ogg" gives
    // "horn". The format is judged from the bytes, not the extension.
    return Decode(std::filesystem::path(path).stem().string(), bytes);
}

}  // namespace engine
