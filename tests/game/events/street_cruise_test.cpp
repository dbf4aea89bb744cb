// The street cruise on the game's own scene: where the car starts by the scene
// the player comes back from, the car kept healthy however it is driven, the
// cruise's front grip, the display without score rows, pause and quit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/wheel_physics.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/camera/simple_cameras.h"
#include "game/car/driving/ai_traffic_car.h"
#include "game/car/driving/way_point.h"
#include "game/events/traffic_spawner.h"
#include "game/events/game_status_street_cruise.h"
#include "game/events/scene_controller_street_cruise.h"
#include "tests/game/car/drive_fixture.h"
#include "tests/game/events/event_fixture.h"

namespace {

constexpr const char* kCruiseScene = "14 - City Cruise";

// The pointers are looked up once, after EventFixture has brought the scene up. They stay null
// when the set-up or its car is missing, so a test asserts the one it needs before using it.
struct CruiseFixture : EventFixture {
    // The stored scene name goes in through beforeSetUp, so it is in the preferences before the
    // scene's set-up runs; written after the base constructor it would come too late to choose the
    // spot. With nullopt nothing is written at all.
    explicit CruiseFixture(std::optional<std::string> triggered = std::nullopt)
        : EventFixture(EventSetup{.scene = kCruiseScene, .beforeSetUp = [triggered] {
              if (triggered) engine::Prefs::Current().SetString("StreetCruiseTriggeredScene", *triggered);
          }}) {
        setUp = engine::FindObjectOfType<SceneControllerStreetCruise>();
        cruise = engine::FindObjectOfType<GameStatusStreetCruise>();
        if (setUp && setUp->spawnedCar()) {
            carObject = setUp->spawnedCar();
            cruiseCar = carObject->GetComponent<VehicleController>();
            cruiseJudge = carObject->GetComponent<PlayerStatus>();
        }
    }
    // The result of FindAny is used unchecked, so the spot must exist under SpawnSpots.
    engine::Vec3 SpotPosition(const char* spot) const {
        return FindAny(std::string("SpawnSpots/") + spot)->transform().position();
    }

    SceneControllerStreetCruise* setUp = nullptr;
    GameStatusStreetCruise* cruise = nullptr;
    engine::GameObject* carObject = nullptr;
    VehicleController* cruiseCar = nullptr;
    PlayerStatus* cruiseJudge = nullptr;
};

}  // namespace

TEST(StreetCruise, TheCarStartsAtTheDoorOfTheSceneItCameFrom) {
    // Two cases name a scene with a spot of its own. The other three expect the workshop: nothing
    // stored, the customisation scene, and a scene without a spot, which shows the fallback.
    struct Case { std::optional<std::string> stored; const char* spot; } cases[] = {
        {std::nullopt, "LocationMyWorkshop"},
        {"05 - Wrecking Yard", "LocationCarYard"},
        {"06 - Car Warehouse", "LocationMyWarehouse"},
        {"08 - Customisation", "LocationMyWorkshop"},
        {"MainMenu", "LocationMyWorkshop"},
    };
    for (const Case& c : cases) {
        const std::string label = c.stored.value_or("<none stored>");
        // A new fixture for each case, because the start spot is chosen once, while the scene is
        // being set up.
        CruiseFixture f(c.stored);
        ASSERT_NE(f.carObject, nullptr) << label;
        const engine::Vec3 at = f.carObject->transform().position();
        const engine::Vec3 spot = f.SpotPosition(c.spot);
        // Only x and z are compared, so the height at which the car sits on its springs does not
        // matter.
        EXPECT_NEAR(at.x, spot.x, 0.01f) << label;
        EXPECT_NEAR(at.z, spot.z, 0.01f) << label;
        f.Frames(60);  // the body stays where it was put, on the ground
        // The tolerance widens from 0.01 to 0.5 because the body has been simulated by now and may
        // shift a little as it settles. A car thrown off its spot or rolling away still fails.
        EXPECT_NEAR(f.carObject->transform().position().x, spot.x, 0.5f) << label;
        EXPECT_NEAR(f.carObject->transform().position().z, spot.z, 0.5f) << label;
    }
}

