/*
 * Flies the map menu's camera between the map and its buildings and checks what each arrival
 * shows. A tap or ToTarget sets the current target, frames carry the camera along, and the reached
 * flags tell when a leg has ended and panels may appear. EnterLevel then loads the building's
 * scene, and a scene that can't be loaded must leave the menu usable. The remaining tests cover
 * dragging the map against its limits and the car carousel, whose choice is kept in the
 * preferences.
 */
#include "game/camera/camera_main_menu.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "tests/game/camera/camera_fixture.h"

namespace {

using engine::Vec3;

// Wraps the "Menu" scene with the actions of a player: tapping a building, waiting for a flight
// and looking at which panels are shown.
class MenuWorld {
public:
    // -100 means that nothing is stored, which leaves -3 free as a stored value to test. The store
    // happens in the beforeLoad hook, because the menu has already picked its car by the time the
    // constructor returns.
    explicit MenuWorld(int storedCarIndex = -100)
        : world("Menu", 1.0f / 60.0f, [storedCarIndex] {
              if (storedCarIndex != -100) engine::Prefs::Current().SetInt("CarIndex", storedCarIndex);
          }) {}
    CameraMainMenu& menu() { return world.Get<CameraMainMenu>("Map Camera"); }
    engine::Transform& camera() { return world.At("Map Camera"); }
    // Runs frames until `done` or a minute has passed.
    template <class F> void RunUntil(F done) {
        // 3600 frames of 1/60 s make the minute. Running out of time isn't reported here, so a
        // caller has to check the state it waited for.
        for (int i = 0; i < 3600 && !done(); ++i) world.Frames(1);
    }
    void TapOn(const std::string& building) {
        const auto& view = world.Get<engine::Camera>("Map Camera");
        // Projects the building's position through the menu camera, so the tap lands on it
        // wherever the camera stands. The building must be in view at that moment.
        const Vec3 screen = view.WorldToScreenPoint(world.At(building).position());
        world.input.Next([screen](engine::Input& in) {
            in.SetMousePosition({screen.x, screen.y});
            in.MouseDown(0);
        });
        world.Frames(1);
        // Queued only: the button comes up in the next frame the caller runs. The press alone
        // picks the target, since the tests read currentTarget right after this returns.
        world.input.Next([](engine::Input& in) { in.MouseUp(0); });
    }
    bool Shown(const std::string& path) { return world.Find(path).activeSelf(); }
    CameraWorld world;
};

TEST(MapMenuCamera, StartsOnTheMapLookingDownAt45Degrees) {
    MenuWorld m;
    m.world.Frames(1);
    EXPECT_TRUE(m.menu().reachedMap);
    EXPECT_NEAR((m.camera().position() - Vec3{0, 300, -200}).magnitude(), 0, 0.1f);
    EXPECT_NEAR(m.camera().eulerAngles().x, 45, 0.01f);
}

TEST(MapMenuCamera, ATapFliesOutThenInShowsThePanelAndEntersTheLevel) {
    MenuWorld m;
    m.world.Frames(1);
    m.TapOn("TRACK");
    EXPECT_EQ(m.menu().currentTarget, "TRACK");
    // The flight has two legs: first to the approach point outside the building, then in to the
    // framing spot. The panel must stay hidden until the second one ends.
    m.RunUntil([&] { return m.menu().reachedOutside; });
    EXPECT_NEAR((m.camera().position() - Vec3{0, 70, -20}).magnitude(), 0, 0.1f) << "the approach point";
    EXPECT_FALSE(m.Shown("LevelPanel"));
    m.RunUntil([&] { return m.menu().reachedTarget; });
    EXPECT_NEAR((m.camera().position() - Vec3{0, 30, 40}).magnitude(), 0, 0.1f) << "the framing spot";
    EXPECT_TRUE(m.Shown("LevelPanel"));
    EXPECT_FALSE(m.Shown("WarehousePanel"));
    m.menu().EnterLevel();
    // The new scene is looked for only after a frame. From here on the menu's objects may be gone,
    // so the check asks the scene manager instead.
    m.world.Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "01 - Track");
}

