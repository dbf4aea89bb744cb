#include "engine/platform/dialogs.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Dialogs, QueuedUntilAnsweredThenHandlerRuns) {
    Dialogs dialogs;
    std::vector<std::string> log;
    dialogs.onShown = [&](const OpenDialog& d) { log.push_back("shown " + d.def.title); };
    dialogs.onAnswered = [&](const OpenDialog& d, int i) { log.push_back("pressed " + d.def.buttons[i].label); };
    auto id = dialogs.Show({"Error", "it broke", {{"Ok", [&] { log.push_back("Okay button pressed"); }}}});
    EXPECT_NE(id, 0u);
    ASSERT_EQ(dialogs.open().size(), 1u);
    EXPECT_EQ(dialogs.open()[0].def.message, "it broke");
    EXPECT_TRUE(dialogs.Answer(id, 0));
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"shown Error", "pressed Ok", "Okay button pressed"}));
}

TEST(Dialogs, AnswerRejectsUnknownIdsAndButtons) {
    Dialogs dialogs;
    int presses = 0;
    auto id = dialogs.Show({"Quit?", "", {{"Yes", [&] { ++presses; }}, {"No", {}}}});
    struct Case { std::uint32_t id; int index; } bad[] = {{id + 1, 0}, {id, 2}, {id, -1}, {0, 0}};
    for (auto [badId, index] : bad) EXPECT_FALSE(dialogs.Answer(badId, index)) << badId << "/" << index;
    EXPECT_EQ(dialogs.open().size(), 1u);
    EXPECT_TRUE(dialogs.Answer(id, 1));  // "No" has no handler: only closes
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(dialogs.Answer(id, 0)) << "already closed";
}

TEST(Dialogs, AnswerOldestByLabel) {
    Dialogs dialogs;
    std::string pressed;
    dialogs.Show({"First", "", {{"Ok", [&] { pressed += "first "; }}}});
    dialogs.Show({"Second", "", {{"Retry", [&] { pressed += "second "; }}, {"Ok", {}}}});
    EXPECT_FALSE(dialogs.AnswerOldest("Retry")) << "the oldest has no Retry";
    EXPECT_TRUE(dialogs.AnswerOldest("Ok"));
    EXPECT_TRUE(dialogs.AnswerOldest("Retry"));
    EXPECT_FALSE(dialogs.AnswerOldest("Ok")) << "none open";
    EXPECT_EQ(pressed, "first second ");
}

TEST(Dialogs, HandlerMayOpenAnotherDialog) {
    Dialogs dialogs;
    auto id = dialogs.Show({"A", "", {{"Next", [&] { dialogs.Show({"B", "", {{"Ok", {}}}}); }}}});
    EXPECT_TRUE(dialogs.Answer(id, 0));
    ASSERT_EQ(dialogs.open().size(), 1u);
    EXPECT_EQ(dialogs.open()[0].def.title, "B");
}

}  // namespace
}  // namespace engine
