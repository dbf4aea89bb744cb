#pragma once
// Recording of the mixed sound to WAVE files (16-bit PCM, stereo), block by block
// as the mixer makes it: the file runs on the frames' clock, so a scripted run
// records the same sound at any speed. Beside the mix, each part of it (the
// engine note, and every other clip by its name) goes to a file of its
// own, silent until it first sounds, so the parts' levels can be measured apart.
// The recording holds every block mixed, also one the device dropped for running
// ahead of it.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_system.h"

namespace engine::sound {

// One stereo 16-bit WAVE file written as it goes; the sizes in its header are
// set when it closes.
class WavWriter {
public:
    WavWriter(const std::filesystem::path& path, int frequency);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool ok() const { return file_ != nullptr; }
    // Interleaved left/right samples, limited to -1..1.
    void Write(std::span<const float> stereo);
    void WriteSilence(long long frames);
    long long frames() const { return frames_; }
    // Finishes the header; false when the file could not be written whole.
    bool Close();

private:
    std::FILE* file_ = nullptr;
    int frequency_;
    long long frames_ = 0;
    bool failed_ = false;
    std::vector<std::int16_t> buffer_;
};

class SoundRecorder {
public:
    // Writes the mix to `path`; a part named P goes to <stem>.P<extension> beside it.
    SoundRecorder(std::filesystem::path path, int frequency);

    bool ok() const { return mix_.ok(); }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path PartPath(std::string_view part) const;

    // The next block of the mix, then its parts (each the same length, any order).
    void AddMix(std::span<const float> stereo);
    void AddPart(std::string_view part, std::span<const float> stereo);
    // Closes every file; false (with the reason in error()) when one is incomplete.
    bool Close();
    const std::string& error() const { return error_; }
    long long frames() const { return mix_.frames(); }

private:
    std::filesystem::path path_;
    int frequency_;
    WavWriter mix_;
    std::map<std::string, std::unique_ptr<WavWriter>, std::less<>> parts_;
    std::string error_;
    bool closed_ = false;
};

// The part of the mix a voice belongs to: "engine" for every layer of the engine
// note, otherwise its clip's name made safe for a file name.
std::string PartName(VoiceKind kind, std::string_view clipName);

}  // namespace engine::sound
