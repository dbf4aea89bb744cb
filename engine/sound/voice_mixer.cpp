/*
 * Sums each usable voice into one interleaved float block and clamps once at the end, so the
 * running sum may pass 1 while voices add up. No state is kept between blocks: the caller must
 * advance each voice's time itself.
 */
#include "engine/sound/voice_mixer.h"

#include <algorithm>
#include <cmath>

namespace engine::sound {

void MixVoices(std::span<const MixVoice> voices, int frequency, int frames, std::vector<float>& out) {
    out.assign(static_cast<std::size_t>(std::max(frames, 0)) * 2, 0.0f);
    if (frames <= 0 || frequency <= 0) return;
    for (const MixVoice& v : voices) {
        // The isfinite tests come before the position is floored to an integer, which NaN or
        // infinity would make undefined.
        if (!v.clip || v.volume <= 0 || v.pitch <= 0 || !std::isfinite(v.pitch) || !std::isfinite(v.time)) continue;
        const int n = v.clip->samples();
        const int ch = v.clip->channels();
        std::span<const float> data = v.clip->data();
        if (n <= 0 || data.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(ch)) continue;
        // A 22050 Hz clip at pitch 1 steps 0.5 source frames in a 44100 Hz output.
        const double step = static_cast<double>(v.pitch) * v.clip->frequency() / frequency;
        double pos = static_cast<double>(v.time) * v.clip->frequency();
        if (v.loop) pos = std::fmod(std::max(pos, 0.0), n);
        // Wrapping i blends a loop's last sample into its first; a one-shot blends into silence
        // there.
        auto sample = [&](long long i, int c) {
            if (v.loop) i %= n;
            if (i < 0 || i >= n) return 0.0f;
            return data[static_cast<std::size_t>(i) * static_cast<std::size_t>(ch) + static_cast<std::size_t>(c)];
        };
        for (int f = 0; f < frames; ++f, pos += step) {
            if (!v.loop && pos >= n) break;
            if (v.loop && pos >= n) pos -= n;
            const auto i = static_cast<long long>(std::floor(pos));
            const float t = static_cast<float>(pos - static_cast<double>(i));
            for (int c = 0; c < 2; ++c) {
                const int src = ch == 1 ? 0 : c;
                const float s = sample(i, src) * (1 - t) + sample(i + 1, src) * t;
                out[static_cast<std::size_t>(f) * 2 + static_cast<std::size_t>(c)] += s * v.volume;
            }
        }
    }
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
}

}  // namespace engine::sound
