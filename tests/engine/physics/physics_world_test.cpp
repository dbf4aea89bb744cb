/*
 * Drives a PhysicsWorld through its public calls and checks motion, contacts, queries and joints
 * against values worked out by hand. Each test builds its own World, which starts with a ground
 * plane, so no state passes from one test to another. Bodies and colliders are made from
 * definition structs, then the world advances in fixed steps, and poses, velocities, raycasts or
 * events are read back. Events belong to the latest step alone, so tests that count them call Step
 * themselves and read after each one, while the others use Run. The handles that creation returns
 * test false when creation was refused.
 */
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace engine {
namespace {

// Seconds per step, shared by Run, the direct Step calls and the expected values. Changing it
// changes the step counts behind the loops, such as 250 steps for 5 seconds.
constexpr float kDt = 0.02f;

// A fresh world with the ground already in it. Tests reach through to the inner world for
// everything beyond a simple box or a timed run.
struct World {
    PhysicsWorld world;
    // Kept so that a test can switch the ground off and let bodies fall or hang freely.
    ColliderId ground;

    // The plane is created without a body, which makes it static scenery. Its surface is at y = 0,
    // so a unit box resting on it has its centre at 0.5.
    World() {
        ColliderDef plane;
        plane.shape = ColliderShape::Plane;
        ground = world.CreateCollider(plane);
    }
    // Makes a dynamic body first and then hangs one box collider on it, since the collider needs
    // the body's id. The collider id is written out only when the caller passes a pointer for it.
    BodyId Box(Vec3 position, Vec3 size = {1, 1, 1}, float mass = 1, int layer = 0, ColliderId* collider = nullptr) {
        BodyDef def;
        def.position = position;
        def.mass = mass;
        BodyId body = world.CreateBody(def);
        ColliderDef box;
        box.size = size;
        box.layer = layer;
        ColliderId c = world.CreateCollider(box, body);
        if (collider) *collider = c;
        return body;
    }
    // Rounds to the nearest whole step instead of truncating, because the division is inexact: 0.1
    // / 0.02 may come out just under 5, and truncation would then lose a step.
    void Run(float seconds) {
        for (int i = 0; i < int(std::lround(seconds / kDt)); ++i) world.Step(kDt);
    }
};

// The underside starts 2.5 m up and takes about 0.7 s to land, so over two seconds of the run are
// left for the box to settle.
TEST(PhysicsWorld, BoxFallsAndRestsOnThePlane) {
    World w;
    BodyId box = w.Box({0, 3, 0});
    w.Run(3);
    EXPECT_NEAR(w.world.GetPosition(box).y, 0.5f, 0.02f);
    EXPECT_LT(w.world.GetVelocity(box).magnitude(), 0.05f);
}

// More resting contacts than the world's contact and pair pools hold: the rest
// come from the heap and behave alike.
TEST(PhysicsWorld, MoreContactsThanThePoolsHoldAllRest) {
    // 20 by 15 gives 300 unit boxes at 3 m spacing. The 2 m gaps keep them from touching each
    // other, so each box contacts the ground alone. They drop 0.5 m, which takes about a third of
    // a second.
    World w;
    std::vector<BodyId> boxes;
    for (int x = 0; x < 20; ++x)
        for (int z = 0; z < 15; ++z) boxes.push_back(w.Box({x * 3.0f, 1, z * 3.0f}));
    w.Run(1);
    for (BodyId box : boxes) {
        ASSERT_NEAR(w.world.GetPosition(box).y, 0.5f, 0.02f);
        ASSERT_LT(w.world.GetVelocity(box).magnitude(), 0.05f);
    }
}

TEST(PhysicsWorld, RaycastHitsTheTopOfABoxAtTheRightDistance) {
    World w;
    ColliderDef box;
    // Centre 1 and size 2 put the top face at y = 2, so a ray from y = 10 travels 8 m. The 7.9 m
    // ray below ends just short of it.
    box.center = {0, 1, 0};
    box.size = {2, 2, 2};
    ColliderId id = w.world.CreateCollider(box);
    auto hit = w.world.Raycast({{0.3f, 10, -0.2f}, {0, -1, 0}}, 100);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 8, 1e-3f);
    EXPECT_NEAR(hit->point.y, 2, 1e-3f);
    EXPECT_NEAR(hit->point.z, -0.2f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1, 1e-4f);
    EXPECT_EQ(hit->collider, id);
    EXPECT_FALSE(w.world.Raycast({{0.3f, 10, -0.2f}, {0, -1, 0}}, 7.9f)) << "short of the box";
    EXPECT_FALSE(w.world.Raycast({{0, 10, 0}, {0, 1, 0}}, 100)) << "pointing away";
}

// The ray runs level at y = 1, parallel to the ground plane, so the ground can never be among the
// hits.
TEST(PhysicsWorld, RaycastFiltersByLayerAndTriggersAndSortsAllHits) {
    World w;
    ColliderDef low;
    low.center = {0, 1, 5};
    low.layer = 3;
    // The zone starts as a copy of the solid box, so its layer has to be put back to 0 or the
    // layer masks could not tell the two apart.
    ColliderDef zone = low;
    zone.center = {0, 1, 2};
    zone.isTrigger = true;
    zone.layer = 0;
    ColliderId lowId = w.world.CreateCollider(low);
    ColliderId zoneId = w.world.CreateCollider(zone);
    Ray ray{{0, 1, -5}, {0, 0, 1}};

    struct Case {
        const char* label;
        LayerMask mask;
        QueryTriggers triggers;
        ColliderId first;
    } cases[] = {
        {"solids only", LayerMask::All(), QueryTriggers::Ignore, lowId},
        {"with triggers", LayerMask::All(), QueryTriggers::Collide, zoneId},
        {"layer 0 only, with triggers", LayerMask::Only(0), QueryTriggers::Collide, zoneId},
        {"layer 3 only", LayerMask::Only(3), QueryTriggers::Collide, lowId},
    };
    for (const Case& c : cases) {
        auto hit = w.world.Raycast(ray, 50, c.mask, c.triggers);
        ASSERT_TRUE(hit) << c.label;
        EXPECT_EQ(hit->collider, c.first) << c.label;
    }
    EXPECT_FALSE(w.world.Raycast(ray, 50, LayerMask::Only(0), QueryTriggers::Ignore)) << "no solid on layer 0";

    // The solid box was created first but lies farther away, so the expected order can only come
    // from sorting by distance. The near faces are at z = 1.5 and z = 4.5, and from z = -5 that
    // makes 6.5 and 9.5.
    auto all = w.world.RaycastAll(ray, 50, LayerMask::All(), QueryTriggers::Collide);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, zoneId);
    EXPECT_NEAR(all[0].distance, 6.5f, 1e-3f);
    EXPECT_EQ(all[1].collider, lowId);
    EXPECT_NEAR(all[1].distance, 9.5f, 1e-3f);
}

