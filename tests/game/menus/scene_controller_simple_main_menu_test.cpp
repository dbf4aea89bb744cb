// The main menu on its real scene: the car on the stand and the buttons it
// opens, the back chain from every screen to the root and the quit prompt,
// the launch argument grammar, and the one-time completion migration.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/events/challenges.h"
#include "game/menus/loading_screen.h"
#include "menu_fixture.h"

namespace {

// Stricter than Shown: the button must be interactable as well as active together with its
// parents. A missing object or button component counts as unusable instead of crashing.
bool Usable(const std::string& path) {
    engine::GameObject* go = engine::UiDriver::Find(path);
    auto* b = go ? go->GetComponent<engine::Button>() : nullptr;
    return b && b->interactable && go->activeInHierarchy();
}

TEST(MainMenu, TheSelectedCarStandsStillAndOpensTheRootButtons) {
    MenuFixture f;
    SceneControllerSimpleMainMenu* menu = f.menu();
    ASSERT_NE(menu, nullptr);
    engine::GameObject* car = menu->LoadedCar.Get();
    ASSERT_NE(car, nullptr) << "the Brawler is built on the stand";
    EXPECT_EQ(car->GetComponent<CarDetails>()->CarID, "car-1");
    // The car on the stand is a complete one with its driving controller, so that controller must
    // be switched off or the car could react to input in the menu.
    EXPECT_FALSE(car->GetComponent<VehicleController>()->CarEnabled);
    for (const char* b : {"btnBurnout", "btnWarehouse", "btnWreckers", "btnWorkshop", "btnStreetCruise", "btnMultiplayer"})
        EXPECT_TRUE(Usable(std::string("Canvas/ScreenSpaceUI/") + b)) << b;
    EXPECT_FALSE(f.Shown("Canvas/ScreenSpaceUI/btnChallenges"));
    EXPECT_FALSE(f.Shown("Canvas/ScreenSpaceUI/NoCarPlaceHolder"));
    EXPECT_FALSE(f.Shown("Canvas/ScreenSpaceUI/NoEnginePanel"));
    EXPECT_EQ(menu->EventsArray.size(), 5u) << "the catalogue authored with the scene's profile object";
    // "Quit" is the back action of the root screen: stepping back from here asks whether to leave.
    EXPECT_EQ(menu->BackMenuAction, "Quit");
}

TEST(MainMenu, WithoutACarOnlyTheCarYardLeadsOn) {
    // The first row owns no car, which is normal and logs nothing. The second owns one, but the
    // selected ID matches none, so the menu looks the same while the log says why.
    struct Case { const char* car; const char* selected; bool logged; } cases[] = {
        {"", "", false}, {"Brawler", "another-id", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("car \"") + c.car + "\"");
        // The fixture is told not to start the scene, because the selected ID must be in the
        // profile before the menu looks for its car.
        MenuFixture f({.carName = c.car, .run = false});
        if (*c.car) f.profile->SelectedCarID = c.selected;
        engine::LogCapture log;
        f.Load("MainMenuSimple");
        EXPECT_EQ(f.menu()->LoadedCar.Get(), nullptr);
        EXPECT_TRUE(Usable("Canvas/ScreenSpaceUI/btnWreckers"));
        for (const char* b : {"btnBurnout", "btnWarehouse", "btnWorkshop", "btnStreetCruise", "btnMultiplayer"})
            EXPECT_FALSE(f.Shown(std::string("Canvas/ScreenSpaceUI/") + b)) << b;
        EXPECT_TRUE(f.Shown("Canvas/ScreenSpaceUI/NoCarPlaceHolder"));
        EXPECT_TRUE(f.Shown("Canvas/ScreenSpaceUI/TutorialArrow"));
        // The log tells the two rows apart, since the buttons and panels checked above are
        // identical for both.
        EXPECT_EQ(log.Contains(engine::LogLevel::Info, "Car not found"), c.logged);
    }
}

TEST(MainMenu, TheOnlineLockKeepsTheOnlineButtonShownButUnusable) {
    MenuFixture f({.run = false});
    // The lock is written to both the profile and the preferences ahead of the load, so the menu
    // finds the same answer in either place.
    f.profile->MPLocked = 1;
    engine::Prefs::Current().SetInt("MPLocked", 1);
    f.Load("MainMenuSimple");
    EXPECT_TRUE(f.Shown("Canvas/ScreenSpaceUI/btnMultiplayer"));
    // Shown passes and Usable fails for the same button, which pins the failure on interactable
    // and not on visibility.
    EXPECT_FALSE(Usable("Canvas/ScreenSpaceUI/btnMultiplayer"));
    EXPECT_TRUE(Usable("Canvas/ScreenSpaceUI/btnBurnout"));
}

// Presses from the root to a screen, then Escape steps back one screen per
// press to the root, where one press asks "Quit?" and the next closes it.
TEST(MainMenu, EveryScreenStepsBackToTheRootOneEscapeAtATime) {
    struct Case {
        const char* name;
        std::vector<const char*> presses;
        // The first entry describes the screen right after the presses, and each later one the
        // screen after one more Escape. The list can be longer than the presses: the online button
        // opens the login state directly, yet going back still passes through the level panel.
        std::vector<std::pair<const char*, const char*>> back;  // state, then the panel shown in it
    } cases[] = {
        {"top tier event",
         {"Canvas/ScreenSpaceUI/btnBurnout", "Canvas/BurnoutSelectPanel/btnTarmacus",
          "Canvas/TarmacusPanel/btnTARMACUSPROSERIES", "Canvas/BurnoutEventPanel/btnRound1"},
         {{"TarmacusEventDetails", "Canvas/BurnoutEventDetailsPanel"}, {"TarmacusEvent", "Canvas/BurnoutEventPanel"},
          {"TarmacusMenu", "Canvas/TarmacusPanel"}, {"BurnoutMenu", "Canvas/BurnoutSelectPanel"},
          {"Quit", "Canvas/ScreenSpaceUI"}}},
        {"amateur event",
         {"Canvas/ScreenSpaceUI/btnBurnout", "Canvas/BurnoutSelectPanel/btnAmatuer",
          "Canvas/BurnoutUndergroundPanel/btnBACKLOTBURNOUT"},
         {{"BurnoutAmatuerEventDetails", "Canvas/BurnoutEventDetailsPanel"},
          {"BurnoutAmatuerMenu", "Canvas/BurnoutUndergroundPanel"}, {"BurnoutMenu", "Canvas/BurnoutSelectPanel"},
          {"Quit", "Canvas/ScreenSpaceUI"}}},
        {"showcase event",
         {"Canvas/ScreenSpaceUI/btnBurnout", "Canvas/BurnoutSelectPanel/btnShowcase",
          "Canvas/BurnoutShowcasePanel/btnSTADIUMSHOWCASE"},
         {{"BurnoutShowcaseEventDetails", "Canvas/BurnoutEventDetailsPanel"},
          {"BurnoutShowcaseMenu", "Canvas/BurnoutShowcasePanel"}, {"BurnoutMenu", "Canvas/BurnoutSelectPanel"},
          {"Quit", "Canvas/ScreenSpaceUI"}}},
        {"cruise event",
         {"Canvas/ScreenSpaceUI/btnBurnout", "Canvas/BurnoutSelectPanel/btnVelorun", "Canvas/VelorunPanel/btnTESTNIGHT"},
         {{"VelorunEventDetails", "Canvas/BurnoutEventDetailsPanel"}, {"VelorunMenu", "Canvas/VelorunPanel"},
          {"BurnoutMenu", "Canvas/BurnoutSelectPanel"}, {"Quit", "Canvas/ScreenSpaceUI"}}},
        {"free roam", {"Canvas/ScreenSpaceUI/btnStreetCruise"},
         {{"FreeroamMenu", "Canvas/FreeroamPanel"}, {"Quit", "Canvas/ScreenSpaceUI"}}},
        {"online", {"Canvas/ScreenSpaceUI/btnMultiplayer"},
         {{"Multiplayer2", "Canvas/MultiplayerSetupPanel/LoginPanel"},
          {"Multiplayer", "Canvas/MultiplayerSetupPanel/LevelPanel"}, {"Quit", "Canvas/ScreenSpaceUI"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own fixture, so a prompt or state left by one chain cannot influence
        // the next.
        MenuFixture f;
        SceneControllerSimpleMainMenu* menu = f.menu();
        ASSERT_NE(menu, nullptr);
        for (const char* path : c.presses) f.Press(path);
        for (std::size_t i = 0; i < c.back.size(); ++i) {
            const auto& [state, shown] = c.back[i];
            // The state is checked along with the panel because four kinds of event share one
            // details panel; the state name is what decides which list Escape returns to.
            EXPECT_EQ(menu->BackMenuAction, state) << "after " << i << " presses of Escape";
            EXPECT_TRUE(f.Shown(shown)) << state;
            // No press follows the last entry, which keeps the root screen in place for the check
            // that no prompt has appeared yet. Five entries therefore mean four presses here.
            if (i + 1 < c.back.size()) f.Escape();
        }
        EXPECT_FALSE(f.Shown("Canvas/PanelNotification"));
        f.Escape();
        EXPECT_EQ(menu->BackMenuAction, "Quit");
        EXPECT_TRUE(f.Shown("Canvas/PanelNotification"));
        EXPECT_EQ(f.TextAt("Canvas/PanelNotification/NotificationText"), "Quit?");
        // While the prompt is open, Escape belongs to it. The state stays "Quit", so a further
        // press could ask again.
        f.Escape();
        EXPECT_FALSE(f.Shown("Canvas/PanelNotification")) << "the second press only closes the prompt";
        EXPECT_EQ(menu->BackMenuAction, "Quit");
        EXPECT_TRUE(f.Shown("Canvas/ScreenSpaceUI"));
    }
}

TEST(MainMenu, TheHeaderBackButtonTakesTheSameSteps) {
    MenuFixture f;
    f.Press("Canvas/ScreenSpaceUI/btnBurnout");
    f.Press("Canvas/BurnoutSelectPanel/btnTarmacus");
    // From the Tarmacus list two presses reach the root and a third raises the prompt, exactly as
    // with the key, so both inputs must share one back action.
    f.Press("Canvas/HeaderBar/btnBack");
    EXPECT_EQ(f.menu()->BackMenuAction, "BurnoutMenu");
    f.Press("Canvas/HeaderBar/btnBack");
    EXPECT_EQ(f.menu()->BackMenuAction, "Quit");
    EXPECT_FALSE(f.Shown("Canvas/PanelNotification"));
    f.Press("Canvas/HeaderBar/btnBack");
    EXPECT_TRUE(f.Shown("Canvas/PanelNotification"));
}

TEST(MainMenu, LaunchArgumentsLoadTheSceneAndStoreTheClass) {
    // The text before "||" names the scene and the text after it the class. With "&&", or with no
    // separator, the class becomes "None"; what follows "&&" does not reach the scene name.
    struct Case { const char* argument; const char* scene; const char* levelClass; } cases[] = {
        {"21 Event - Burnout Pad||8Cyl", "21 Event - Burnout Pad", "8Cyl"},
        {"21 Event - Burnout Pad||Blown", "21 Event - Burnout Pad", "Blown"},
        {"23 Event - Dockside Pad||N/A", "23 Event - Dockside Pad", "N/A"},
        {"22 Event - Test Level&&variant", "22 Event - Test Level", "None"},
        {"24 Event - Stadium Pad", "24 Event - Stadium Pad", "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        MenuFixture f;
        engine::Prefs& prefs = engine::Prefs::Current();
        // Both keys get values from an earlier session, so the checks below can show that a launch
        // from the menu overwrites them.
        prefs.SetInt("RejoinAttempt", 1);
        prefs.SetString("NavigationType", "StreetCruise");
        f.menu()->LoadScene(c.argument);
        // The overlay and the preferences are checked before a frame runs: the next scene may read
        // these keys when it starts, so they have to be in place by then.
        EXPECT_TRUE(f.Shown("Canvas/LoadingPanel"));
        EXPECT_EQ(prefs.GetString("Current Level Class", "?"), c.levelClass);
        // The fallback is 1, so a deleted key would fail here; the launch has to store a real 0.
        EXPECT_EQ(prefs.GetInt("RejoinAttempt", 1), 0);
        EXPECT_EQ(prefs.GetString("NavigationType", ""), "MainMenu");
        EXPECT_EQ(f.ActiveScene(), "MainMenuSimple") << "the load completes on a later frame";
        f.Frames(3);
        EXPECT_EQ(f.ActiveScene(), c.scene);
    }
}

TEST(MainMenu, AnUnknownSceneInALaunchKeepsAWorkingMenu) {
    // One bad name for each form of the argument, with a class, with "&&" and bare, plus an empty
    // argument, which must be handled as an unknown scene too.
    for (const char* argument : {"99 Event - Nowhere||8Cyl", "Nowhere&&", "Nowhere", ""}) {
        SCOPED_TRACE(argument);
        MenuFixture f;
        // A class is stored beforehand to show the order inside the launch: the scene has to be
        // checked before any preference is written, or "6Cyl" would be lost.
        engine::Prefs::Current().SetString("Current Level Class", "6Cyl");
        engine::LogCapture log;
        f.menu()->LoadScene(argument);
        f.Frames(3);
        EXPECT_EQ(f.ActiveScene(), "MainMenuSimple");
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "staying in the menu"));
        EXPECT_EQ(engine::Prefs::Current().GetString("Current Level Class", ""), "6Cyl") << "nothing written";
        // The overlay must not stay up after a refused launch, since it would cover the menu the
        // player is still in.
        EXPECT_FALSE(f.Shown("Canvas/LoadingPanel"));
        f.Press("Canvas/ScreenSpaceUI/btnBurnout");
        EXPECT_EQ(f.menu()->BackMenuAction, "BurnoutMenu") << "the menu still answers";
    }
}

TEST(MainMenu, AClassOutsideTheFiveIsStoredAsGivenAndLogged) {
    MenuFixture f;
    engine::LogCapture log;
    // An unknown class differs from an unknown scene: it gives a warning and not a refusal, so the
    // launch goes on with "V12" stored unchanged.
    f.menu()->LoadScene("21 Event - Burnout Pad||V12");
    EXPECT_EQ(engine::Prefs::Current().GetString("Current Level Class", ""), "V12");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"V12\" is not an engine class"));
    f.Frames(3);
    EXPECT_EQ(f.ActiveScene(), "21 Event - Burnout Pad") << "the event still runs; its win counts as \"None\"";
}

TEST(MainMenu, TheSceneButtonAndTheLoadingOverlay) {
    MenuFixture f;
    engine::GameObject* go = engine::GameObject::Create("Door");
    // This component takes a plain scene name, without the class grammar that the menu's own
    // LoadScene understands.
    auto* door = go->AddComponent<LoadScene>();
    engine::LogCapture log;
    door->LoadNewScene("99 Nowhere");
    f.Frames(2);
    EXPECT_EQ(f.ActiveScene(), "MainMenuSimple");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No scene \"99 Nowhere\""));
    EXPECT_FALSE(f.Shown("Canvas/LoadingPanel"));
    f.header()->ShowLoadScreen();
    EXPECT_TRUE(f.Shown("Canvas/LoadingPanel")) << "the overlay beside the header bar";
    // The fallback "unset" lets the comparison work whether or not the key exists: if it was
    // absent before and is absent after, both reads give the same word.
    const std::string before = engine::Prefs::Current().GetString("Current Level Class", "unset");
    door->LoadNewScene("22 Event - Test Level");
    f.Frames(3);
    EXPECT_EQ(f.ActiveScene(), "22 Event - Test Level");
    EXPECT_EQ(engine::Prefs::Current().GetString("Current Level Class", "unset"), before) << "writes no preferences";
}

