/*
 * Checks that toggles in one group keep to the group's rule about how many may be on, and that
 * their handlers hear of it in the right order. The fixture builds three toggles and writes each
 * notification into a journal; a test then acts on one toggle and compares both the states and the
 * journal. Changes to one toggle reach the others through the group, so a single action can add
 * several lines.
 */
#include "engine/ui/toggle_group.h"

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

using Lines = std::vector<std::string>;

// Three toggles A, B, C in one group; A starts on. Every handler call is journalled.
struct GroupFixture : UiFixture {
    explicit GroupFixture(bool allowSwitchOff = false) {
        Canvas* canvas = MakeCanvas("Canvas");
        group = MakeBox("Group", canvas->transform(), 0, 0, 300, 40)->AddComponent<ToggleGroup>();
        group->allowSwitchOff = allowSwitchOff;
        for (const char* name : {"A", "B", "C"}) {
            auto* t = MakeBox(name, group->transform(), 0, 0, 40, 40)->AddComponent<Toggle>();
            // Set quietly and before joining the group, so the starting state is in place before
            // the group has any say.
            t->SetIsOnWithoutNotify(std::string(name) == "A");
            t->SetGroup(group);
            std::string label = name;
            // The label is copied into the handler, while the journal is reached through this, so
            // the fixture must not be copied or moved once it is built.
            t->onValueChanged.AddListener([this, label](bool on) { journal.push_back(label + (on ? ":on" : ":off")); });
            toggles.push_back(t);
        }
        engine.RunFrame();
        // Whatever the set-up and the first frame reported is dropped, so the journal holds just
        // what the test causes.
        journal.clear();
    }
    ToggleGroup* group = nullptr;
    std::vector<Toggle*> toggles;
    Lines journal;

    // One digit per toggle in the order A, B, C: "010" means that B alone is on.
    std::string States() const {
        std::string s;
        for (Toggle* t : toggles) s += t->isOn() ? '1' : '0';
        return s;
    }
};

// Setting B on quietly also switches A off without a word, which is why the states change while
// the journal stays empty.
TEST(ToggleGroupNotifications, TheOneSwitchedOffIsToldBeforeTheOneSwitchedOn) {
    enum Action { Press, SetOn, SetOff, SetOnQuietly };
    struct Case {
        const char* label;
        bool allowSwitchOff;
        Action action;
        int toggle;
        const char* states;
        Lines journal;
    } cases[] = {
        {"press B", false, Press, 1, "010", {"A:off", "B:on"}},
        {"set C on", false, SetOn, 2, "001", {"A:off", "C:on"}},
        // The only one on stays on, and says so.
        {"press A, the one on", false, Press, 0, "100", {"A:on"}},
        {"set A off", false, SetOff, 0, "100", {"A:on"}},
        {"press A with switch-off allowed", true, Press, 0, "000", {"A:off"}},
        {"set B on quietly", false, SetOnQuietly, 1, "010", {}},
        {"set A on, already on", false, SetOn, 0, "100", {}},
    };
    for (const auto& c : cases) {
        GroupFixture f(c.allowSwitchOff);
        Toggle* t = f.toggles[static_cast<std::size_t>(c.toggle)];
        switch (c.action) {
            case Press: t->Press(); break;
            case SetOn: t->SetIsOn(true); break;
            case SetOff: t->SetIsOn(false); break;
            case SetOnQuietly: t->SetIsOnWithoutNotify(true); break;
        }
        EXPECT_EQ(f.States(), c.states) << c.label;
        EXPECT_EQ(f.journal, c.journal) << c.label;
    }
}

// Deactivating C takes it out of the member list, and activating it puts it back. C was off, so
// its return leaves B as the one that is on.
TEST(ToggleGroupMembers, DisabledTogglesLeaveAndRejoin) {
    GroupFixture f;
    f.toggles[2]->gameObject().SetActive(false);
    EXPECT_EQ(f.group->toggles().size(), 2u);
    f.toggles[1]->Press();
    EXPECT_EQ(f.States(), "010");
    f.toggles[2]->gameObject().SetActive(true);
    EXPECT_EQ(f.group->toggles().size(), 3u);
    EXPECT_EQ(f.group->ActiveToggles(), std::vector<Toggle*>{f.toggles[1]});
}

// SetAllTogglesOff overrides the rule that one must stay on, and only A, which was on, reports a
// change.
TEST(ToggleGroupMembers, AllOffThenValidStateOnEnable) {
    GroupFixture f;
    f.group->SetAllTogglesOff();
    EXPECT_EQ(f.States(), "000");
    EXPECT_EQ(f.journal, Lines{"A:off"});
    EXPECT_FALSE(f.group->AnyTogglesOn());
    // Switched on again, a group that may not be all off turns its first toggle on.
    f.group->SetEnabled(false);
    f.group->SetEnabled(true);
    EXPECT_EQ(f.States(), "100");
}

TEST(ToggleCheckMark, FadesWithTheState) {
    GroupFixture f;
    auto* mark = CreateUiObject("Checkmark", &f.toggles[1]->transform())->AddComponent<Image>();
    f.toggles[1]->graphic = mark;
    // B's mark is checked straight after each change with no frame run in between, so the fade
    // value must be set at once.
    f.toggles[1]->SetIsOn(true);
    EXPECT_EQ(mark->fadeAlpha(), 1.0f);
    // B is never touched here: switching A on makes the group switch B off, and the mark follows.
    f.toggles[0]->SetIsOn(true);
    EXPECT_EQ(mark->fadeAlpha(), 0.0f);
}

}  // namespace
}  // namespace engine::test
