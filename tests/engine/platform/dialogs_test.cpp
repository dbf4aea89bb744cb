/*
 * Exercises the dialog queue without any drawing. Show and ShowList add a dialog and return its
 * id; Answer, Choose, AnswerOldest and Close take it out again, and the first three run the
 * matching handlers. The tests record callbacks in a log or counter, so they check the order of
 * calls as well as the queue that remains.
 */
#include "engine/platform/dialogs.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Dialogs, QueuedUntilAnsweredThenHandlerRuns) {
    Dialogs dialogs;
    std::vector<std::string> log;
    dialogs.onShown = [&](const OpenDialog& d) { log.push_back("shown " + d.def.title); };
    dialogs.onAnswered = [&](const OpenDialog& d, int i) { log.push_back("pressed " + d.def.buttons[i].label); };
    // The expected log fixes the order: onShown on opening, then onAnswered, then the button's own
    // handler.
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
    // An id that was not given out, an index one past the two buttons, a negative index, and id 0,
    // which Show does not return for an opened dialog. None may close the dialog or run a handler.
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
    // Only the oldest dialog is searched. The second one has a Retry button, but it must wait
    // until the first is closed.
    EXPECT_FALSE(dialogs.AnswerOldest("Retry")) << "the oldest has no Retry";
    EXPECT_TRUE(dialogs.AnswerOldest("Ok"));
    // The first dialog is gone, so the same label that failed above now matches.
    EXPECT_TRUE(dialogs.AnswerOldest("Retry"));
    EXPECT_FALSE(dialogs.AnswerOldest("Ok")) << "none open";
    EXPECT_EQ(pressed, "first second ");
}

TEST(Dialogs, HandlerMayOpenAnotherDialog) {
    Dialogs dialogs;
    // The handler adds to the queue while Answer is still at work on it, so Answer must cope with
    // the list changing under it. Afterwards A is closed and B is the one left.
    auto id = dialogs.Show({"A", "", {{"Next", [&] { dialogs.Show({"B", "", {{"Ok", {}}}}); }}}});
    EXPECT_TRUE(dialogs.Answer(id, 0));
    ASSERT_EQ(dialogs.open().size(), 1u);
    EXPECT_EQ(dialogs.open()[0].def.title, "B");
}

// A list of three saved games with a cancel and a new button, logging what is answered.
struct ListFixture {
    Dialogs dialogs;
    std::vector<std::string> log;
    std::uint32_t id = 0;

    // The callbacks capture this fixture, so it must stay where it was built; a copy would still
    // log into the original.
    ListFixture() {
        dialogs.onChosen = [&](const OpenDialog& d, int row) { log.push_back("told " + d.list->rows[row].title); };
        DialogList list;
        for (const char* name : {"Slot-1", "Slot-2", "Slot-3"}) list.rows.push_back({name, "", "", {}});
        list.onChoose = [&](int row) { log.push_back("chose " + std::to_string(row)); };
        id = dialogs.ShowList({"Cloud Saves", "", {{"Cancel", [&] { log.push_back("cancel"); }}, {"New", {}}}},
                              std::move(list));
    }
};

TEST(Dialogs, AListDialogIsAnsweredByOneRowOrOneButton) {
    struct Case {
        const char* label;
        // A plain function pointer is enough, since these lambdas capture nothing and get the
        // fixture as an argument.
        bool (*answer)(ListFixture&);
        std::vector<std::string> log;
    } cases[] = {
        {"a row by index", [](ListFixture& f) { return f.dialogs.Choose(f.id, 2); }, {"told Slot-3", "chose 2"}},
        {"a row by its title", [](ListFixture& f) { return f.dialogs.AnswerOldest("Slot-2"); }, {"told Slot-2", "chose 1"}},
        {"the cancel button", [](ListFixture& f) { return f.dialogs.AnswerOldest("Cancel"); }, {"cancel"}},
        {"the new button", [](ListFixture& f) { return f.dialogs.Answer(f.id, 1); }, {}},
        {"closed by its owner", [](ListFixture& f) { return f.dialogs.Close(f.id); }, {}},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, because an answer closes the dialog and fills the log.
        ListFixture f;
        ASSERT_TRUE(f.dialogs.open().front().isList());
        EXPECT_TRUE(c.answer(f)) << c.label;
        EXPECT_TRUE(f.dialogs.empty()) << c.label;
        EXPECT_EQ(f.log, c.log) << c.label;
        EXPECT_FALSE(f.dialogs.Choose(f.id, 0)) << c.label << ": answered once only";
    }
}

TEST(Dialogs, ChoosingRefusesRowsOutsideTheListAndDialogsWithoutOne) {
    ListFixture f;
    // The valid rows are 0 to 2, so these are the nearest values outside on both sides.
    for (int row : {-1, 3}) EXPECT_FALSE(f.dialogs.Choose(f.id, row)) << row;
    EXPECT_FALSE(f.dialogs.AnswerOldest("Slot-9"));
    const auto plain = f.dialogs.Show({"Error", "", {{"Ok", {}}}});
    EXPECT_FALSE(f.dialogs.Choose(plain, 0)) << "a message dialog has no rows";
    EXPECT_FALSE(f.dialogs.SetRowImage(plain, 0, {1}));
    // No refused call may close a dialog or reach a callback.
    EXPECT_EQ(f.dialogs.open().size(), 2u);
    EXPECT_TRUE(f.log.empty());
}

TEST(Dialogs, ARowsPictureMayArriveWhileTheListIsOpen) {
    ListFixture f;
    // A copy, not a reference: the revisions change in place while the dialog is open, and the old
    // values are needed for comparison.
    const std::vector<std::uint32_t> before = f.dialogs.Find(f.id)->pictureRevisions;
    ASSERT_EQ(before.size(), 3u);
    EXPECT_TRUE(f.dialogs.SetRowImage(f.id, 1, {0x89, 'P', 'N', 'G'}));
    // Row 3 is one past the end and must be refused, not added.
    EXPECT_FALSE(f.dialogs.SetRowImage(f.id, 3, {1}));
    const OpenDialog* d = f.dialogs.Find(f.id);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->list->rows[1].image.size(), 4u);
    EXPECT_TRUE(d->list->rows[0].image.empty());
    // The revision tells a drawer which picture changed without comparing bytes, so it must rise
    // for this row alone.
    EXPECT_GT(d->pictureRevisions[1], before[1]) << "the drawer knows to decode it again";
    EXPECT_EQ(d->pictureRevisions[0], before[0]) << "and to leave the others";
    f.dialogs.Close(f.id);
    EXPECT_EQ(f.dialogs.Find(f.id), nullptr);
    // Pictures may arrive after the user has closed the list, so an id that is gone gives false.
    EXPECT_FALSE(f.dialogs.SetRowImage(f.id, 1, {1})) << "a late picture for a closed list";
}

}  // namespace
}  // namespace engine