TEST(StreetCruise, SetUpWiresCameraControllerAndDisplay) {
    CruiseFixture f;
    ASSERT_NE(f.cruiseCar, nullptr);
    auto* camera = f.FindAny("Main Camera")->GetComponent<CameraStreetCruise>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->cameraTarget.Get(), &f.carObject->transform());
    EXPECT_EQ(f.cruise->CarHealth.Get(), f.cruiseJudge);
    EXPECT_TRUE(f.cruiseCar->CarEnabled);
    EXPECT_TRUE(f.cruiseJudge->tachometerSpeed) << "the driving rows are wired";
    EXPECT_FALSE(f.cruiseJudge->ScoreText) << "no score row in a cruise";
    EXPECT_FALSE(f.cruiseJudge->ScoreImage) << "no popup: only the smoke part can score";
    // The camera has to run before its position means anything, hence the two frames.
    f.Frames(2);
    const engine::Vec3 offset = f.FindAny("Main Camera")->transform().position() - f.carObject->transform().position();
    // Subtracting the configured Adjustment leaves the error as a vector, and its length covers
    // the three axes in one check.
    EXPECT_NEAR((offset - camera->Adjustment).magnitude(), 0, 0.01f) << "the camera keeps its world offset";
}

TEST(StreetCruise, FrontTyresKeepTheCruiseSideGripUnderPower) {
    CruiseFixture f;
    ASSERT_NE(f.cruiseCar, nullptr);
    // The grip is read after 90 frames of throttle and not straight after set-up, so a value that
    // driving code overwrites on the way is caught.
    f.input.Hold(engine::Key::W);
    f.Frames(90);
    // Both front wheels are checked, since a grip set on one side alone would pull the car off
    // line.
    for (engine::WheelPhysics* wheel : {f.cruiseCar->wheelCollider_FL.Get(), f.cruiseCar->wheelCollider_FR.Get()}) {
        ASSERT_NE(wheel, nullptr);
        EXPECT_FLOAT_EQ(wheel->sideGrip->forceCoefficient, SceneControllerStreetCruise::kFrontSideGrip);
    }
}

TEST(StreetCruise, ALongBurnoutNeverBurstsATyreOrCooksTheEngine) {
    CruiseFixture f;
    ASSERT_NE(f.cruiseJudge, nullptr);
    // S is the brake and W the throttle; held together for 60 * 40 = 2400 frames they give the
    // wheels long enough to wear tyres and heat the engine if nothing restored them.
    f.input.Hold(engine::Key::S);
    f.input.Hold(engine::Key::W);
    f.Frames(60 * 40);
    // Exact equality is meant here: the health has to be back at the constant itself after the
    // last frame, not merely near it.
    for (float health : {f.cruiseJudge->tireHealth_FL, f.cruiseJudge->tireHealth_FR, f.cruiseJudge->tireHealth_RL,
                         f.cruiseJudge->tireHealth_RR})
        EXPECT_EQ(health, GameStatusStreetCruise::kHealthyTyre);
    // The judge may heat it by one frame's worth after the hold: far from cooking.
    EXPECT_NEAR(f.cruiseJudge->engineTemperature, GameStatusStreetCruise::kCoolEngine, 0.1f);
    EXPECT_EQ(f.cruiseJudge->CurrentScoreEngine, 0) << "a cooked engine would cost points";
    EXPECT_EQ(f.cruiseJudge->CurrentScoreTyres, 0) << "no burst, so no burst bonus";
}

TEST(StreetCruise, PauseHidesTheDisplayAndQuitGoesToTheMainMenu) {
    CruiseFixture f;
    ASSERT_NE(f.cruise, nullptr);
    f.cruise->Pause();
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_TRUE(f.Shown("CarUI/PausePanel"));
    EXPECT_FALSE(f.Shown("CarUI/RaceUI"));
    f.cruise->ShowSettings();
    EXPECT_TRUE(f.Shown("CarUI/SettingsPanel"));
    f.cruise->UnPause();
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(f.Shown("CarUI/PausePanel"));
    EXPECT_FALSE(f.Shown("CarUI/SettingsPanel"));
    EXPECT_TRUE(f.Shown("CarUI/RaceUI"));
    // Quitting is tried from the paused state on purpose. The time scale is 0 at that point, and
    // QuitLevel has to bring it back to 1 or the menu would come up with its time stopped.
    f.cruise->Pause();
    f.cruise->QuitLevel();
    // Frames have to run before the active scene is read, so that the requested load can take
    // place.
    f.Frames(2);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "MainMenuSimple");
}