// Two colliders on one body, 2 m to either side of its origin. A hit has to name the collider that
// was struck as well as the body they share.
TEST(PhysicsWorld, RaycastSeesAChildColliderOfABody) {
    World w;
    BodyDef def;
    def.position = {0, 5, 0};
    def.useGravity = false;
    BodyId body = w.world.CreateBody(def);
    ColliderDef a, b;
    a.center = {-2, 0, 0};
    b.center = {2, 0, 0};
    b.layer = 4;
    ColliderId ida = w.world.CreateCollider(a, body);
    ColliderId idb = w.world.CreateCollider(b, body);
    auto hitA = w.world.Raycast({{-2, 10, 0}, {0, -1, 0}}, 20);
    auto hitB = w.world.Raycast({{2, 10, 0}, {0, -1, 0}}, 20);
    ASSERT_TRUE(hitA && hitB);
    EXPECT_EQ(hitA->collider, ida);
    EXPECT_EQ(hitB->collider, idb);
    EXPECT_EQ(hitB->body, body);
    // The body is at y = 5, so the top of the unit box is at 5.5, which is 4.5 m below the ray's
    // start.
    EXPECT_NEAR(hitB->distance, 4.5f, 1e-3f);
    // The range of 7 stops the ray at y = 3, before it could reach the ground. A hit here could
    // only be the masked collider.
    EXPECT_FALSE(w.world.Raycast({{2, 10, 0}, {0, -1, 0}}, 7, LayerMask::Only(0))) << "layer 4 masked out";
}

// The zone spans z = 9 to 11 and the box reaches 0.25 m each way, so they overlap while the body
// is between 8.75 and 11.25. At 0.1 m a step that is about 25 steps, mostly Stay events, with one
// Enter and one Exit around them.
TEST(PhysicsWorld, TriggerReportsEnterAndExitOnceForABodyPassingThrough) {
    World w;
    ColliderDef zone;
    zone.center = {0, 1, 10};
    zone.size = {4, 2, 2};
    zone.isTrigger = true;
    ColliderId zoneId = w.world.CreateCollider(zone);
    BodyDef def;
    def.position = {0, 1, 0};
    // Without gravity the box keeps its height, its underside 0.75 m above the ground, so any
    // collision event counted below would have to involve the trigger.
    def.useGravity = false;
    BodyId body = w.world.CreateBody(def);
    ColliderDef box;
    box.size = {0.5f, 0.5f, 0.5f};
    ColliderId boxId = w.world.CreateCollider(box, body);
    w.world.SetVelocity(body, {0, 0, 5});

    int enter = 0, stay = 0, exit = 0, collisions = 0;
    for (int i = 0; i < 250; ++i) {
        w.world.Step(kDt);
        for (const TriggerEvent& e : w.world.TriggerEvents()) {
            // Either collider of the pair may be reported as A, so both orders are accepted.
            bool ours = (e.colliderA == zoneId && e.colliderB == boxId) || (e.colliderA == boxId && e.colliderB == zoneId);
            ASSERT_TRUE(ours);
            enter += e.phase == ContactPhase::Enter;
            stay += e.phase == ContactPhase::Stay;
            exit += e.phase == ContactPhase::Exit;
            if (e.phase == ContactPhase::Enter) {
                // Contact begins at 8.75, and the limit of 8.5 leaves a little slack. An Enter
                // before that would mean the pair was reported before the shapes met.
                EXPECT_GT(w.world.GetPosition(body).z, 8.5f);
            }
        }
        collisions += int(w.world.CollisionEvents().size());
    }
    EXPECT_EQ(enter, 1);
    EXPECT_EQ(exit, 1);
    EXPECT_GT(stay, 5);
    EXPECT_EQ(collisions, 0) << "a trigger never reports collisions";
    EXPECT_NEAR(w.world.GetVelocity(body).z, 5, 1e-3f) << "a trigger never pushes";
}