TEST(MainMenu, TheClassButtonsLaunchTheLaterEventOnce) {
    MenuFixture f;
    SceneControllerSimpleMainMenu* menu = f.menu();
    menu->ShowTarmacusEvent("Tarmacus Pro Series");
    // Details are opened twice on purpose. The class buttons are shared, so if the second call
    // added its action beside the first, one press would launch both rounds.
    menu->ShowTarmacusEventDetails("Round 2");
    menu->ShowTarmacusEventDetails("Round 1");
    // Emptying the key first means that "8Cyl" can come just from the press below, not from an
    // earlier launch.
    engine::Prefs::Current().SetString("Current Level Class", "");
    // The capture begins after the menu itself has loaded, so that load is not part of the count.
    engine::LogCapture log;
    f.Press("Canvas/BurnoutEventDetailsPanel/Class02");
    EXPECT_EQ(engine::Prefs::Current().GetString("Current Level Class", ""), "8Cyl");
    f.Frames(3);
    EXPECT_EQ(f.ActiveScene(), "21 Event - Burnout Pad");
    int loads = 0;
    // The comparison yields true or false and adds 1 or 0, so the sum is the number of load
    // messages. It must be 1, even though two rounds were opened.
    for (const std::string& m : log.Messages(engine::LogLevel::Info)) loads += m.find("Scene loaded:") != std::string::npos;
    EXPECT_EQ(loads, 1);
}

