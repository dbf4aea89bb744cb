#pragma once
// The one seedable source of random draws. A run seeded with the same value
// and making the same calls in the same order gets the same numbers, on every
// machine: the generator is xorshift128 on 32-bit words, not a library engine
// whose output may differ between standard libraries.
//
// The game's draws all come from the current Engine's source,
// Random::Current(), seeded by the app (--seed) and with kDefaultSeed in a
// fresh Engine. Modules that want a sequence of their own (particles) keep
// their own Random, so that they never shift the game's draws.

#include <array>
#include <cstdint>

#include "engine/math/vec.h"

namespace engine {

class Random {
public:
    static constexpr int kDefaultSeed = 1;

    // The current Engine's source, made with kDefaultSeed on first use.
    static Random& Current();

    Random() { InitState(kDefaultSeed); }
    explicit Random(int seed) { InitState(seed); }

    // Restarts the sequence; any int is a valid seed, 0 included.
    void InitState(int seed);
    int seed() const { return seed_; }

    // A whole number with min included and max excluded; min when they are
    // equal. With max below min the range is (max, min], mirrored.
    int Range(int min, int max);
    // A float with both ends included.
    float Range(float min, float max);
    // A float in [0, 1], both ends included.
    float value();
    // A point inside or on the unit circle / sphere, uniformly spread.
    Vec2 insideUnitCircle();
    Vec3 insideUnitSphere();

    // The raw next 32-bit word of the sequence.
    std::uint32_t NextUInt();

private:
    // A whole number in [0, bound) without modulo bias; bound > 0.
    std::uint32_t Below(std::uint32_t bound);

    int seed_ = kDefaultSeed;
    std::array<std::uint32_t, 4> state_{};
};

}  // namespace engine