// Here the trigger moves and the solid is scenery, the reverse of the test above. The sphere's
// front meets the wall's near face at z = 5.5 when the body reaches 4.5, after about 45 steps. The
// 60 steps end with the two still overlapping.
TEST(PhysicsWorld, TriggerOnAMovingBodyFindsAStaticCollider) {
    World w;
    ColliderDef wall;
    wall.center = {0, 3, 6};
    ColliderId wallId = w.world.CreateCollider(wall);
    BodyDef def;
    def.position = {0, 3, 0};
    def.useGravity = false;
    BodyId body = w.world.CreateBody(def);
    ColliderDef sensor;
    // With radius 1 at height 3 the sensor stays 2 m clear of the ground, so the wall is the only
    // thing it can enter.
    sensor.shape = ColliderShape::Sphere;
    sensor.radius = 1;
    sensor.isTrigger = true;
    ColliderId sensorId = w.world.CreateCollider(sensor, body);
    w.world.SetVelocity(body, {0, 0, 5});
    int enter = 0;
    for (int i = 0; i < 60; ++i) {
        w.world.Step(kDt);
        for (const TriggerEvent& e : w.world.TriggerEvents())
            if (e.phase == ContactPhase::Enter) {
                ++enter;
                EXPECT_TRUE((e.colliderA == sensorId && e.colliderB == wallId) ||
                            (e.colliderB == sensorId && e.colliderA == wallId));
            }
    }
    EXPECT_EQ(enter, 1);
}

// The shelf's top is at 2.1, so a unit box resting on it has its centre at 2.6, against 0.5 on the
// ground. The first pass sets the ignore flag to false explicitly, which must leave the layers
// colliding.
TEST(PhysicsWorld, IgnoredLayerPairsPassThroughEachOther) {
    for (bool ignore : {false, true}) {
        World w;
        ColliderDef shelf;
        shelf.center = {0, 2, 0};
        shelf.size = {4, 0.2f, 4};
        shelf.layer = 8;
        ASSERT_TRUE(w.world.CreateCollider(shelf));
        w.world.IgnoreLayerCollision(8, 9, ignore);
        BodyId box = w.Box({0, 4, 0}, {1, 1, 1}, 1, 9);
        int enters = 0;
        for (int i = 0; i < 150; ++i) {
            w.world.Step(kDt);
            for (const CollisionEvent& e : w.world.CollisionEvents())
                enters += e.phase == ContactPhase::Enter && e.bodyA != e.bodyB;
        }
        float y = w.world.GetPosition(box).y;
        if (ignore) {
            EXPECT_NEAR(y, 0.5f, 0.05f) << "fell through the shelf onto the ground";
            // Asked with the layers in the opposite order from the call that set them: the setting
            // belongs to the pair, whichever layer is named first.
            EXPECT_TRUE(w.world.GetIgnoreLayerCollision(9, 8));
        } else {
            EXPECT_NEAR(y, 2.6f, 0.05f) << "rests on the shelf";
        }
        EXPECT_EQ(enters, 1) << (ignore ? "the ground only" : "the shelf only");
    }
}

// A body's colliders are filtered one by one against the scenery, by the
// layers they have now: a layer changed after creation decides, not the first.
TEST(PhysicsWorld, ChangedLayersDecideWhichOfABodysCollidersTouch) {
    // Each row gives the layers at creation and after the change. In the first, the box goes from
    // 0 to 9 against a shelf on 8, so an allowed pair becomes an ignored one and the box falls
    // through. In the last, the shelf moves from 8 to 9, and 9 against 9 is allowed, so the box
    // rests.
    struct Case {
        int lowFrom, lowTo, shelfFrom, shelfTo;
        bool restsOnShelf;
    } cases[] = {
        {0, 9, 8, 8, false},
        {9, 0, 8, 8, true},
        {9, 9, 0, 8, false},
        {9, 9, 8, 9, true},
    };
    for (const Case& c : cases) {
        World w;
        w.world.IgnoreLayerCollision(8, 9);
        ColliderDef shelfDef;
        shelfDef.center = {0, 2, 0};
        shelfDef.size = {4, 0.2f, 4};
        shelfDef.layer = c.shelfFrom;
        ColliderId shelf = w.world.CreateCollider(shelfDef);
        ColliderId low;
        BodyId box = w.Box({0, 4, 0}, {1, 1, 1}, 1, c.lowFrom, &low);
        // A second collider beside the shelf, on a layer that touches it, so
        // that the body and the shelf stay a pair and only the children decide.
        ColliderDef side;
        // The side box spans x = 2.75 to 3.25 while the shelf ends at x = 2, so it passes the
        // shelf without touching it.
        side.center = {3, 0, 0};
        side.size = {0.5f, 0.5f, 0.5f};
        ASSERT_TRUE(w.world.CreateCollider(side, box));
        // Five steps let the world run with the old layers before they change. The box has dropped
        // only a few centimetres by then and is still more than a metre above the shelf.
        w.Run(0.1f);
        w.world.SetColliderLayer(low, c.lowTo);
        w.world.SetColliderLayer(shelf, c.shelfTo);
        w.Run(3);
        const float y = w.world.GetPosition(box).y;
        if (c.restsOnShelf) EXPECT_NEAR(y, 2.6f, 0.05f) << c.lowTo << " on " << c.shelfTo;
        else EXPECT_LT(y, 1) << c.lowTo << " through " << c.shelfTo;
    }
}

