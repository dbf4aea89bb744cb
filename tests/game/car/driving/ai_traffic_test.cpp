// AI traffic on the real driving model: the test pad's car follows a loop of
// way points with a speed limiter and a brake zone; the limiter, the zone and
// the markers on their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/car/driving/ai_simple_velocity_limiter.h"
#include "game/car/driving/ai_traffic_car.h"
#include "game/car/driving/brake_zone.h"
#include "game/car/driving/way_point.h"
#include "tests/game/car/drive_fixture.h"

namespace drive_test {
namespace {

// A stadium loop through the car's start: straights along z at x = 0 and
// x = -60, bends of radius 30; way points every ~8 m.
std::vector<engine::Vec3> Loop() {
    std::vector<engine::Vec3> points;
    const float kPi = 3.14159265f;
    // Each straight stops short of its bend, because the bend adds the corner point itself; z = 40
    // comes from the first bend at angle 0. This keeps two way points from landing on the same
    // spot.
    for (float z = 0; z < 40; z += 8) points.push_back({0, 0, z});
    // Twelve steps over a half circle of radius 30 are about 7.85 m each, close to the 8 m spacing
    // of the straights.
    for (int i = 0; i <= 12; ++i) {
        const float a = kPi * static_cast<float>(i) / 12;
        points.push_back({-30 + 30 * std::cos(a), 0, 40 + 30 * std::sin(a)});
    }
    for (float z = 32; z > -40; z -= 8) points.push_back({-60, 0, z});
    for (int i = 0; i <= 12; ++i) {
        const float a = kPi + kPi * static_cast<float>(i) / 12;
        points.push_back({-30 + 30 * std::cos(a), 0, -40 + 30 * std::sin(a)});
    }
    // Ends at z = -8, since the loop closes on the first point at z = 0.
    for (float z = -32; z < 0; z += 8) points.push_back({0, 0, z});
    return points;
}

struct TrafficArena : DriveFixture {
    TrafficArena() {
        std::vector<WayPoint*> markers;
        for (engine::Vec3 p : Loop()) {
            auto* go = engine::GameObject::Create("WayPoint");
            go->transform().SetPosition(p);
            markers.push_back(go->AddComponent<WayPoint>());
        }
        // Linked in a second pass because a marker's successor does not exist yet while the
        // markers are being created. The last one points back to the first.
        for (std::size_t i = 0; i < markers.size(); ++i) markers[i]->next = markers[(i + 1) % markers.size()];
        // Every collider of the car counts as traffic for the zones.
        for (engine::Collider* c : car->gameObject().GetComponentsInChildren<engine::Collider>(true))
            c->gameObject().tag = "AI";
        limiter = car->gameObject().AddComponent<AISimpleVelocityLimiter>();
        // Drag starts to rise at 12 m/s, reaches 1 at 15 and the speed is clipped at 16. The
        // driver's own limit of 14 lies below the clip, so the 14.5 bound in the test cannot be
        // met by clipping alone.
        limiter->Initialize(12, 15, 16, 1);
        ai = car->gameObject().AddComponent<AITrafficCar>();
        ai->firstWayPoint = markers.front();
        ai->speedLimit = 14;
        // The brake zone on the far straight.
        auto* zoneObject = engine::GameObject::Create("BrakeZone");
        zoneObject->transform().SetPosition({-60, 1, 0});
        auto* box = zoneObject->AddComponent<engine::BoxCollider>();
        // Around its centre at (-60, 1, 0) the box spans x from -66 to -54 and z from -12 to 12.
        // InZone repeats these bounds, so the two must change together.
        box->size = {12, 4, 24};
        box->isTrigger = true;
        zone = zoneObject->AddComponent<BrakeZone>();
    }
    // Judges by the body's position, whereas the trigger reacts to colliders, so the two need not
    // switch on the same frame.
    bool InZone() const {
        const engine::Vec3 p = Position();
        return std::fabs(p.x + 60) < 6 && std::fabs(p.z) < 12;
    }
    AISimpleVelocityLimiter* limiter = nullptr;
    AITrafficCar* ai = nullptr;
    BrakeZone* zone = nullptr;
};

TEST(AITraffic, FollowsTheLoopThroughTheBrakeZoneBelowTheSpeedLimit) {
    TrafficArena f;
    const std::vector<engine::Vec3> loop = Loop();
    float worst = 0, fastest = 0, entrySpeed = 0, slowestInZone = 1e9f;
    bool wasInZone = false;
    int zoneVisits = 0;
    float torqueAfterZone = 0;
    // 3000 frames of 0.02 s make one minute.
    for (int step = 0; step < 50 * 60; ++step) {
        f.Frames(1);
        const float speed = f.Speed();
        // The first two seconds are left out so that settling and pulling away do not count.
        if (step > 100) {
            worst = std::max(worst, DistanceToLoop(f.Position(), loop));
            fastest = std::max(fastest, speed);
        }
        const bool inZone = f.InZone();
        if (inZone && !wasInZone) entrySpeed = speed, ++zoneVisits;
        if (inZone && zoneVisits == 1) slowestInZone = std::min(slowestInZone, speed);
        // The value -1 marks that the car has left the zone but the torque has not been read yet.
        // The far straight is driven toward negative z, so the reading is taken past z = -20, 8 m
        // beyond the zone's edge at -12.
        if (!inZone && wasInZone && zoneVisits == 1) torqueAfterZone = -1;  // read a few steps on
        if (torqueAfterZone == -1 && !inZone && f.Position().z < -20) torqueAfterZone = f.ai->engineTorque;
        wasInZone = inZone;
    }
    EXPECT_LT(worst, 2.0f) << "the car keeps to its line";
    EXPECT_LE(fastest, 14.5f) << "the speed limit holds";
    // The zone begins about 162 m from the start and a lap is about 349 m, so a second visit takes
    // about 511 m, an average of roughly 8.5 m/s over the minute.
    EXPECT_GE(zoneVisits, 2) << "a minute is more than a lap";
    EXPECT_GT(entrySpeed, 10) << "arrives at the zone at speed";
    EXPECT_LT(slowestInZone, entrySpeed - 3) << "the zone slows the car";
    EXPECT_EQ(torqueAfterZone, AITrafficCar::kCruiseTorque) << "back to cruising torque after the zone";
}

TEST(AITraffic, TheLimiterRaisesDragBetweenItsSpeedsAndClipsAtTheMaximum) {
    // speed -> expected drag (authored drag 0.1, max drag 1, from 10 to 20 m/s, clipped at 25)
    const struct {
        // Drag is interpolated over the squares of the speeds: at 15 m/s the share is (225 - 100)
        // / (400 - 100), about 0.417, which gives a drag of 0.475. Only the 30 m/s case lies above
        // the clip and comes out at 25.
        float speed, drag, after;
    } cases[] = {{5, 0.1f, 5}, {10, 0.1f, 10}, {15, 0.1f + 0.9f * (225 - 100) / 300.0f, 15}, {20, 1, 20},
                 {24, 1, 24}, {30, 1, 25}};
    for (const auto& c : cases) {
        // A new fixture for each case keeps the drag and speed of one from reaching the next.
        DriveFixture f;
        f.body->drag = 0.1f;
        auto* limiter = f.car->gameObject().AddComponent<AISimpleVelocityLimiter>();
        limiter->Initialize(10, 20, 25, 1);
        f.body->SetVelocity({0, 0, c.speed});
        // Called directly and not through a frame, so no physics step changes the speed between
        // setting and checking it.
        limiter->FixedUpdate();
        EXPECT_NEAR(f.body->drag, c.drag, 1e-4f) << c.speed << " m/s";
        EXPECT_NEAR(f.body->velocity().magnitude(), c.after, 1e-3f) << c.speed << " m/s";
        // The field holds the square of the speed as it was before clipping: 900 for the 30 m/s
        // case, not 625.
        EXPECT_FLOAT_EQ(limiter->currentVelocity, c.speed * c.speed) << c.speed << " m/s";
    }
}

TEST(AITraffic, BrakeZonesActOnlyOnAICarsAndAlwaysReturnToCruisingTorque) {
    DriveFixture f;
    auto* ai = f.car->gameObject().AddComponent<AITrafficCar>();
    auto* zoneObject = engine::GameObject::Create("Zone");
    auto* zone = zoneObject->AddComponent<BrakeZone>();
    auto* other = engine::GameObject::Create("Stranger")->AddComponent<engine::BoxCollider>();
    auto* aiCollider = engine::GameObject::Create("Body")->AddComponent<engine::BoxCollider>();
    // The zone has to find the AI car above the collider it is given, so this one hangs under the
    // car while the stranger has no parent.
    aiCollider->transform().SetParent(&f.car->transform());

    aiCollider->gameObject().tag = "Untagged";
    zone->OnTriggerEnter(*aiCollider);
    EXPECT_EQ(ai->engineTorque, AITrafficCar::kCruiseTorque) << "untagged collider";
    aiCollider->gameObject().tag = "AI";
    other->gameObject().tag = "AI";
    zone->OnTriggerEnter(*other);
    EXPECT_EQ(ai->brakePower, 0) << "tagged but no AI car above it";
    // Differs from the cruising torque of 2000, so the exit shows whether a fixed value is set or
    // the earlier one restored.
    ai->engineTorque = 700;
    zone->OnTriggerEnter(*aiCollider);
    EXPECT_EQ(ai->brakePower, 200);
    EXPECT_EQ(ai->engineTorque, 120);
    zone->OnTriggerExit(*aiCollider);
    EXPECT_EQ(ai->brakePower, 0);
    EXPECT_EQ(ai->engineTorque, 2000) << "not the 700 it had before";
}

TEST(AITraffic, WayPointsAimAtTheNextOnceReachedAndTheStartIsKnown) {
    DriveFixture f;
    auto* a = engine::GameObject::Create("A");
    auto* b = engine::GameObject::Create("B");
    b->transform().SetPosition({0, 0, 10});
    auto* wb = b->AddComponent<WayPoint>();
    // The object is inactive while the marker is added, so isStart is already set when activation
    // brings the marker to life.
    a->SetActive(false);
    auto* wa = a->AddComponent<WayPoint>();
    wa->isStart = true;
    a->SetActive(true);
    EXPECT_EQ(WayPoint::start(), wa);
    wa->next = wb;
    // At 0.05 from the marker it counts as reached and the target moves on to z = 10; at 0.5 the
    // marker still aims at itself. With no next marker, as for wb, its own position stays the
    // target even when reached.
    EXPECT_EQ(wa->CalculateTargetPosition({0.05f, 0, 0}).z, 10) << "reached: aim at the next";
    EXPECT_EQ(wa->CalculateTargetPosition({0.5f, 0, 0}).z, 0) << "not yet reached";
    EXPECT_EQ(wb->CalculateTargetPosition({0, 0, 10}).z, 10) << "no next";
}

}  // namespace
}  // namespace drive_test