TEST(MapMenuCamera, BackToTheMapHidesThePanelsAndParksTheCars) {
    MenuWorld m;
    m.world.Frames(1);
    m.menu().ToTarget("WAREHOUSE");
    // Checked without a frame in between: ToTarget itself puts the chosen car on show, before the
    // camera has left.
    EXPECT_NEAR((m.world.At("Carousel/CarA").localPosition() - Vec3{0.75f, -1.5f, 0}).magnitude(), 0, 1e-4f);
    m.RunUntil([&] { return m.menu().reachedTarget; });
    EXPECT_TRUE(m.Shown("WarehousePanel"));
    m.menu().EnterMap();
    // The panel goes when the flight back begins, not when the camera reaches the map.
    EXPECT_FALSE(m.Shown("WarehousePanel"));
    m.RunUntil([&] { return m.menu().reachedMap; });
    EXPECT_NEAR((m.camera().position() - Vec3{150, 300, -75}).magnitude(), 0, 0.1f)
        << "above and before the building it came from";
    // Back on the map the cars stand at their parking place, away from the show position checked
    // above.
    EXPECT_NEAR((m.world.At("Carousel/CarC").localPosition() - Vec3{10, 6, 0}).magnitude(), 0, 1e-4f);
}

TEST(MapMenuCamera, ATapOnSomethingElseFliesToTheLastSpotAndShowsNoPanel) {
    MenuWorld m;
    m.world.Frames(1);
    m.TapOn("Tree");
    // The tapped object's name becomes the target even when it isn't a building the menu knows.
    EXPECT_EQ(m.menu().currentTarget, "Tree");
    m.RunUntil([&] { return m.menu().reachedTarget; });
    EXPECT_NEAR(m.camera().position().magnitude(), 0, 0.1f) << "no framing spot set yet: the origin";
    for (const char* panel : {"LevelPanel", "WarehousePanel", "GaragePanel"}) EXPECT_FALSE(m.Shown(panel)) << panel;
    m.menu().EnterLevel();  // not a level: nothing
    m.world.Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu");
}

TEST(MapMenuCamera, ALevelThatIsNotInTheGameLeavesTheMenuInPlace) {
    MenuWorld m;
    // Sets the target directly and skips the flight, so only the loading of the level is tested.
    m.menu().currentTarget = "STADIUM";
    m.menu().EnterLevel();
    m.world.Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu");
}

// The menu names level scenes the game may not ship: each is refused with an
// error naming it, and the menu carries on in its own scene.
TEST(MapMenuCamera, AMissingOrDamagedSceneIsLoggedAndTheMenuCarriesOn) {
    struct Case { const char* building; const char* scene; };
    for (const Case c : {Case{"STADIUM", "02 - Stadium"}, Case{"DOWNTOWN", "03 - Downtown"}, Case{"DOCKS", "04 - Docks"}}) {
        // A new world for each building, so that a refusal in one case can't affect the next.
        MenuWorld m;
        m.world.Frames(1);
        m.menu().ToTarget(c.building);
        m.RunUntil([&] { return m.menu().reachedTarget; });
        ASSERT_TRUE(m.Shown("LevelPanel")) << c.building;
        // Capturing starts after the flight, so the error found below must come from entering the
        // level.
        engine::LogCapture log;
        m.menu().EnterLevel();
        m.world.Frames(2);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("Scene \"") + c.scene + "\" is not part of the game"))
            << c.building;
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu") << c.building;
        EXPECT_TRUE(m.Shown("LevelPanel")) << c.building << ": the panel stays to choose again";
        m.menu().EnterMap();
        m.RunUntil([&] { return m.menu().reachedMap; });
        // RunUntil gives up silently after a minute, so the arrival needs its own check.
        EXPECT_TRUE(m.menu().reachedMap) << c.building << ": the camera still flies";
    }

    // The garage has no panel: refused the workshop scene, the camera goes back to the map.
    MenuWorld m;
    m.world.Frames(1);
    // Has to start before the flight: the garage tries its scene on arrival, with no EnterLevel
    // call, and the error is logged by the time the wait ends.
    engine::LogCapture log;
    m.menu().ToTarget("GARAGE");
    m.RunUntil([&] { return m.menu().reachedTarget; });
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Scene \"08 - Customisation\" is not part of the game"));
    m.world.Frames(2);
    // The menu picks "Map" as its target by itself, which takes the player back from a place that
    // has no panel to leave by.
    EXPECT_EQ(m.menu().currentTarget, "Map");
    m.RunUntil([&] { return m.menu().reachedMap; });
    EXPECT_TRUE(m.menu().reachedMap);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu");

    // A scene file that is there but damaged is refused by the loader, which keeps the menu.
    log.Clear();
    m.menu().LoadScene("Damaged");
    m.world.Frames(2);
    // The wording differs from the refusals above: this scene is known to the game, but its file
    // can't be loaded.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Scene \"Damaged\" not loaded"));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu");
    m.TapOn("WAREHOUSE");
    EXPECT_EQ(m.menu().currentTarget, "WAREHOUSE") << "taps still reach the map";
}

