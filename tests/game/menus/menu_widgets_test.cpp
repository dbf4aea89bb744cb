// The menu widgets and scene music, and the gates on event buttons: on the
// main menu's scene or on small objects made in the test's scene.

#include <gtest/gtest.h>

#include "engine/audio/sound_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/events/event_gates.h"
#include "game/events/triggered_event.h"
#include "engine/ui/rect_transform.h"
#include "game/car/assembly/car_details.h"
#include "game/menus/menu_widgets.h"
#include "menu_fixture.h"

namespace {

// The missing engine is an entry in the car's parts list, not an empty EngineType. It is set
// before the load, so the menu starts with it. The car itself must still be loaded on the stand.
TEST(MenuWidgets, ACarWithoutAnEngineShowsTheNoEnginePanelAndLocksTheDrivingButtons) {
    MenuFixture f({.run = false});
    OwnedCarSelection noEngine;
    noEngine.Category = "EngineType";
    noEngine.strOption1 = "NoEngine";
    f.profile->OwnedCars.front().PartsList = {noEngine};
    f.Load("MainMenuSimple");
    ASSERT_NE(f.menu()->LoadedCar.Get(), nullptr);
    EXPECT_TRUE(f.Shown("Canvas/ScreenSpaceUI/NoEnginePanel"));
    // Locked means not interactable but still active, so both states are checked separately.
    for (const char* b : {"btnBurnout", "btnStreetCruise", "btnMultiplayer"}) {
        engine::GameObject* go = engine::UiDriver::Find(std::string("Canvas/ScreenSpaceUI/") + b);
        EXPECT_TRUE(go->activeInHierarchy()) << b << " stays visible";
        EXPECT_FALSE(go->GetComponent<engine::Button>()->interactable) << b;
    }
    // The lock is limited to the driving buttons; the warehouse stays open as a control.
    EXPECT_TRUE(engine::UiDriver::Find("Canvas/ScreenSpaceUI/btnWarehouse")->GetComponent<engine::Button>()->interactable);
}

TEST(MenuWidgets, TheVersionLabelAndTheFirstSecondsRebuild) {
    MenuFixture f;
    EXPECT_EQ(f.TextAt("Canvas/ScreenSpaceUI/Version"),
              "Version: " + engine::Platform::Current().application().version());
    engine::GameObject* go = engine::GameObject::Create("Layout");
    // The countdown is sampled at two points: after 30 frames, or 0.5 s, time is left, and after
    // 66 frames, or 1.1 s, it has run out.
    auto* rebuild = go->AddComponent<ActivateOnStart>();
    engine::GameObject* child = engine::GameObject::Create("Row");
    // The child shows that the contents are active again too, not only the object that carries the
    // component.
    child->transform().SetParent(&go->transform());
    f.Seconds(0.5f);
    EXPECT_TRUE(go->activeSelf()) << "switched off and on again within the frame";
    EXPECT_GT(rebuild->timeLeft, 0);
    f.Seconds(0.6f);
    EXPECT_LE(rebuild->timeLeft, 0);
    EXPECT_TRUE(go->activeSelf());
    EXPECT_TRUE(child->activeInHierarchy());
}

// Time times speed climbs from 0 to 1 and falls back over the next unit. At speed 1, 1.5 s is
// halfway down and gives 0.5; at speed 2, 0.5 s is already the peak. Blend is static, so no scene
// is needed.
TEST(MenuWidgets, TheBlinkIsATriangleWaveOfPeriodTwoOverSpeed) {
    struct Case { float time, speed, blend; } cases[] = {
        {0, 1, 0}, {0.5f, 1, 0.5f}, {1, 1, 1}, {1.5f, 1, 0.5f}, {2, 1, 0}, {0.5f, 2, 1}, {1, 2, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(ImageBlinkEffect::Blend(c.time, c.speed), c.blend, 1e-5) << c.time << " s at speed " << c.speed;
}

TEST(MenuWidgets, ShowUIHidesItsInterfaceFromItsDisplayLevel) {
    struct Case { int level; bool hidden; } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("UIDisplayLevel " + std::to_string(c.level));
        MenuFixture f;
        // Set before the component is added, so its first frame already finds the level under
        // test.
        engine::Prefs::Current().SetInt("UIDisplayLevel", c.level);
        engine::GameObject* root = engine::GameObject::Create("Hud");
        engine::GameObject* icon = engine::GameObject::Create("Icon");
        icon->transform().SetParent(&root->transform());
        auto* image = icon->AddComponent<engine::Image>();
        image->color = engine::Color(1, 0, 0, 1);
        auto* label = icon->AddComponent<engine::Text>();
        // The limit is inclusive: with 2 here, level 1 still shows the interface and level 2 hides
        // it. The component sits on the root while the image and text are on a child, so it has to
        // reach down the hierarchy.
        root->AddComponent<ShowUI>()->LevelToHide = 2;
        f.Frames(1);
        // The two kinds are hidden differently: an image loses its colour and alpha, a text is
        // disabled. The image starts opaque red so that an untouched one is easy to tell apart.
        EXPECT_EQ(image->color == engine::Color(0, 0, 0, 0), c.hidden);
        EXPECT_EQ(label->enabled(), !c.hidden);
    }
}

TEST(MenuWidgets, AFollowRewardPaysOncePerKey) {
    MenuFixture f({.run = false});
    f.profile->rep = 500 * 4;  // level 3: past the driver gate
    f.Load("MainMenuSimple");
    // The fields are filled in before the next frame runs, so the button starts with its key in
    // place. Both buttons made here share one key.
    auto make = [] {
        auto* button = engine::GameObject::Create("Follow")->AddComponent<SocialButton>();
        button->valueCheck = "channel";
        button->url = "https://example.org/follow";
        button->reward = 500;
        return button;
    };
    SocialButton* first = make();
    f.Frames(1);
    ASSERT_TRUE(first->gameObject().activeSelf());
    first->Claim();
    EXPECT_EQ(f.profile->coins, 500);
    EXPECT_FALSE(first->gameObject().activeSelf());
    ASSERT_EQ(engine::Platform::Current().application().openedLinks().size(), 1u);
    // Called directly, since the button is now hidden. The refusal has to come from Claim itself,
    // not from the button being out of reach.
    first->Claim();
    EXPECT_EQ(f.profile->coins, 500) << "a second press pays nothing";

    // A new object with the same key shows that the claim is remembered outside the button that
    // made it.
    SocialButton* again = make();
    f.Frames(1);
    EXPECT_FALSE(again->gameObject().activeSelf()) << "already claimed: hidden when it starts";
    again->Claim();
    EXPECT_EQ(f.profile->coins, 500);
}

TEST(MenuWidgets, TheSameMusicCarriesOnIntoTheNextScene) {
    MenuFixture f;
    const engine::MusicTrack* track = engine::SoundManager::Get().LastRegisteredMusic();
    ASSERT_NE(track, nullptr) << "the menu's music plays";
    // The id is copied out because the track pointer should not be relied on after the reload.
    const int id = track->id;
    // These 90 frames give the fade-in time to finish. A fade of 1 just after the reload then
    // means the track carried on, and the single entry below means no second copy was started
    // beside it.
    f.Seconds(1.5f);
    f.Load("MainMenuSimple");
    f.Frames(1);
    const engine::MusicTrack* after = engine::SoundManager::Get().LastRegisteredMusic();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->id, id) << "not restarted";
    EXPECT_FLOAT_EQ(after->fade, 1) << "no new fade-in";
    EXPECT_EQ(engine::SoundManager::Get().music().size(), 1u);
}

TEST(EventGates, APlayerLevelLockOpensAtItsLevel) {
    struct Case { int rep; bool open; } cases[] = {{0, false}, {500, false}, {2000, true}};  // levels 1, 2, 3
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rep) + " reputation");
        MenuFixture f;
        f.profile->rep = c.rep;
        engine::GameObject* go = engine::GameObject::Create("EventButton");
        auto* button = go->AddComponent<engine::Button>();
        engine::GameObject* lock = engine::GameObject::Create("Lock");
        auto* text = engine::GameObject::Create("Requirement")->AddComponent<engine::Text>();
        // The object is switched off while the gate is added and its fields are set, so the gate
        // cannot start with empty references. Switching it on and running a frame then starts it.
        // The class button and prerequisites tests follow the same order.
        go->SetActive(false);
        auto* gate = go->AddComponent<EventCheckPlayerLevel>();
        gate->Self = button;
        gate->LockPanel = lock;
        gate->LevelRequirementText = text;
        // Reputation 500 is level 2, one below the lock, and 2000 is level 3, which opens it:
        // reaching the level is enough.
        gate->unlocklevel = 3;
        go->SetActive(true);
        f.Frames(1);
        EXPECT_EQ(button->interactable, c.open);
        EXPECT_EQ(lock->activeSelf(), !c.open);
        if (!c.open) {
            EXPECT_EQ(text->text, "Lv3");
        }
    }
}

