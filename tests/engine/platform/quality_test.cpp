/*
 * Checks that a quality level is held to the range 0 to 5, and that setting it hands onChange the
 * level and the expensive flag.
 */
#include "engine/platform/quality.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Quality, LevelsAreClampedToZeroToFive) {
    struct Case { int asked, level; } cases[] = {{0, 0}, {2, 2}, {5, 5}, {6, 5}, {-1, 0}, {100, 5}};
    for (auto [asked, level] : cases) {
        Quality q;
        q.SetLevel(asked);
        // So 6 and 100 both settle on 5, and -1 on 0.
        EXPECT_EQ(q.level(), level) << asked;
    }
}

TEST(Quality, ReportsChangesWithTheExpensiveFlag) {
    Quality q;
    EXPECT_EQ(q.level(), 2);
    std::vector<std::pair<int, bool>> seen;
    q.onChange = [&](int level, bool expensive) { seen.emplace_back(level, expensive); };
    q.SetLevel(0, true);
    q.SetLevel(4, false);
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{0, true}, {4, false}}));
}

}  // namespace
}  // namespace engine