TEST(MapMenuCamera, DragStopsAtTheHardLimitsAndGlidesBackInsideTheSoftOnes) {
    MenuWorld m;
    m.world.Frames(1);
    const auto& view = m.world.Get<engine::Camera>("Map Camera");
    // One screen width is the size of each drag step, so the drag is far longer than the map
    // allows whatever the view's resolution.
    const float w = static_cast<float>(view.pixelWidth());
    m.world.input.Next([](engine::Input& in) {
        in.SetMousePosition({100, 100});
        in.MouseDown(0);
    });
    m.world.Frames(1);
    for (int i = 0; i < 40; ++i) {  // the drag speed ramps up over the first frames
        // The pointer goes one more screen width to the left each frame, from 100 to 100 - w, then
        // 100 - 2w, which pulls the map left and moves the camera right. w and i are captured by
        // value because the feed runs later.
        m.world.input.Next([w, i](engine::Input& in) { in.SetMousePosition({100 - w * (i + 1), 100}); });
        m.world.Frames(1);
    }
    // While the button is held the camera may pass the soft limit of 420 but stops at exactly 450.
    EXPECT_FLOAT_EQ(m.camera().position().x, 450) << "hard limit";
    m.world.input.Next([](engine::Input& in) { in.MouseUp(0); });
    // Ten seconds without a finger down, in which the camera glides back from 450 to 420.
    m.world.Frames(600);
    EXPECT_NEAR(m.camera().position().x, 420, 0.05f) << "back inside the soft limit";
}

TEST(MapMenuCamera, TheCarouselWrapsBothWaysAndIsRemembered) {
    // The list holds three cars, so valid choices are 0 to 2: a stored 7 becomes 2 and a stored -3
    // becomes 0.
    struct Case { const char* label; int stored; int startsAt; } cases[] = {
        {"nothing stored", -100, 0},
        {"a stored choice", 1, 1},
        {"a choice past the list is clamped", 7, 2},
        {"a negative choice is clamped", -3, 0},
    };
    for (const Case& c : cases) {
        MenuWorld m(c.stored);
        EXPECT_EQ(m.menu().carIndex, c.startsAt) << c.label;
    }
    MenuWorld m;
    m.world.Frames(1);  // on the map: the cars are parked
    m.menu().WarehouseCarLeft();
    EXPECT_EQ(m.menu().carIndex, 2) << "left from the first wraps to the last";
    m.menu().WarehouseCarRight();
    EXPECT_EQ(m.menu().carIndex, 0) << "right from the last wraps to the first";
    m.menu().WarehouseCarRight();
    // The step from 0 to 1 must be stored at once. The default of -1 would show up if nothing had
    // been written.
    EXPECT_EQ(engine::Prefs::Current().GetInt("CarIndex", -1), 1);
    // The garage has one car model: choice 1 has none there, choice 0 shows it.
    m.menu().currentTarget = "GARAGE";
    m.menu().ShowCars();
    EXPECT_FALSE(m.Shown("GarageCar"));
    // Goes from choice 1 back to 0. The model must appear without another ShowCars call, so the
    // step itself refreshes what is shown.
    m.menu().WarehouseCarLeft();
    EXPECT_TRUE(m.Shown("GarageCar"));
}

}  // namespace
