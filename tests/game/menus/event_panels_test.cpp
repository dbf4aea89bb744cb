// The series and launch panels in the main menu: eligibility of the class
// slots by the car on the stand and by the qualifier, the stars that
// completions light (preference or record), the final's gate and the rewards.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/events/event_launch_panel_object.h"
#include "game/events/event_panel_object.h"
#include "menu_fixture.h"

namespace {

// The trailing slash lets a child's name be appended directly. Wrap it in std::string first,
// because a char pointer and a literal cannot be joined with +.
const char* kPanel = "Canvas/BurnoutEventDetailsPanel/";

// Slots count from 1 to 4, so slot 2 reads Class02 and ClassBlocker02. The call also checks that
// the blocker is active exactly when the button is not interactable, so a test asking only about
// the button covers the pair. Both objects are used without a null check: the details panel must
// exist in the loaded scene.
bool SlotOpen(int slot) {
    const std::string name = std::string(kPanel) + "Class0" + std::to_string(slot);
    auto* b = engine::UiDriver::Find(name)->GetComponent<engine::Button>();
    engine::GameObject* blocker = engine::UiDriver::Find(std::string(kPanel) + "ClassBlocker0" + std::to_string(slot));
    EXPECT_EQ(b->interactable, !blocker->activeSelf()) << name << ": the blocker covers exactly a closed slot";
    return b->interactable;
}

// A lit star is exactly opaque white. The comparison has no tolerance, so a tint or a lower alpha
// counts as unlit.
bool StarLit(int slot) {
    auto* star = engine::UiDriver::Find(std::string(kPanel) + "Class0" + std::to_string(slot) + "/Star")
                     ->GetComponent<engine::Image>();
    return star->color == engine::Color(1, 1, 1, 1);
}

TEST(EventPanels, TheCarOnTheStandOpensTheSlotsOfItsEngineClassAndInduction) {
    // Slots 1 and 2 go by cylinders, 3 and 4 by induction, so a car here opens one slot of each
    // pair. The V8 without a turbo opens 2 and 4, the turbo six 1 and 3. The four-cylinder car
    // shares slot 1 with the six.
    struct Case { const char* car; const char* engine; bool open[4]; } cases[] = {
        {"Brawler", "V8Big", {false, true, false, true}},       // 8Cyl, NA
        {"KestrelGT", "FlatSix", {true, false, true, false}},   // 6Cyl, turbo
        {"Wisp", "RotaryTwin", {true, false, false, true}},     // 4Cyl, NA
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.car);
        MenuFixture f({.carName = c.car, .engineType = c.engine});
        // The series comes first: the next call passes only the name of the round, which is looked
        // up in the series selected here.
        f.menu()->ShowTarmacusEvent("Tarmacus Pro Series");
        f.menu()->ShowTarmacusEventDetails("Round 1");
        for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(SlotOpen(slot), c.open[slot - 1]) << "slot " << slot;
        EXPECT_FALSE(f.Shown(std::string(kPanel) + "ClassNO")) << "a class event shows the class buttons";
    }
}

TEST(EventPanels, AQualifierOpensASlotOnlyAfterThatClassWasWonThere) {
    MenuFixture f;  // the Brawler: 8Cyl and NA
    f.menu()->ShowTarmacusEvent("Tarmacus Pro Series");
    f.menu()->ShowTarmacusEventDetails("Round 2");  // qualifier: the pad of round 1
    // The Brawler alone would open slots 2 and 4, as in Round 1. All four being closed shows that
    // the qualifier is an extra condition, not a replacement for the car's class.
    for (int slot = 1; slot <= 4; ++slot) EXPECT_FALSE(SlotOpen(slot)) << "slot " << slot;
    // The key joins the qualifier's scene and the class with two bars. It is written while the
    // panel is already open, so the panel has to be shown again before the slots are read.
    engine::Prefs::Current().SetInt("Level Completed: 21 Event - Burnout Pad||8Cyl", 1);
    f.menu()->ShowTarmacusEventDetails("Round 2");
    EXPECT_TRUE(SlotOpen(2));
    EXPECT_FALSE(SlotOpen(4)) << "N/A was not won in the qualifier";
}