// Follows one contact through its life: Enter on landing, Stay while at rest, and Exit after the
// box is lifted away.
TEST(PhysicsWorld, CollisionEventsCarryContactsImpulseAndRelativeVelocity) {
    World w;
    ColliderId boxCollider;
    BodyId box = w.Box({0, 2, 0}, {1, 1, 1}, 2, 0, &boxCollider);
    bool entered = false;
    // Stops at the step that reports the landing, about 0.55 s in. The underside falls 1.5 m,
    // which gives roughly 5.4 m/s, well over the 3 asked for below.
    for (int i = 0; i < 100 && !entered; ++i) {
        w.world.Step(kDt);
        for (const CollisionEvent& e : w.world.CollisionEvents()) {
            if (e.phase != ContactPhase::Enter) continue;
            entered = true;
            ASSERT_FALSE(e.contacts.empty());
            bool boxIsA = e.colliderA == boxCollider;
            EXPECT_TRUE(boxIsA || e.colliderB == boxCollider);
            // The body ids must stand in the same A and B order as the collider ids, or a listener
            // would blame the wrong object.
            EXPECT_EQ(boxIsA ? e.bodyA : e.bodyB, box);
            float up = boxIsA ? 1.0f : -1.0f;   // normals point toward A
            EXPECT_NEAR(e.contacts[0].normal.y, up, 1e-3f);
            EXPECT_NEAR(e.contacts[0].point.y, 0, 0.05f);
            EXPECT_GT(e.impulse.y * up, 0) << "the ground pushes the box up";
            EXPECT_GT(e.relativeVelocity.magnitude(), 3) << "landing speed from 1.5 m";
        }
    }
    EXPECT_TRUE(entered);
    // Only the last step of this run is inspected afterwards, and a resting pair must still be
    // reported there.
    w.Run(1);
    bool staying = false;
    for (const CollisionEvent& e : w.world.CollisionEvents()) staying |= e.phase == ContactPhase::Stay;
    EXPECT_TRUE(staying);
    // Moving the box 4.5 m up breaks the contact without any physics, and the very next step has
    // to report the Exit.
    w.world.SetPose(box, {0, 5, 0}, Quat::identity);
    w.world.Step(kDt);
    int exits = 0;
    for (const CollisionEvent& e : w.world.CollisionEvents()) exits += e.phase == ContactPhase::Exit;
    EXPECT_EQ(exits, 1);
}

// Each step's events are its own: an Exit after steps of touching carries no
// contacts, impulse or speed, and a pair still resting reports one step's impulse.
TEST(PhysicsWorld, EventsOfAStepCarryNothingOfTheStepsBefore) {
    // Two boxes start exactly at rest height, 3 m apart, so the world has two separate ground
    // pairs. One is then lifted, which puts a Stay and an Exit into the same step.
    World w;
    ColliderId stays, leaves;
    w.Box({0, 0.5f, 0}, {1, 1, 1}, 2, 0, &stays);
    BodyId leaving = w.Box({3, 0.5f, 0}, {1, 1, 1}, 2, 0, &leaves);
    w.Run(1);
    ASSERT_EQ(w.world.CollisionEvents().size(), 2u);
    for (const CollisionEvent& e : w.world.CollisionEvents()) ASSERT_FALSE(e.contacts.empty());
    w.world.SetPose(leaving, {3, 5, 0}, Quat::identity);
    w.world.Step(kDt);
    const std::span<const CollisionEvent> events = w.world.CollisionEvents();
    ASSERT_EQ(events.size(), 2u);
    for (const CollisionEvent& e : events) {
        const bool stay = e.colliderA == stays || e.colliderB == stays;
        EXPECT_TRUE(stay || e.colliderA == leaves || e.colliderB == leaves);
        if (stay) {
            EXPECT_EQ(e.phase, ContactPhase::Stay);
            EXPECT_FALSE(e.contacts.empty());
            // A 2 kg box needs 2 * 9.81 * 0.02 = 0.39 N s from the ground each step. An impulse
            // summed over the 50 steps before would be far larger. The absolute value is taken
            // because the sign depends on which side is A.
            EXPECT_NEAR(std::fabs(e.impulse.y), 2 * 9.81f * kDt, 0.02f) << "one step's weight";
        } else {
            EXPECT_EQ(e.phase, ContactPhase::Exit);
            EXPECT_TRUE(e.contacts.empty());
            EXPECT_EQ(e.impulse, Vec3{});
            EXPECT_EQ(e.relativeVelocity, Vec3{});
        }
    }
    w.Run(0.1f);
    // The Exit must be gone as well: it is reported for a single step, which leaves just the
    // resting box's pair.
    ASSERT_EQ(w.world.CollisionEvents().size(), 1u) << "the lifted box is still falling";
}

