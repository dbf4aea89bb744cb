/*
 * Writes a mix and its separate parts as 16-bit stereo WAVE files that stay aligned in time. The
 * mix's frame count is the shared clock: AddMix moves it on, AddPart fills a part with silence up
 * to the start of the current block, and Close fills each part to the full length. For each block
 * AddMix therefore has to come before AddPart.
 */
#include "engine/sound/sound_recorder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace engine::sound {
namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
constexpr long long kHeaderBytes = 44;

// Shifts out the lowest byte first, so the header is little-endian whatever the machine's own
// order.
void PutU32(unsigned char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutU16(unsigned char* at, std::uint16_t v) {
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
}

// The canonical 44-byte header of a PCM file holding `frames` stereo frames.
std::array<unsigned char, kHeaderBytes> Header(int frequency, long long frames) {
    std::array<unsigned char, kHeaderBytes> h{};
    const auto data = static_cast<std::uint32_t>(std::min<long long>(frames * kChannels * kBytesPerSample, 0xFFFFFFF0ll));
    std::copy_n("RIFF", 4, h.begin());
    PutU32(&h[4], 36 + data);
    std::copy_n("WAVEfmt ", 8, h.begin() + 8);
    PutU32(&h[16], 16);
    PutU16(&h[20], 1);   // PCM
    PutU16(&h[22], kChannels);
    PutU32(&h[24], static_cast<std::uint32_t>(frequency));
    PutU32(&h[28], static_cast<std::uint32_t>(frequency * kChannels * kBytesPerSample));
    PutU16(&h[32], kChannels * kBytesPerSample);
    PutU16(&h[34], 8 * kBytesPerSample);
    std::copy_n("data", 4, h.begin() + 36);
    PutU32(&h[40], data);
    return h;
}

}  // namespace

WavWriter::WavWriter(const std::filesystem::path& path, int frequency) : frequency_(frequency) {
    file_ = std::fopen(path.string().c_str(), "wb");
    if (!file_) return;
    // Holds the first 44 bytes with a length of zero; Close writes the real length over it.
    const auto h = Header(frequency_, 0);
    failed_ = std::fwrite(h.data(), 1, h.size(), file_) != h.size();
}

WavWriter::~WavWriter() { Close(); }

void WavWriter::Write(std::span<const float> stereo) {
    if (!file_ || stereo.empty()) return;
    buffer_.resize(stereo.size());
    for (std::size_t i = 0; i < stereo.size(); ++i) {
        // Lands on -32767 to 32767: 0.5 becomes 16384, and anything beyond full scale is held at
        // the limit. NaN and infinity become silence, as lround has no defined result for them.
        const float s = std::isfinite(stereo[i]) ? std::clamp(stereo[i], -1.0f, 1.0f) : 0.0f;
        buffer_[i] = static_cast<std::int16_t>(std::lround(s * 32767));
    }
    // Samples are written little-endian, as the format wants, on the machines this runs on.
    if (std::fwrite(buffer_.data(), sizeof(std::int16_t), buffer_.size(), file_) != buffer_.size()) failed_ = true;
    frames_ += static_cast<long long>(stereo.size() / kChannels);
}

// A count of zero or less writes nothing, which AddPart relies on. Longer stretches go out in
// pieces: 10000 frames as 4096, 4096 and 1808.
void WavWriter::WriteSilence(long long frames) {
    static const std::vector<float> kQuiet(4096 * kChannels, 0.0f);
    while (frames > 0) {
        const long long n = std::min<long long>(frames, 4096);
        Write(std::span<const float>(kQuiet).first(static_cast<std::size_t>(n * kChannels)));
        frames -= n;
    }
}

bool WavWriter::Close() {
    // Lets the destructor run after an explicit Close, which then just gives the same result
    // again.
    if (!file_) return !failed_;
    const auto h = Header(frequency_, frames_);
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), file_) != h.size()) failed_ = true;
    // Closing flushes what is still buffered, so a full disk may show up only here.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

SoundRecorder::SoundRecorder(std::filesystem::path path, int frequency)
    : path_(std::move(path)), frequency_(frequency), mix_(path_, frequency) {
    if (!mix_.ok()) error_ = "cannot write " + path_.string();
}

std::filesystem::path SoundRecorder::PartPath(std::string_view part) const {
    std::filesystem::path p = path_;
    // "run.wav" with the part "engine" gives "run.engine.wav" in the same folder.
    p.replace_filename(path_.stem().string() + "." + std::string(part) + path_.extension().string());
    return p;
}

void SoundRecorder::AddMix(std::span<const float> stereo) { mix_.Write(stereo); }

void SoundRecorder::AddPart(std::string_view part, std::span<const float> stereo) {
    if (!mix_.ok() || closed_) return;
    auto it = parts_.find(part);
    if (it == parts_.end()) {
        auto writer = std::make_unique<WavWriter>(PartPath(part), frequency_);
        if (!writer->ok()) {
            // The mix goes on without this part, but with error_ set Close will return false.
            if (error_.empty()) error_ = "cannot write " + PartPath(part).string();
            return;
        }
        // Silent up to the block that brings it in, so every file lines up with the mix.
        writer->WriteSilence(mix_.frames() - static_cast<long long>(stereo.size() / kChannels));
        it = parts_.emplace(std::string(part), std::move(writer)).first;
    }
    // If the mix stands at 3000 frames after a block of 735 and the part at 1000, 1265 frames of
    // silence bring it to 2265, and the block then brings it to 3000.
    WavWriter& w = *it->second;
    // A part that skipped blocks (it fell silent) catches up with silence first.
    w.WriteSilence(mix_.frames() - static_cast<long long>(stereo.size() / kChannels) - w.frames());
    w.Write(stereo);
}

bool SoundRecorder::Close() {
    if (closed_) return error_.empty();
    closed_ = true;
    bool ok = mix_.Close();
    for (auto& [name, w] : parts_) {
        w->WriteSilence(mix_.frames() - w->frames());
        // The call stands before ok, so that an earlier failure doesn't skip closing the remaining
        // files.
        ok = w->Close() && ok;
    }
    if (!ok && error_.empty()) error_ = "the recording in " + path_.string() + " was not written whole";
    return ok && error_.empty();
}

// Engine voices share one part, whatever their clip. Other clips get a name fit for a file, so
// "Door Slam 2" becomes "Door_Slam_2", and names that turn out equal, such as "a b" and "a.b",
// share a part.
std::string PartName(VoiceKind kind, std::string_view clipName) {
    if (kind == VoiceKind::Engine) return "engine";
    std::string name;
    for (char c : clipName)
        name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return name.empty() ? "unnamed" : name;
}

}  // namespace engine::sound
