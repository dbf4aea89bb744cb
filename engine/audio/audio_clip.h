#pragma once
// Sampled sound: interleaved float samples at a frequency. Clips are shared by
// std::shared_ptr between the sources that play them. Content without a recording
// gets a synthesised placeholder of the authored length, so lengths, loops and
// timings behave exactly as with the real sound.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    std::string name;

    // Silence of the given length. Lengths below 0 become 0; channels 1 or 2; a
    // frequency below 1 becomes 44100.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);
    // A placeholder: a soft tone of toneHz (0 for silence) lasting seconds.
    // A sine at toneHz; level scales its peak of 0.25 (0 to 1), so placeholder beds can sit under the lead sounds.
    static std::shared_ptr<AudioClip> Synthesize(std::string name, float seconds, float toneHz, int frequency = 22050,
                                                 float level = 1);
    // Decodes an Ogg Vorbis (.ogg) or 16-bit PCM WAVE (.wav) file; empty on failure,
    // with the reason logged. Named by the file stem.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& path);
    static std::shared_ptr<AudioClip> Decode(std::string name, std::span<const std::uint8_t> bytes);

    float length() const;                                  // seconds
    int samples() const { return samples_; }              // per channel
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    std::span<const float> data() const { return Samples(); }   // interleaved, samples() * channels()
    bool SetData(std::span<const float> interleaved, int offsetSamples);   // false when it does not fit

private:
    // The samples are made on first use, from any thread: a placeholder's tone
    // costs a sine per sample, and headless most clips are never heard.
    std::vector<float>& Samples() const;

    int samples_ = 0, channels_ = 1, frequency_ = 44100;
    float tonePeak_ = 0, toneStep_ = 0;                    // a placeholder's sine; step 0: silence
    mutable std::vector<float> data_;
    mutable std::once_flag made_;
};

}  // namespace engine