namespace {

// The way points of the ring a traffic car starts on, in driving order.
std::vector<engine::Vec3> RingOf(const WayPoint* start) {
    // Follows next from the start and adds a point before testing for the end, so the start is
    // listed once: A, B, C linked back to A gives A, B, C. A null start gives an empty list, and
    // an open chain gives the points up to its end.
    std::vector<engine::Vec3> ring;
    // The limit of 500 ends the walk when the chain runs into a loop that does not contain the
    // start, which the test for the start would never notice.
    for (const WayPoint* p = start; p && ring.size() < 500; p = p->next.Get()) {
        ring.push_back(p->transform().position());
        if (p->next.Get() == start) break;
    }
    return ring;
}

}  // namespace

TEST(StreetCruise, TrafficKeepsToItsLanesForAMinuteWithoutStackingUpOrLeavingTheGround) {
    CruiseFixture f;
    auto* spawner = engine::FindObjectOfType<TrafficSpawner>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_EQ(spawner->cars().size(), 6u) << "every traffic car is built";
    // Running record of one car: last is the previous position, from which travelled is summed,
    // while worst and highest keep the largest lane distance and height seen so far.
    struct Watched {
        engine::GameObject* car;
        std::vector<engine::Vec3> ring;
        engine::Vec3 last;
        float travelled = 0, worst = 0, highest = 0, fastest = 0;
    };
    std::vector<Watched> watched;
    for (const auto& ref : spawner->cars()) {
        engine::GameObject* car = ref.Get();
        ASSERT_NE(car, nullptr);
        const auto* driver = car->GetComponent<AITrafficCar>();
        ASSERT_NE(driver, nullptr);
        // The ring is taken once, before the car drives, and serves as its lane for the whole run.
        watched.push_back({car, RingOf(driver->segmentFrom()), car->transform().position()});
        // A chain cut short would make the lane distances below meaningless, so a short ring stops
        // the test here.
        ASSERT_GT(watched.back().ring.size(), 20u) << car->name;
    }
    // The player's car holds its brake and shifts up: its keys must reach none of the traffic.
    f.input.Hold(engine::Key::S);
    // Larger than any distance on the road, so the first pair measured replaces it.
    float closest = 1e9f;
    std::string closestPair;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        // Down on frames 0, 60, 120 and so on, up again one frame later: this makes a fresh press
        // each second, where one long hold would count as a single press.
        if (frame % 60 == 0) f.input.Hold(engine::Key::UpArrow);
        if (frame % 60 == 1) f.input.Release(engine::Key::UpArrow);
        f.Frames(1);
        // Since last is not updated during these 120 frames, the first distance added at frame 120
        // is the straight line from the starting position.
        if (frame < 120) continue;  // settling on the springs
        for (Watched& w : watched) {
            const engine::Vec3 p = w.car->transform().position();
            w.travelled += engine::Vec3::Distance(p, w.last);
            w.last = p;
            w.worst = std::max(w.worst, drive_test::DistanceToLoop(p, w.ring));
            w.highest = std::max(w.highest, p.y);
        }
        // Starting j at i + 1 takes each pair once and never a car with itself, which would give
        // 0. Six cars make 15 pairs a frame.
        for (std::size_t i = 0; i < watched.size(); ++i)
            for (std::size_t j = i + 1; j < watched.size(); ++j)
                if (const float d = engine::Vec3::Distance(watched[i].car->transform().position(),
                                                           watched[j].car->transform().position());
                    d < closest) {
                    closest = d;
                    // The names and the second are kept with the distance so that a failure tells
                    // where to look.
                    closestPair = watched[i].car->name + " and " + watched[j].car->name + " at " +
                                  std::to_string(frame / 60) + " s";
                }
    }
    for (const Watched& w : watched) {
        // The largest distance of the whole run is judged, so a single swerve fails even when the
        // car returns to its lane.
        EXPECT_LT(w.worst, 2.5f) << w.car->name << " keeps to its lane";
        EXPECT_LT(w.highest, 1.5f) << w.car->name << " stays on the road";
        // Guards the other checks: a car that stood still would keep its lane and its height
        // perfectly.
        EXPECT_GT(w.travelled, 300) << w.car->name << " drives on round its ring";
    }
    // The distance runs between the cars' origins, not their bumpers, so 5 leaves a much smaller
    // gap between the bodies.
    EXPECT_GT(closest, 5) << "no two traffic cars run into each other: " << closestPair;
}
