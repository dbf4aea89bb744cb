/*
 * Checks which links an Application agrees to open and how its background and quit state behave.
 * The callbacks record what would be handed on, so a test can compare it with the return value and
 * the stored state.
 */
#include "engine/platform/application.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Application, OpensOnlyWebAndMailLinks) {
    struct Case { const char* url; bool opens; } cases[] = {
        {"https://example.org/game", true}, {"http://example.org", true}, {"mailto:help@example.org", true},
        {"file:///etc/passwd", false},      {"javascript:alert(1)", false}, {"", false},
        {"https://", false},                {"example.org", false},
    };
    for (auto [url, opens] : cases) {
        Application app("1.0");
        std::string handed;
        app.onOpenLink = [&](const std::string& u) { handed = u; };
        EXPECT_EQ(app.OpenLink(url), opens) << url;
        EXPECT_EQ(app.openedLinks().size(), opens ? 1u : 0u) << url;
        EXPECT_EQ(handed, opens ? url : "") << url;
    }
}

TEST(Application, MoveToBackKeepsRunningAndQuitKeepsTheFirstCode) {
    Application app("1.0");
    int moved = 0;
    app.onMoveToBack = [&] { ++moved; };
    app.MoveToBack();
    EXPECT_TRUE(app.inBackground());
    EXPECT_FALSE(app.quitRequested());
    EXPECT_EQ(moved, 1);
    app.Quit(3);
    // A later call must not replace the code: 3 and then 0 leaves 3.
    app.Quit(0);
    EXPECT_TRUE(app.quitRequested());
    EXPECT_EQ(app.exitCode(), 3);
    EXPECT_EQ(app.version(), "1.0");
}

}  // namespace
}  // namespace engine