TEST(MainMenu, OldCompletionsMoveIntoRecordsOnce) {
    // The old keys have to exist before the menu first starts, because the move happens during
    // that start.
    MenuFixture f({.run = false});
    engine::Prefs& prefs = engine::Prefs::Current();
    prefs.SetInt("Level Completed: 21 Event - Burnout Pad||8Cyl", 1);
    prefs.SetInt("Level Completed: 21 Event - Burnout Pad||N/A", 2);
    prefs.SetInt("Level Completed: 23 Event - Dockside Pad||None", 1);
    f.Load("MainMenuSimple");
    EXPECT_EQ(f.profile->GetInventoryCount("EventCompleted", "21 Event - Burnout Pad||8Cyl"), 1);
    // The fallback for a missing record is also 0, so a stored 2 is neither copied nor turned into
    // a 1.
    EXPECT_EQ(f.profile->GetInventoryCount("EventCompleted", "21 Event - Burnout Pad||N/A"), 0) << "only a 1 moves";
    EXPECT_EQ(f.profile->GetInventoryCount("EventCompleted", "23 Event - Dockside Pad||None"), 1);
    EXPECT_EQ(prefs.GetInt("TransferredLevelComplete", 0), 1);

    // The second start is given work to find: a new old-style key, and a moved record set back to
    // 0. Both counts must remain 0, since TransferredLevelComplete already holds 1.
    prefs.SetInt("Level Completed: 24 Event - Stadium Pad||None", 1);
    f.profile->SetInventoryCount("EventCompleted", "21 Event - Burnout Pad||8Cyl", 0);
    f.Load("MainMenuSimple");
    EXPECT_EQ(f.profile->GetInventoryCount("EventCompleted", "24 Event - Stadium Pad||None"), 0) << "runs once per install";
    EXPECT_EQ(f.profile->GetInventoryCount("EventCompleted", "21 Event - Burnout Pad||8Cyl"), 0);
}