TEST(EventPanels, CompletionsLightStarsFromEitherRecord) {
    struct Case { const char* name; bool pref; bool record; } cases[] = {
        {"preference", true, false}, {"record only, as after a cloud restore", false, true}, {"none", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene is held back so that the preferences and the profile are filled in before the
        // menu loads.
        MenuFixture f({.run = false});
        if (c.pref) engine::Prefs::Current().SetInt("Level Completed: 21 Event - Burnout Pad||8Cyl", 1);
        if (c.record) f.profile->SetInventoryCount("EventCompleted", "21 Event - Burnout Pad||8Cyl", 1);
        // A turbo win in the same scene lights the blown slot.
        if (c.pref || c.record) f.profile->SetInventoryCount("EventCompleted", "21 Event - Burnout Pad||Turbo", 1);
        engine::Prefs::Current().SetInt("TransferredLevelComplete", 1);
        f.Load("MainMenuSimple");
        // In the preference row only the 8Cyl win comes from the preferences; the turbo win is in
        // the profile's record. That row therefore also shows the two sources adding up to 2
        // stars.
        const bool lit = c.pref || c.record;
        f.menu()->ShowTarmacusEvent("Tarmacus Pro Series");
        EXPECT_EQ(f.TextAt("Canvas/BurnoutEventPanel/EventStarsText"), lit ? "Event Stars: 2/8" : "Event Stars: 0/8");
        f.menu()->ShowTarmacusEventDetails("Round 1");
        // No row records a win for slots 1 and 4, so they stay dark even when the other two are
        // lit.
        EXPECT_EQ(StarLit(1), false);
        EXPECT_EQ(StarLit(2), lit);
        EXPECT_EQ(StarLit(3), lit);
        EXPECT_EQ(StarLit(4), false);
        EXPECT_EQ(f.TextAt(std::string(kPanel) + "EventStarsText"), lit ? "Event Stars: 2/4" : "Event Stars: 0/4");
    }
}

TEST(EventPanels, TheFinalUnlocksAtItsStarCount) {
    // Three wins are one short of the gate and four are the first count that opens it, so the pair
    // pins the limit from both sides.
    struct Case { int wins; bool open; } cases[] = {{0, false}, {3, false}, {4, true}};
    // The loop takes the first names in this order: three wins are 6Cyl, 8Cyl and Blown. They are
    // all filed under one scene, so a single round can supply the stars for the final.
    const char* classes[] = {"6Cyl", "8Cyl", "Blown", "N/A"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wins) + " stars");
        MenuFixture f;
        for (int i = 0; i < c.wins; ++i)
            f.profile->SetInventoryCount("EventCompleted", std::string("21 Event - Burnout Pad||") + classes[i], 1);
        // The wins were recorded after the menu had loaded, so the panel must count them when it
        // is shown, not when the scene starts.
        f.menu()->ShowTarmacusEvent("Tarmacus Pro Series");
        auto* finals = engine::UiDriver::Find("Canvas/BurnoutEventPanel/FinalsButton")->GetComponent<engine::Button>();
        EXPECT_EQ(finals->interactable, c.open);
        EXPECT_EQ(f.Shown("Canvas/BurnoutEventPanel/FinalsBlocker"), !c.open);
        EXPECT_EQ(f.TextAt("Canvas/BurnoutEventPanel/FinalsStarsText"), std::to_string(c.wins) + "/4");
    }
}

