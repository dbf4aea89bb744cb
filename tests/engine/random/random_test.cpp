/*
 * Checks a seeded generator through its raw 32-bit words and the ranges, unit values and points
 * made from them. Drawing advances the state inside a Random, so the tests start from fixed seeds
 * and repeat exactly on each run. Integer ranges leave out the maximum, while float ranges may
 * return it. The last test uses the generator that an Engine provides through Random::Current.
 */
#include "engine/random/random.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"

#include <climits>
#include <set>
#include <vector>

namespace engine {
namespace {

constexpr int kDraws = 20000;

TEST(Random, SameSeedSameSequence) {
    for (int seed : {0, 1, 42, -7, INT_MAX, INT_MIN}) {
        Random a(seed), b(seed);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(a.NextUInt(), b.NextUInt()) << "seed " << seed << " draw " << i;
    }
}

TEST(Random, DifferentSeedsDiffer) {
    Random a(1), b(2);
    int same = 0;
    for (int i = 0; i < 100; ++i) same += a.NextUInt() == b.NextUInt();
    EXPECT_LT(same, 3);
}

TEST(Random, InitStateRestartsTheSequence) {
    Random r(5);
    std::vector<int> first;
    for (int i = 0; i < 10; ++i) first.push_back(r.Range(0, 1000));
    r.InitState(5);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(r.Range(0, 1000), first[i]) << i;
    EXPECT_EQ(r.seed(), 5);
}

TEST(Random, IntegerRangeExcludesTheMaximum) {
    struct Case { int min, max; } cases[] = {
        {0, 2}, {30000, 40000}, {-5, 5}, {0, 1}, {INT_MIN, INT_MAX}, {-3, -1},
    };
    for (auto [min, max] : cases) {
        Random r(3);
        bool sawMin = false, sawLast = false;
        for (int i = 0; i < kDraws; ++i) {
            int v = r.Range(min, max);
            ASSERT_GE(v, min) << min << ".." << max;
            ASSERT_LT(v, max) << min << ".." << max;
            sawMin |= v == min;
            sawLast |= v == max - 1;
        }
        // Spans up to 100 are narrow enough for 20000 draws to hit both ends reliably. The
        // subtraction is done in long long because INT_MAX - INT_MIN overflows an int.
        if (static_cast<long long>(max) - min <= 100) {
            EXPECT_TRUE(sawMin) << min << ".." << max;
            EXPECT_TRUE(sawLast) << min << ".." << max;
        }
    }
}

TEST(Random, IntegerRangeEdges) {
    Random r(9);
    // With equal bounds no value lies below the maximum, so the bound itself comes back.
    EXPECT_EQ(r.Range(7, 7), 7);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(r.Range(3, 0));  // mirrored: (0, 3]
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

TEST(Random, IntegerRangeIsEven) {
    // A random whole number from 0 to 9: each value near a tenth of the draws.
    Random r(11);
    int counts[10] = {};
    for (int i = 0; i < kDraws; ++i) ++counts[r.Range(0, 10)];
    for (int v = 0; v < 10; ++v) {
        // 20000 draws over ten values expect 2000 of each, and the limits accept counts between
        // 1800 and 2200.
        EXPECT_GT(counts[v], kDraws / 10 * 0.9) << v;
        EXPECT_LT(counts[v], kDraws / 10 * 1.1) << v;
    }
}

TEST(Random, FloatRangeIncludesBothEnds) {
    struct Case { float min, max; } cases[] = {
        {0.0f, 1.0f}, {-2.5f, 2.5f}, {10.0f, 10.0f}, {5.0f, -5.0f}, {0.1f, 0.3f},
    };
    for (auto [min, max] : cases) {
        Random r(4);
        // Bounds may come reversed, as in 5 to -5, so they are put in order before the check.
        float lo = std::min(min, max), hi = std::max(min, max);
        for (int i = 0; i < kDraws; ++i) {
            float v = r.Range(min, max);
            ASSERT_GE(v, lo) << min << ".." << max;
            ASSERT_LE(v, hi) << min << ".." << max;
        }
    }
}

TEST(Random, ValueReachesZeroAndOne) {
    // 23 bits per draw: both ends turn up within a few million draws; find
    // them by running the generator rather than trusting the formula.
    Random r(1);
    bool zero = false, one = false;
    // 23 bits give about 8.4 million distinct values, so 40 million draws are nearly five times as
    // many. The loop stops once both ends have been seen.
    for (int i = 0; i < 40'000'000 && !(zero && one); ++i) {
        float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        zero |= v == 0.0f;
        one |= v == 1.0f;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(one);
}

TEST(Random, InsideUnitCircleAndSphere) {
    Random r(8);
    double sumX = 0, sumY = 0, sumZ = 0;
    int outerHalf = 0;
    for (int i = 0; i < kDraws; ++i) {
        Vec2 c = r.insideUnitCircle();
        ASSERT_LE(c.sqrMagnitude(), 1.0f);
        sumX += c.x;
        sumY += c.y;
        outerHalf += c.sqrMagnitude() > 0.5f;  // uniform in area: half the points
        Vec3 s = r.insideUnitSphere();
        ASSERT_LE(s.sqrMagnitude(), 1.0f);
        sumZ += s.z;
    }
    EXPECT_NEAR(sumX / kDraws, 0.0, 0.02);
    EXPECT_NEAR(sumY / kDraws, 0.0, 0.02);
    EXPECT_NEAR(sumZ / kDraws, 0.0, 0.02);
    EXPECT_NEAR(outerHalf / double(kDraws), 0.5, 0.02);
}

TEST(Random, KnownSequenceForSeedOne) {
    // Pins the generator: a change here changes every seeded run's result.
    Random r(1);
    const std::uint32_t words[] = {3690984874u, 2346916618u, 2899782266u};
    for (auto w : words) EXPECT_EQ(r.NextUInt(), w);
    Random q(1);
    // These follow from the words above: 3690984874 mod 10000 is 4874, and 30000 + 4874 is 34874.
    const int draws[] = {34874, 36618, 32266, 33962, 37570};
    for (int d : draws) EXPECT_EQ(q.Range(30000, 40000), d);
}

TEST(Random, EachEngineStartsFromTheDefaultSeed) {
    std::vector<int> first;
    {
        Engine engine;
        for (int i = 0; i < 5; ++i) first.push_back(Random::Current().Range(0, 100000));
        EXPECT_EQ(Random::Current().seed(), Random::kDefaultSeed);
    }
    // The first engine has ended by now, so equal draws show that no generator state carries over
    // from it.
    Engine engine;
    for (int v : first) EXPECT_EQ(Random::Current().Range(0, 100000), v);
}

}  // namespace
}  // namespace engine