// Switching a collider off drops its pairs without an Exit event, so code that counts Enter
// against Exit must handle this case itself.
TEST(PhysicsWorld, DisabledColliderStopsCollidingAndEndsItsPairsSilently) {
    World w;
    ColliderId boxCollider;
    BodyId box = w.Box({0, 0.5f, 0}, {1, 1, 1}, 1, 0, &boxCollider);
    w.Run(0.5f);
    w.world.SetColliderEnabled(w.ground, false);
    w.world.Step(kDt);
    EXPECT_TRUE(w.world.CollisionEvents().empty());
    w.Run(1);
    EXPECT_LT(w.world.GetPosition(box).y, -1) << "falls without the ground";
    EXPECT_FALSE(w.world.IsColliderEnabled(w.ground));
}

TEST(PhysicsWorld, ConventionsAreLeftHandedYUpZForward) {
    World w;
    BodyDef def;
    def.useGravity = false;
    // Zero angular drag keeps the spin at exactly 1 rad/s, which the check on the angular velocity
    // needs.
    def.angularDrag = 0;
    BodyId body = w.world.CreateBody(def);
    ColliderDef box;
    ASSERT_TRUE(w.world.CreateCollider(box, body));
    // Lifts the box clear of the ground before the first step, so that contact cannot disturb the
    // rotation.
    w.world.SetPose(body, {0, 10, 0}, Quat::identity);
    // A positive turn about up carries forward toward right.
    w.world.SetAngularVelocity(body, {0, 1, 0});
    // Half a second at 1 rad/s turns the body 0.5 rad, and the x part of its forward axis becomes
    // sin 0.5 = 0.48.
    w.Run(0.5f);
    Vec3 forward = w.world.GetRotation(body) * Vec3::forward;
    EXPECT_GT(forward.x, 0.4f);
    EXPECT_NEAR(w.world.GetAngularVelocity(body).y, 1, 1e-3f);
    // Torque about +x tips forward downward (nose down in a left-handed frame).
    w.world.SetAngularVelocity(body, {0, 0, 0});
    // The pose is reset and the spin cleared above, so that only the new torque shows. At 1 rad/s
    // for 0.2 s the forward axis dips by sin 0.2 = 0.2.
    w.world.SetPose(body, {0, 10, 0}, Quat::identity);
    w.world.AddTorque(body, {1, 0, 0}, ForceMode::VelocityChange);
    w.Run(0.2f);
    EXPECT_LT((w.world.GetRotation(body) * Vec3::forward).y, -0.1f);
    // Rotation round-trips exactly enough.
    Quat q = Quat::Euler(10, 20, 30);
    w.world.SetPose(body, {1, 2, 3}, q);
    EXPECT_TRUE(w.world.GetRotation(body) == q);
    EXPECT_NEAR(w.world.GetPosition(body).z, 3, 1e-5f);
}

TEST(PhysicsWorld, ForceModesAndPointVelocity) {
    World w;
    BodyDef def;
    def.useGravity = false;
    def.mass = 2;
    def.position = {0, 10, 0};
    BodyId body = w.world.CreateBody(def);
    ASSERT_TRUE(w.world.CreateCollider(ColliderDef{}, body));
    // Force and Impulse are divided by the mass of 2, the other two are not. Force and
    // Acceleration are also scaled by the step. A push of 10 thus gives 0.1, 0.2, 5 and 10 m/s in
    // turn.
    struct Case {
        ForceMode mode;
        float expected;   // z speed after one step of a 10 push
    } cases[] = {
        {ForceMode::Force, 10 / 2.0f * kDt},
        {ForceMode::Acceleration, 10 * kDt},
        {ForceMode::Impulse, 10 / 2.0f},
        {ForceMode::VelocityChange, 10},
    };
    for (const Case& c : cases) {
        // One body serves all the cases, so what the previous push left behind has to be cleared
        // first.
        w.world.SetVelocity(body, {});
        w.world.SetAngularVelocity(body, {});
        w.world.AddForce(body, {0, 0, 10}, c.mode);
        w.world.Step(kDt);
        EXPECT_NEAR(w.world.GetVelocity(body).z, c.expected, 1e-4f) << int(c.mode);
    }
    w.world.SetVelocity(body, {});
    w.world.SetAngularVelocity(body, {0, 2, 0});
    // The point is taken from the current centre of mass, since the pushes above have moved the
    // body. Spin (0, 2, 0) crossed with the offset (0, 0, 1) gives (2, 0, 0).
    Vec3 p = w.world.GetWorldCenterOfMass(body) + Vec3{0, 0, 1};
    EXPECT_NEAR(w.world.GetPointVelocity(body, p).x, 2, 1e-4f) << "spinning right carries the nose right";
    w.world.SetAngularVelocity(body, {});
    w.world.SetPose(body, {0, 10, 0}, Quat::Euler(0, 90, 0));
    w.world.AddRelativeForce(body, {0, 0, 1}, ForceMode::VelocityChange);
    w.world.Step(kDt);
    EXPECT_NEAR(w.world.GetVelocity(body).x, 1, 1e-4f) << "relative forward is world right after a 90 degree turn";
}

