#include "engine/random/random.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/subsystem.h"

namespace engine {
namespace {

// Holds the Engine's source; a subsystem only so that it lives and dies with the Engine.
struct RandomSource final : Subsystem {
    Random random;
};

}  // namespace

Random& Random::Current() { return Engine::Current().GetOrAddSubsystem<RandomSource>().random; }

void Random::InitState(int seed) {
    seed_ = seed;
    // Each word from the one before by the Mersenne Twister's initialisation
    // multiplier: distinct, well mixed words for every seed, 0 included.
    std::uint32_t s = static_cast<std::uint32_t>(seed);
    for (auto& word : state_) {
        word = s;
        s = s * 1812433253u + 1u;
    }
    if (state_[0] == 0 && state_[1] == 0 && state_[2] == 0 && state_[3] == 0)
        state_[0] = 1;  // xorshift never leaves the all-zero state
}

std::uint32_t Random::NextUInt() {
    std::uint32_t t = state_[0] ^ (state_[0] << 11);
    state_[0] = state_[1];
    state_[1] = state_[2];
    state_[2] = state_[3];
    state_[3] = state_[3] ^ (state_[3] >> 19) ^ t ^ (t >> 8);
    return state_[3];
}

std::uint32_t Random::Below(std::uint32_t bound) {
    // Rejects the top partial block of the 32-bit space so every value of
    // [0, bound) is equally likely.
    const std::uint32_t limit = static_cast<std::uint32_t>(-bound) % bound;
    for (;;) {
        std::uint32_t r = NextUInt();
        if (r >= limit) return r % bound;
    }
}

int Random::Range(int min, int max) {
    if (min == max) return min;
    if (min < max) {
        auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
        return static_cast<int>(static_cast<std::int64_t>(min) + Below(span));
    }
    auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(min) - max);
    return static_cast<int>(static_cast<std::int64_t>(min) - Below(span));
}

float Random::value() {
    // 23 random bits over 2^23 - 1 steps: 0 and 1 are both reachable and
    // every step is an exact float.
    return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f;
}

float Random::Range(float min, float max) {
    float t = value();
    float r = (1.0f - t) * min + t * max;  // exact at both ends, unlike min + t * (max - min)
    return std::clamp(r, std::min(min, max), std::max(min, max));
}

Vec2 Random::insideUnitCircle() {
    for (;;) {
        Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vec3 Random::insideUnitSphere() {
    for (;;) {
        Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

}  // namespace engine