TEST(MainMenu, AStoredChallengeOutsideTheListShowsTheFirstOrNothing) {
    MenuFixture f;
    SceneControllerSimpleMainMenu* menu = f.menu();
    menu->ChallengeArray.clear();  // the content's own list is replaced by two entries of the test's
    EXPECT_EQ(menu->ChallengeAt(0), nullptr) << "an empty list has nothing to show";
    std::vector<Challenges*> entries;
    for (int i = 0; i < 2; ++i) {
        auto* c = engine::GameObject::Create("Challenge" + std::to_string(i))->AddComponent<Challenges>();
        // The IDs equal the list indices, so these cases hold whether an entry is found by one or
        // by the other.
        c->ChallengeID = i;
        c->ChallengeName = "Course " + std::to_string(i);
        menu->ChallengeArray.emplace_back(c);
        entries.push_back(c);
    }
    // The IDs 2, -1 and 1000000 lie just past the end, below the start and far outside. They give
    // the first entry, so a non-empty list has something to show for a bad stored ID.
    struct Case { int id; int shown; } cases[] = {{0, 0}, {1, 1}, {2, 0}, {-1, 0}, {1000000, 0}};
    for (const Case& c : cases) EXPECT_EQ(menu->ChallengeAt(c.id), entries[static_cast<std::size_t>(c.shown)]) << c.id;
    // SetChallenge stores the entry it settled on and not the number it was given: 7 falls back to
    // the first, so the keys become "Course 0" and 0, and the bad ID is not carried into the next
    // start.
    menu->SetChallenge(7);
    EXPECT_EQ(engine::Prefs::Current().GetString("ChallengeName", ""), "Course 0");
    EXPECT_EQ(engine::Prefs::Current().GetInt("ChallengeID", -1), 0);
}

TEST(MainMenu, AStoredChallengeIdOutsideAnEmptyListStartsTheMenu) {
    MenuFixture f({.run = false});
    // The ID is stored before the first load, so the menu meets it while starting up and not
    // through a later call. Reaching the Burnout menu shows that the start ran through and the
    // buttons were connected.
    engine::Prefs::Current().SetInt("ChallengeID", 42);
    f.Load("MainMenuSimple");
    ASSERT_NE(f.menu(), nullptr);
    f.Press("Canvas/ScreenSpaceUI/btnBurnout");
    EXPECT_EQ(f.menu()->BackMenuAction, "BurnoutMenu");
}

}  // namespace