TEST(EventPanels, AnEventWithoutClassesShowsOneStartButton) {
    MenuFixture f;
    f.menu()->ShowBurnoutShowcasePanel();
    f.menu()->ShowBurnoutShowcaseEventDetails("Stadium Showcase");
    EXPECT_TRUE(f.Shown(std::string(kPanel) + "ClassNO"));
    for (int slot = 1; slot <= 4; ++slot) EXPECT_FALSE(f.Shown(std::string(kPanel) + "Class0" + std::to_string(slot)));
    EXPECT_EQ(f.TextAt(std::string(kPanel) + "EventStarsText"), "");
    EXPECT_EQ(f.TextAt(std::string(kPanel) + "Rewards/RewardGoldText"), "$5000");
    // Press runs one frame after the click. The class is checked before the further frames, so it
    // is stored by the time the event's scene is expected to be active.
    f.Press(std::string(kPanel) + "ClassNO");
    EXPECT_EQ(engine::Prefs::Current().GetString("Current Level Class", ""), "None");
    f.Frames(3);
    EXPECT_EQ(f.ActiveScene(), "24 Event - Stadium Pad");
}

TEST(EventPanels, RewardsAreScaledInSinglePrecision) {
    // A fraction is dropped, not rounded: 999 x 0.5 is 499.5 and shows as $499. The text has no
    // thousands separator, and a zero reward still shows as $0.
    struct Case { int reward; float mult; const char* shown; } cases[] = {
        {1000, 0.75f, "$750"}, {1000, 1.0f, "$1000"}, {999, 0.5f, "$499"},
        // 0.7f is a little under 0.7: in double 1000 x 0.7f is 699.99998, in float it rounds to 700.
        {1000, 0.7f, "$700"}, {0, 2.0f, "$0"}};
    for (const Case& c : cases)
        EXPECT_EQ(EventLaunchPanelObject::RewardText(c.reward, c.mult), c.shown) << c.reward << " x " << c.mult;
}

TEST(EventPanels, TheRewardsFollowTheProfilesMultiplier) {
    MenuFixture f({.run = false});
    f.profile->receive_mult = 0.75f;
    f.Load("MainMenuSimple");
    f.menu()->ShowTarmacusEvent("Tarmacus Pro Series");
    f.menu()->ShowTarmacusEventDetails("Round 1");
    // At 0.75, rewards of 3000, 1500 and 800 give the three amounts: 2250, 1125 and 600.
    EXPECT_EQ(f.TextAt(std::string(kPanel) + "Rewards/RewardGoldText"), "$2250");
    EXPECT_EQ(f.TextAt(std::string(kPanel) + "Rewards/RewardSilverText"), "$1125");
    EXPECT_EQ(f.TextAt(std::string(kPanel) + "Rewards/RewardBronzeText"), "$600");
}

TEST(EventPanels, AMissingSeriesOrEventLeavesThePanelShownButUnchanged) {
    MenuFixture f;
    SceneControllerSimpleMainMenu* menu = f.menu();
    menu->ShowTarmacusEvent("Tarmacus Pro Series");
    menu->ShowTarmacusEventDetails("Round 1");
    // This is a copy, not a reference, so it keeps the old scene name if the selection changes
    // below.
    const std::string scene = menu->SelectedEventDetails.SceneName;
    // The capture starts after the two valid calls and before the unknown names, so it is in place
    // when the warnings are logged.
    engine::LogCapture log;
    menu->ShowTarmacusEventDetails("Round 9");
    // The back action moves on even though the event is unknown: navigation and selection are
    // separate, and only the selection is kept.
    EXPECT_EQ(menu->BackMenuAction, "TarmacusEventDetails");
    EXPECT_TRUE(f.Shown("Canvas/BurnoutEventDetailsPanel"));
    EXPECT_EQ(menu->SelectedEventDetails.SceneName, scene) << "the selection stays";
    menu->ShowTarmacusEvent("No Such Series");
    EXPECT_EQ(menu->SelectedEvent.EventName, "Tarmacus Pro Series");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No series \"No Such Series\""));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No event \"Round 9\""));
}

}  // namespace
