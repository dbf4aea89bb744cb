// The start-up scene sends a player with a car to the main menu and one
// without to the tutorial, a second after it starts.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/menus/scene_controller_splash_screen.h"
#include "menu_fixture.h"
#include "services/analytics/analytics.h"

namespace {

// Each case brackets the one-second wait: at 0.9 s the start-up scene must still be active, and at
// 1.1 s the change must have been asked for.
TEST(SplashScreen, ACarLeadsToTheMainMenuAndNoCarToTheTutorial) {
    struct Case { const char* car; const char* next; } cases[] = {{"Brawler", "MainMenuSimple"}, {"", "12 Tutorial"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        // The recorder is shared by the cases, and building the fixture starts the scene, so it is
        // emptied first; otherwise the second case would count the first one's event too.
        services::AnalyticsRecorder().Clear();
        engine::LogCapture log;
        MenuFixture f({.scene = "SplashScreen", .carName = c.car});
        EXPECT_EQ(services::AnalyticsRecorder().Count("game_start"), 1);
        f.Seconds(0.9f);
        EXPECT_EQ(f.ActiveScene(), "SplashScreen");
        f.Seconds(0.2f);
        // The tutorial scene comes with its own content; until then the request names it.
        if (engine::SceneManager::Exists(c.next))
            EXPECT_EQ(f.ActiveScene(), c.next);
        else
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("no scene \"") + c.next + "\""));
        // Counted again after the scene change, to show that neither the wait nor the change
        // records a second start.
        EXPECT_EQ(services::AnalyticsRecorder().Count("game_start"), 1) << "once per start of the scene";
    }
}

TEST(SplashScreen, TheDownloadPanelDoesNotStopTheSceneChange) {
    MenuFixture f({.scene = "SplashScreen"});
    engine::GameObject* go = engine::GameObject::Find("SceneController");
    ASSERT_NE(go, nullptr);
    EXPECT_FALSE(f.Shown("Canvas/ObbDownloaderPanel"));
    go->GetComponent<SceneControllerSplashScreen>()->ShowObbDownloader();
    EXPECT_TRUE(f.Shown("Canvas/ObbDownloaderPanel"));
    f.Seconds(1.1f);
    EXPECT_EQ(f.ActiveScene(), "MainMenuSimple");
}

TEST(SplashScreen, ARestoredSaveWithCarsGoesToTheMainMenuOnTheReload) {
    MenuFixture f({.scene = "SplashScreen", .carName = ""});
    f.Seconds(1.1f);
    // A request for a scene that does not exist leaves the current one active, so both outcomes
    // are accepted here.
    EXPECT_EQ(f.ActiveScene(), engine::SceneManager::Exists("12 Tutorial") ? "12 Tutorial" : "SplashScreen");
    OwnedCar car;
    car.CarName = "Brawler";
    car.CarID = "car-9";
    f.profile->OwnedCars = {car};
    f.profile->SelectedCarID = "car-9";
    // The car was added to the live profile, and loading the scene again makes it choose afresh,
    // after another full wait.
    f.Load("SplashScreen");
    f.Seconds(1.1f);
    EXPECT_EQ(f.ActiveScene(), "MainMenuSimple");
}

}  // namespace
