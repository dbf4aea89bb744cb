// The drag strip's timer on the test-drive scene's car: the zones report the
// car to the controller, which times on the scaled clock and keeps the last run.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/events/drag_controller.h"
#include "tests/support/temp_folder.h"

namespace {

// Loads the test-drive scene and adds a controller and three zones to it. A test calls
// OnTriggerEnter on a zone with the car's collider, the zone passes the event to the controller it
// found, and the controller's public fields show the outcome. Between such calls Seconds() runs
// frames to move the clock. The controller has to exist before the frame that ends SetUp, since
// the zones look for it then.
class DragStrip : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<engine::Engine>(engine::EngineSettings{});
        engine::PlatformDef def;
        def.dataFolder = folder_.path();
        engine_->AddSubsystem<engine::Platform>(0, def);
        engine_->AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, folder_.path());
        engine::SceneManager::LoadScene("ZZTestDrive");
        engine_->RunFrame();
        car = engine::FindObjectOfType<VehicleController>();
        ASSERT_NE(car, nullptr);
        carCollider = car->GetComponentInChildren<engine::Collider>(true);
        ASSERT_NE(carCollider, nullptr);
        controller = engine::GameObject::Create("DragStrip")->AddComponent<DragController>();
        start = Zone("StartZone", "Start");
        end = Zone("EndZone", "End");
        other = Zone("OddZone", "Middle");
        engine_->RunFrame();  // the zones find the controller
    }
    // Shuts the engine down while the temporary folder still exists. The car, controller and zone
    // pointers are raw and must not be used after this.
    void TearDown() override { engine_.reset(); }

    DragTrigger* Zone(const std::string& name, const std::string& type) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform().SetPosition({400, 0, 400});  // far from the car: the test says when it enters
        go->AddComponent<engine::BoxCollider>()->isTrigger = true;
        auto* zone = go->AddComponent<DragTrigger>();
        zone->type = type;
        return zone;
    }
    // Assumes 60 frames per second and rounds to the nearest frame: 0.75 s runs 45 frames, and 0 s
    // runs none.
    void Seconds(float s) { engine_->RunFrames(static_cast<int>(s * 60 + 0.5f)); }

    testing_support::TempFolder folder_;
    std::unique_ptr<engine::Engine> engine_;
    VehicleController* car = nullptr;
    engine::Collider* carCollider = nullptr;
    DragController* controller = nullptr;
    DragTrigger *start = nullptr, *end = nullptr, *other = nullptr;
};

// Runs three legs on one controller without resetting it, so a later leg also shows that a new
// start replaces the old times. The pause sits in the middle of a leg: the second one drives 1 s,
// stands for 4 s at time scale 0 and drives 1 s more, which must measure 2 s and not 6.
TEST_F(DragStrip, TimesTheLastRunOnTheScaledClock) {
    ASSERT_EQ(start->dragController.Get(), controller);
    struct Leg { const char* name; float before; float paused; float elapsed; } legs[] = {
        {"a plain run", 3, 0, 3}, {"a pause does not count", 2, 4, 2}, {"a restart measures anew", 1.5f, 0, 1.5f}};
    for (const Leg& leg : legs) {
        start->OnTriggerEnter(*carCollider);
        const float startedAt = engine::Time::time();
        EXPECT_FLOAT_EQ(controller->startTime, startedAt) << leg.name;
        Seconds(leg.before / 2);
        engine::Time::SetTimeScale(0);
        // Frames still run here, 240 of them in the second leg, but at scale 0 they add nothing to
        // the scaled time.
        Seconds(leg.paused);
        engine::Time::SetTimeScale(1);
        Seconds(leg.before / 2);
        // Set right before the finish with no frame in between, so physics cannot change the speed
        // before it is read. Converted from metres per second to miles per hour, 27 would be about
        // 60.4.
        car->GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, 27});
        end->OnTriggerEnter(*carCollider);
        // The tolerance is a little more than one frame, 1/60 s or about 0.017 s.
        EXPECT_NEAR(controller->elapsedTime, leg.elapsed, 0.02f) << leg.name;
        EXPECT_FLOAT_EQ(controller->endTime - controller->startTime, controller->elapsedTime) << leg.name;
        EXPECT_NEAR(controller->mph, 27, 0.01f) << leg.name << ": the speed is kept unconverted";
    }
    // Three finished runs have added no entry to the list; the result lives in the controller's
    // own fields.
    EXPECT_TRUE(controller->timesList.empty());
}

// Reaching the end does not clear the start time. The first finish reads about 1 s and the second
// about 2 s, both counted from the same start.
TEST_F(DragStrip, TheEndTwiceMeasuresFromOneStart) {
    start->OnTriggerEnter(*carCollider);
    Seconds(1);
    end->OnTriggerEnter(*carCollider);
    const float first = controller->elapsedTime;
    Seconds(1);
    end->OnTriggerEnter(*carCollider);
    EXPECT_NEAR(controller->elapsedTime, first + 1, 0.02f);
    EXPECT_FLOAT_EQ(controller->elapsedTime, controller->endTime - controller->startTime);
}

// With no start reported, startTime keeps its initial 0, so the elapsed time equals the clock
// reading at the finish.
TEST_F(DragStrip, AnEndWithoutAStartMeasuresFromTheGameStart) {
    Seconds(2);
    end->OnTriggerEnter(*carCollider);
    EXPECT_FLOAT_EQ(controller->startTime, 0);
    EXPECT_FLOAT_EQ(controller->elapsedTime, engine::Time::time());
}

// Covers both ways an event is ignored: a collider that belongs to no car in a valid zone, and the
// car in a zone whose type is neither "Start" nor "End".
TEST_F(DragStrip, OnlyCarsAndKnownZonesCount) {
    engine::GameObject* box = engine::GameObject::Create("Crate");
    auto* crate = box->AddComponent<engine::BoxCollider>();
    start->OnTriggerEnter(*crate);
    end->OnTriggerEnter(*crate);
    other->OnTriggerEnter(*carCollider);
    EXPECT_FLOAT_EQ(controller->startTime, 0);
    EXPECT_FLOAT_EQ(controller->endTime, 0);
    EXPECT_FLOAT_EQ(controller->elapsedTime, 0);
}

// Records compare by viewID alone: the first pair differs in its times yet is equal, the second
// shares its times yet is not. A missing record equals nothing.
TEST(TimeRecord, EqualByViewOnly) {
    const TimeRecord a{.viewID = 4, .startTime = 1, .endTime = 2, .elapsedTime = 1, .mph = 9};
    EXPECT_TRUE(a.Equals(TimeRecord{.viewID = 4}));
    EXPECT_FALSE(a.Equals(TimeRecord{.viewID = 5, .startTime = 1, .endTime = 2, .elapsedTime = 1, .mph = 9}));
    EXPECT_FALSE(a.Equals(std::nullopt));
}

}  // namespace