// Each step divides the speed by 1 + drag * dt. With drag 2 that is 1.04, and after 50 steps 10
// m/s has become about 1.407. Multiplying by 1 - drag * dt instead would give about 1.299, which
// the tolerance rejects.
TEST(PhysicsWorld, DragFollowsTheGameFormulaEvenAboveOne) {
    World w;
    BodyDef def;
    def.useGravity = false;
    def.drag = 2;
    def.angularDrag = 3;
    BodyId body = w.world.CreateBody(def);
    ASSERT_TRUE(w.world.CreateCollider(ColliderDef{}, body));
    w.world.SetPose(body, {0, 50, 0}, Quat::identity);
    w.world.SetVelocity(body, {0, 0, 10});
    w.world.SetAngularVelocity(body, {0, 1, 0});
    w.Run(1);
    EXPECT_NEAR(w.world.GetVelocity(body).z, 10 / std::pow(1 + 2 * kDt, 50.0f), 1e-3f);
    EXPECT_NEAR(w.world.GetAngularVelocity(body).y, 1 / std::pow(1 + 3 * kDt, 50.0f), 1e-3f);
}

TEST(PhysicsWorld, FreezeConstraintsAndKinematicBodies) {
    World w;
    BodyDef def;
    def.position = {0, 5, 0};
    def.constraints = FreezePositionY;
    BodyId frozen = w.world.CreateBody(def);
    ASSERT_TRUE(w.world.CreateCollider(ColliderDef{}, frozen));
    // The definition is reused, so the freeze must be taken off again. Otherwise the second body
    // would still hang in the air once it stops being kinematic.
    def.constraints = FreezeNone;
    def.isKinematic = true;
    def.position = {5, 5, 0};
    BodyId kinematic = w.world.CreateBody(def);
    ASSERT_TRUE(w.world.CreateCollider(ColliderDef{}, kinematic));
    w.Run(1);
    EXPECT_NEAR(w.world.GetPosition(frozen).y, 5, 1e-4f);
    EXPECT_NEAR(w.world.GetPosition(kinematic).y, 5, 1e-4f);
    w.world.SetKinematic(kinematic, false);
    // Free fall for half a second covers about 1.2 m, taking the body from 5 to below 3.8.
    w.Run(0.5f);
    EXPECT_LT(w.world.GetPosition(kinematic).y, 4.5f);
}

// A body's position is its origin, not its centre of mass. Changing the centre must therefore
// leave both the reported position and the colliders in place.
TEST(PhysicsWorld, CentreOfMassMovesWithoutMovingTheBody) {
    World w;
    BodyDef def;
    def.position = {1, 2, 3};
    def.useGravity = false;
    BodyId body = w.world.CreateBody(def);
    ColliderDef box;
    box.center = {0, 0.5f, 0};
    ASSERT_TRUE(w.world.CreateCollider(box, body));
    EXPECT_NEAR(w.world.GetCenterOfMass(body).y, 0.5f, 1e-5f) << "automatic: the colliders' centre";
    w.world.SetCenterOfMass(body, {0, 0.2f, -0.5f});
    EXPECT_NEAR(w.world.GetCenterOfMass(body).z, -0.5f, 1e-5f);
    EXPECT_NEAR(w.world.GetPosition(body).y, 2, 1e-5f);
    // The local offset of -0.5 is added to the body's z of 3, as the body is not rotated.
    EXPECT_NEAR(w.world.GetWorldCenterOfMass(body).z, 2.5f, 1e-5f);
    auto hit = w.world.Raycast({{1, 10, 3}, {0, -1, 0}}, 20);
    ASSERT_TRUE(hit);
    // Body at 2, collider centre 0.5 above it and half a box more: the top stays at y = 3.
    EXPECT_NEAR(hit->point.y, 3, 1e-3f) << "the collider stays where it was";
}

TEST(PhysicsWorld, StaleHandlesAreIgnored) {
    World w;
    ColliderId collider;
    BodyId body = w.Box({0, 1, 0}, {1, 1, 1}, 1, 0, &collider);
    w.world.DestroyBody(body);
    EXPECT_FALSE(w.world.IsValid(body));
    EXPECT_FALSE(w.world.IsValid(collider)) << "colliders go with their body";
    // Destroying through handles that are already dead must do nothing, the collider's included,
    // as it went with its body.
    w.world.DestroyBody(body);
    w.world.DestroyCollider(collider);
    BodyId again = w.Box({0, 1, 0});
    EXPECT_NE(again, body) << "a reused slot gets a new generation";
    EXPECT_FALSE(w.world.IsValid(body));
    // The new box stands under the ray, so there is a hit to dereference, and its body must not
    // compare equal to the old handle.
    EXPECT_FALSE(w.world.Raycast({{0, 10, 0}, {0, -1, 0}}, 100, LayerMask::All())->body == body);
    ColliderDef bad;
    bad.shape = ColliderShape::TriangleMesh;
    // Two vertices allow only the indices 0 and 1, while the triangle also names 2. Creation
    // answers with a false handle.
    bad.vertices = {{0, 0, 0}, {1, 0, 0}};
    bad.triangles = {0, 1, 2};
    EXPECT_FALSE(w.world.CreateCollider(bad)) << "index out of range";
    bad.shape = ColliderShape::Plane;
    EXPECT_FALSE(w.world.CreateCollider(bad, again)) << "planes are static only";
}

