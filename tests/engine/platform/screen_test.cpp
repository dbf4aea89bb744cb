/*
 * Checks that a screen starts at its native size, takes a new size when both sides are positive,
 * and tells its listener once about a size it takes.
 */
#include "engine/platform/screen.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Screen, StartsAtTheNativeSize) {
    Screen screen({1080, 2340});
    EXPECT_EQ(screen.currentResolution(), (Resolution{1080, 2340}));
    EXPECT_EQ(screen.width(), 1080);
    EXPECT_EQ(screen.height(), 2340);
}

TEST(Screen, SetResolutionAppliesPositiveSizesOnly) {
    struct Case { int w, h; bool applies; } cases[] = {
        {540, 1170, true}, {1, 1, true}, {0, 1170, false}, {540, 0, false}, {-5, 100, false},
    };
    for (auto [w, h, applies] : cases) {
        Screen screen({1080, 2340});
        int notified = 0;
        screen.onChange = [&](int, int, bool) { ++notified; };
        EXPECT_EQ(screen.SetResolution(w, h, false), applies) << w << "x" << h;
        EXPECT_EQ(screen.width(), applies ? w : 1080) << w << "x" << h;
        EXPECT_EQ(screen.height(), applies ? h : 2340) << w << "x" << h;
        // A fresh screen is full screen, so a refused size leaves true here, while an accepted one
        // stores the false passed to SetResolution.
        EXPECT_EQ(screen.fullScreen(), !applies) << w << "x" << h;
        EXPECT_EQ(notified, applies ? 1 : 0);
        EXPECT_EQ(screen.currentResolution(), (Resolution{1080, 2340})) << "native size never changes";
    }
}

}  // namespace
}  // namespace engine