TEST(EventGates, AClassButtonFitsTheEngineClassOrTheInduction) {
    // One match is enough: 8Cyl fits the engine and NA the induction. An empty class fits nothing.
    // The spelling here is NA, while the completion keys use N/A.
    struct Case { const char* detected; bool usable; } cases[] = {
        {"8Cyl", true}, {"NA", true}, {"6Cyl", false}, {"Blown", false}, {"", false}};  // the Brawler: a V8, NA
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detected);
        MenuFixture f;
        engine::GameObject* go = engine::GameObject::Create("ClassButton");
        go->AddComponent<engine::Button>();
        engine::GameObject* art = engine::GameObject::Create("Art");
        art->transform().SetParent(&go->transform());
        auto* image = art->AddComponent<engine::Image>();
        go->SetActive(false);
        go->AddComponent<CheckClass>()->DetectedClass = c.detected;
        go->SetActive(true);
        f.Frames(1);
        EXPECT_EQ(go->GetComponent<engine::Button>()->interactable, c.usable);
        // The image is on a child of the button, so the dimming to 0.2 has to reach the art below
        // it.
        EXPECT_FLOAT_EQ(image->color.a, c.usable ? 1.0f : 0.2f);
    }
}

TEST(EventGates, APrerequisitesPanelListsTheEligibleCarsAndOpensForOne) {
    // The Wisp is made Premium in both rows and counts both times. As a Wrecker the Brawler counts
    // too, giving 2 icons; as a Barn car it does not, leaving 1. The launch depends on the
    // player's own Brawler, so one eligible car in the list does not open it.
    struct Case { const char* brawlerType; int icons; bool open; } cases[] = {
        {"Wrecker", 2, true}, {"Barn", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brawlerType);
        MenuFixture f;
        // The argument true includes inactive cars. The types are changed before the gate exists,
        // so its list is built from the new values.
        for (CarDetails* car : engine::GameObject::Find("CarCollection")->GetComponentsInChildren<CarDetails>(true)) {
            if (car->CarName == "Brawler") car->CarType = c.brawlerType;
            if (car->CarName == "Wisp") car->CarType = "Premium";
        }
        engine::GameObject* panel = engine::GameObject::Create("Prerequisites");
        engine::GameObject* list = engine::GameObject::Create("List");
        auto* listRect = list->AddComponent<engine::RectTransform>();
        engine::GameObject* icon = engine::GameObject::Create("Icon");
        icon->AddComponent<engine::Image>();
        icon->AddComponent<CarEligibleIcon>();
        // The template stays inactive and outside the list, so it adds nothing to the child count
        // checked below.
        icon->SetActive(false);
        auto* launch = engine::GameObject::Create("Launch")->AddComponent<engine::Button>();
        engine::GameObject* blocker = engine::GameObject::Create("Blocker");
        auto* hp = engine::GameObject::Create("HP")->AddComponent<engine::Text>();
        panel->SetActive(false);
        auto* gate = panel->AddComponent<TriggeredEvent>();
        gate->CarEligibleIconTemplate = icon;
        gate->CarListPanel = listRect;
        gate->btnLaunchEvent = launch;
        gate->panelStartBlocker = blocker;
        gate->playerHPText = hp;
        panel->SetActive(true);
        f.Frames(1);
        EXPECT_EQ(gate->iconCount(), c.icons);
        EXPECT_EQ(static_cast<int>(list->transform().children().size()), c.icons);
        // The height is worked out in whole numbers before the conversion: 2 icons give 300 / 6 =
        // 50, and 1 gives 150 / 6 = 25.
        EXPECT_FLOAT_EQ(listRect->sizeDelta().y, static_cast<float>(c.icons * 150 / 6));
        EXPECT_EQ(launch->interactable, c.open);
        EXPECT_EQ(blocker->activeSelf(), !c.open);
        // At least one character must stand before the unit. The check has to stop the test,
        // because on a shorter text the subtraction below would wrap around.
        ASSERT_GE(hp->text.size(), 3u);
        EXPECT_EQ(hp->text.substr(hp->text.size() - 2), "HP");
    }
}

}  // namespace