// The body's origin comes to rest above the ground by as much as the shape extends below it: the
// radius for the sphere and for the lying capsule, and 0.2 for the pyramid, whose base is at y =
// -0.2.
TEST(PhysicsWorld, ShapesCollideAsAuthored) {
    struct Case {
        const char* label;
        ColliderDef def;
        float restingY;
    };
    ColliderDef sphere;
    sphere.shape = ColliderShape::Sphere;
    sphere.radius = 0.3f;
    ColliderDef capsule;
    capsule.shape = ColliderShape::Capsule;
    capsule.radius = 0.25f;
    capsule.height = 2;
    capsule.direction = CapsuleAxis::X;   // lying down
    ColliderDef hull;
    hull.shape = ColliderShape::ConvexMesh;
    hull.vertices = {{-1, -0.2f, -1}, {1, -0.2f, -1}, {-1, -0.2f, 1}, {1, -0.2f, 1}, {0, 0.6f, 0}};
    Case cases[] = {{"sphere", sphere, 0.3f}, {"capsule", capsule, 0.25f}, {"convex", hull, 0.2f}};
    for (const Case& c : cases) {
        World w;
        BodyDef def;
        def.position = {0, 2, 0};
        BodyId body = w.world.CreateBody(def);
        ASSERT_TRUE(w.world.CreateCollider(c.def, body));
        w.world.SetCenterOfMass(body, {0, 0, 0});
        w.Run(3);
        EXPECT_NEAR(w.world.GetPosition(body).y, c.restingY, 0.03f) << c.label;
    }
}

TEST(PhysicsWorld, TriangleMeshAndHeightFieldAreGround) {
    World w;
    w.world.SetColliderEnabled(w.ground, false);
    ColliderDef ramp;
    ramp.shape = ColliderShape::TriangleMesh;
    ramp.vertices = {{-5, 1, -5}, {5, 1, -5}, {5, 1, 5}, {-5, 1, 5}};
    // Both triangles are wound the same way, with their edge cross product pointing to +y, the
    // side the ray comes from. Despite the variable's name the surface is flat, at y = 1.
    ramp.triangles = {0, 2, 1, 0, 3, 2};
    ASSERT_TRUE(w.world.CreateCollider(ramp));
    auto hit = w.world.Raycast({{1, 5, -2}, {0, -1, 0}}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 1, 1e-3f);

    ColliderDef field;
    field.shape = ColliderShape::HeightField;
    // The centre places the field's first sample, not its middle: column 0 of row 0 is at x = 20,
    // z = 0, and the samples run on toward +x and +z.
    field.center = {20, 0, 0};
    field.heightColumns = 3;
    field.heightRows = 2;
    field.heights = {0, 1, 2,     // row 0 (z = 0)
                     4, 5, 6};    // row 1 (z = 2)
    // Columns are 1 m apart in x and rows 2 m apart in z, with heights unscaled. A row adds 4 over
    // 2 m, which is the 2 z in the formula below. At x = 20.5, z = 1 that gives 0.5 + 2 = 2.5.
    field.heightScale = {1, 1, 2};
    ASSERT_TRUE(w.world.CreateCollider(field));
    // The heights all lie on one slanted plane, so the expected values hold whichever way a cell
    // is split into triangles.
    struct Probe {
        float x, z, y;
    } probes[] = {{20.5f, 1, 2.5f}, {21.5f, 0.5f, 2.5f}, {21.25f, 1.5f, 4.25f}, {20.2f, 0.2f, 0.6f}};   // h = x - 20 + 2 z
    for (const Probe& p : probes) {
        auto h = w.world.Raycast({{p.x, 20, p.z}, {0, -1, 0}}, 40);
        ASSERT_TRUE(h) << p.x << "," << p.z;
        EXPECT_NEAR(h->point.y, p.y, 1e-2f) << p.x << "," << p.z;
    }
}

TEST(PhysicsWorld, ClosestPointOnColliders) {
    World w;
    ColliderDef box;
    box.center = {0, 1, 0};
    box.size = {2, 2, 2};
    ColliderId boxId = w.world.CreateCollider(box);
    ColliderDef ball;
    ball.shape = ColliderShape::Sphere;
    ball.center = {10, 1, 0};
    ball.radius = 1;
    ColliderId ballId = w.world.CreateCollider(ball);
    ColliderDef hull;
    hull.shape = ColliderShape::ConvexMesh;
    hull.center = {-10, 0, 0};
    hull.vertices = {{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {-1, 2, -1}, {1, 2, -1}, {-1, 2, 1}, {1, 2, 1}};
    ColliderId hullId = w.world.CreateCollider(hull);
    struct Case {
        ColliderId id;
        Vec3 from, expected;
    } cases[] = {
        {boxId, {5, 1, 0}, {1, 1, 0}},
        {boxId, {0, 1, 0}, {0, 1, 0}},      // inside: the point itself
        {ballId, {10, 1, 5}, {10, 1, 1}},
        {hullId, {-10, 1, 4}, {-10, 1, 1}},
    };
    for (const Case& c : cases) {
        Vec3 p = w.world.ClosestPoint(c.id, c.from);
        EXPECT_LT((p - c.expected).magnitude(), 0.03f) << c.from.x << "," << c.from.z;
    }
}

// All the joints share one world with the ground switched off, so nothing but a joint can hold a
// body up.
TEST(PhysicsWorld, JointsHoldTheirBodies) {
    World w;
    w.world.SetColliderEnabled(w.ground, false);
    // Fixed: a box glued to the world does not fall.
    BodyId glued = w.Box({0, 5, 0});
    JointDef fixed;
    fixed.type = JointType::Fixed;
    fixed.body = glued;
    ASSERT_TRUE(w.world.CreateJoint(fixed));
    // Hinge about z on the world: a box hanging off its pivot swings but keeps its distance.
    BodyId swing = w.Box({5, 5, 0});
    JointDef hinge;
    hinge.type = JointType::Hinge;
    hinge.body = swing;
    // The anchor is in the body's own frame, so the pivot is at x = 5 - 2 = 3. The box starts
    // level with it on a 2 m arm and can swing down to about y = 3, which meets the limit of 3.5.
    hinge.anchor = {-2, 0, 0};
    hinge.axis = {0, 0, 1};
    ASSERT_TRUE(w.world.CreateJoint(hinge));
    // Spring between two bodies, the top one glued.
    BodyId top = w.Box({-5, 5, 0});
    JointDef glue;
    // Only the body is set, so the joint relies on the default type. That has to hold the box
    // still, or the spring's expected height would not be true.
    glue.body = top;
    ASSERT_TRUE(w.world.CreateJoint(glue));
    BodyId hanging = w.Box({-5, 3, 0});
    JointDef spring;
    spring.type = JointType::Spring;
    spring.body = hanging;
    spring.connectedBody = top;
    spring.spring = 200;
    // For 1 kg on a stiffness of 200 this is about 0.7 of critical damping, so the bounce has died
    // out well before the 4 seconds are over.
    spring.damper = 20;
    ASSERT_TRUE(w.world.CreateJoint(spring));
    float lowest = 5;
    for (int i = 0; i < 200; ++i) {
        w.world.Step(kDt);
        lowest = std::min(lowest, w.world.GetPosition(swing).y);
        // Turns the local anchor by the current rotation to find where the body thinks its pivot
        // is. Checking at every step catches a drift that a look at the end could miss.
        Vec3 pivot = w.world.GetPosition(swing) + w.world.GetRotation(swing) * Vec3{-2, 0, 0};
        ASSERT_LT((pivot - Vec3{3, 5, 0}).magnitude(), 0.05f) << "the hinge pivot stays put, step " << i;
        ASSERT_NEAR(w.world.GetPosition(swing).z, 0, 0.01f) << "it swings in its plane";
    }
    EXPECT_LT(lowest, 3.5f) << "it swung down";
    EXPECT_NEAR(w.world.GetPosition(glued).y, 5, 0.02f);
    // Spring at rest length 0 from its automatic anchor: sags by m g / k = 0.049 m.
    EXPECT_NEAR(w.world.GetPosition(hanging).y, 3 - 9.81f / 200, 0.02f);
}

TEST(PhysicsWorld, JointReconnectsWithAutomaticAnchors) {
    World w;
    w.world.SetColliderEnabled(w.ground, false);
    // The car is glued to the world so that it stays put as a fixed reference while the trailer is
    // hitched to it.
    BodyId car = w.Box({3, 5, 0}, {1, 1, 1}, 1000);
    JointDef glueDef;
    glueDef.body = car;
    JointId glue = w.world.CreateJoint(glueDef);
    ASSERT_TRUE(glue);
    BodyId trailer = w.Box({0, 5, -3}, {1, 1, 2}, 300);
    JointDef hitch;
    hitch.type = JointType::Spring;
    hitch.body = trailer;
    hitch.anchor = {0, 0, 1.5f};
    // Stiff enough that the 300 kg trailer sags only 300 * 9.81 / 200000 = 0.015 m, inside the
    // 0.05 m allowed.
    hitch.spring = 200000;
    hitch.damper = 5000;
    JointId id = w.world.CreateJoint(hitch);
    // Reads the trailer's pose anew at each call, so the same lambda serves before and after the
    // hitching.
    auto hitchPoint = [&] { return w.world.GetPosition(trailer) + w.world.GetRotation(trailer) * Vec3{0, 0, 1.5f}; };
    w.Run(1);
    EXPECT_LT((hitchPoint() - Vec3{0, 5, -1.5f}).magnitude(), 0.05f) << "no connected body: held by the world";
    // Hitching: anchors off, move the trailer behind the car, connect, anchors on.
    w.world.SetJointAutoConfigure(id, false);
    w.world.SetPose(trailer, {3, 5, -3}, Quat::identity);
    // The trailer has been swinging from its hitch for a second, and that motion would otherwise
    // carry over into the new position.
    w.world.SetVelocity(trailer, {});
    w.world.SetAngularVelocity(trailer, {});
    w.world.SetJointConnectedBody(id, car);
    w.world.SetJointAutoConfigure(id, true);
    // The trailer at z = -3 with its anchor 1.5 ahead puts the hitch at z = -1.5, and the car
    // stands at z = 0, so the anchor in the car's frame is -1.5.
    EXPECT_NEAR(w.world.GetJointDef(id).connectedAnchor.z, -1.5f, 1e-4f);
    w.Run(2);
    EXPECT_LT((hitchPoint() - Vec3{3, 5, -1.5f}).magnitude(), 0.05f) << "hitched: hangs on the car's anchor";
    // An empty id disconnects the car, and the joint must then report no connected body.
    w.world.SetJointConnectedBody(id, {});
    EXPECT_FALSE(w.world.GetJointDef(id).connectedBody);
}

}  // namespace
}  // namespace engine
