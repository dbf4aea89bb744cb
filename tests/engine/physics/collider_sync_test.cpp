// Colliders are re-derived from their transforms only when something they are
// derived from changed. Whatever changed, a collider that was already in the
// world must answer queries exactly as one built afresh at the same place.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

EngineSettings OneStepPerFrame() {
    EngineSettings s;
    s.fixedFrameTime = 0.02f;
    return s;
}

// Grand { Parent { Box } }, with a box collider on Box; on a body at Grand
// (kinematic, so only game code moves it) or static.
struct Chain {
    GameObject *grand, *parent, *box;
    BoxCollider* collider;
    Rigidbody* body = nullptr;
};

Chain Build(const std::string& prefix, bool withBody) {
    Chain c;
    c.grand = GameObject::Create(prefix + "Grand");
    c.parent = GameObject::Create(prefix + "Parent");
    c.box = GameObject::Create(prefix + "Box");
    c.parent->transform().SetParent(&c.grand->transform(), false);
    c.box->transform().SetParent(&c.parent->transform(), false);
    c.grand->transform().SetLocalPosition({1, 2, 3});
    c.parent->transform().SetLocalPosition({0, 1, 0});
    c.parent->transform().SetLocalEulerAngles({0, 20, 0});
    c.box->transform().SetLocalPosition({0.5f, 0, 0});
    if (withBody) {
        c.body = c.grand->AddComponent<Rigidbody>();
        c.body->isKinematic = true;
    }
    c.collider = c.box->AddComponent<BoxCollider>();
    c.collider->size = {1, 2, 3};
    return c;
}

// A second chain at the same final place, built after the first one changed.
Chain Mirror(const Chain& from, bool withBody) {
    Chain c = Build("Fresh", withBody);
    auto copy = [](const Transform& a, Transform& b) {
        b.SetLocalPosition(a.localPosition());
        b.SetLocalRotation(a.localRotation());
        b.SetLocalScale(a.localScale());
    };
    copy(from.grand->transform(), c.grand->transform());
    copy(from.parent->transform(), c.parent->transform());
    copy(from.box->transform(), c.box->transform());
    c.collider->center = from.collider->center;
    c.collider->size = from.collider->size;
    return c;
}

void ExpectSamePlace(const Chain& a, const Chain& b) {
    const Vec3 probes[] = {{10, 0, 0}, {-10, 5, 2}, {0, 20, -3}, {3, -4, 12}, {1, 3, 3}};
    for (Vec3 p : probes) {
        const Vec3 qa = a.collider->ClosestPoint(p), qb = b.collider->ClosestPoint(p);
        EXPECT_NEAR(qa.x, qb.x, 1e-3f) << "probe " << p.x << "," << p.y << "," << p.z;
        EXPECT_NEAR(qa.y, qb.y, 1e-3f);
        EXPECT_NEAR(qa.z, qb.z, 1e-3f);
    }
}

TEST(ColliderSync, EveryChangeReachesTheWorld) {
    struct Case {
        const char* what;
        std::function<void(Chain&)> change;
    };
    const std::vector<Case> cases{
        {"grandparent moved", [](Chain& c) { c.grand->transform().SetLocalPosition({-4, 0, 7}); }},
        {"grandparent turned", [](Chain& c) { c.grand->transform().SetLocalEulerAngles({10, 45, 0}); }},
        {"grandparent scaled", [](Chain& c) { c.grand->transform().SetLocalScale({2, 1, 3}); }},
        {"parent moved", [](Chain& c) { c.parent->transform().SetLocalPosition({0, -2, 1}); }},
        {"parent scaled", [](Chain& c) { c.parent->transform().SetLocalScale({0.5f, 0.5f, 0.5f}); }},
        {"box moved in the world", [](Chain& c) { c.box->transform().SetPosition({5, 5, 5}); }},
        {"box turned", [](Chain& c) { c.box->transform().Rotate({0, 0, 30}); }},
        {"box scaled", [](Chain& c) { c.box->transform().SetLocalScale({3, 1, 1}); }},
        {"box centre", [](Chain& c) { c.collider->center = {0, 1, 0}; }},
        {"box size", [](Chain& c) { c.collider->size = {4, 1, 1}; }},
    };
    for (bool withBody : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (withBody ? " (on a body)" : " (static)"));
            Engine engine(OneStepPerFrame());
            Chain chain = Build("", withBody);
            // In the world and stepped, so every cache is warm before the change.
            engine.RunFrames(3);
            (void)chain.collider->ClosestPoint({0, 0, 0});
            c.change(chain);
            // Answered before the next step (the query's own sync) ...
            Chain fresh = Mirror(chain, withBody);
            ExpectSamePlace(chain, fresh);
            // ... and after it.
            engine.RunFrames(2);
            ExpectSamePlace(chain, fresh);
        }
    }
}

// Each shape field of each kind of collider, changed in place after the world
// has it, reaches the world as a collider built with the new value would.
TEST(ColliderSync, EveryShapeFieldReachesTheWorld) {
    struct Case {
        const char* what;
        std::function<Collider*(GameObject&)> make;   // the collider at its first values
        std::function<void(Collider&)> change;
    };
    auto box = [](GameObject& go) { return go.AddComponent<BoxCollider>(); };
    auto sphere = [](GameObject& go) { return go.AddComponent<SphereCollider>(); };
    auto capsule = [](GameObject& go) {
        auto* c = go.AddComponent<CapsuleCollider>();
        c->height = 3;
        return c;
    };
    auto plane = [](GameObject& go) { return go.AddComponent<PlaneCollider>(); };
    const std::vector<Case> cases{
        {"box centre", box, [](Collider& c) { static_cast<BoxCollider&>(c).center = {0, 0, 2}; }},
        {"box size", box, [](Collider& c) { static_cast<BoxCollider&>(c).size = {1, 3, 1}; }},
        {"sphere centre", sphere, [](Collider& c) { static_cast<SphereCollider&>(c).center = {1, 0, 0}; }},
        {"sphere radius", sphere, [](Collider& c) { static_cast<SphereCollider&>(c).radius = 2; }},
        {"capsule centre", capsule, [](Collider& c) { static_cast<CapsuleCollider&>(c).center = {0, -1, 0}; }},
        {"capsule radius", capsule, [](Collider& c) { static_cast<CapsuleCollider&>(c).radius = 0.25f; }},
        {"capsule height", capsule, [](Collider& c) { static_cast<CapsuleCollider&>(c).height = 6; }},
        {"capsule direction", capsule, [](Collider& c) { static_cast<CapsuleCollider&>(c).direction = 2; }},
        {"plane centre", plane, [](Collider& c) { static_cast<PlaneCollider&>(c).center = {0, 1.5f, 0}; }},
    };
    const Vec3 probes[] = {{10, 0, 0}, {-10, 5, 2}, {0, 20, -3}, {3, -4, 12}, {0.2f, 0.3f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine(OneStepPerFrame());
        GameObject* go = GameObject::Create("Changed");
        go->transform().SetPosition({1, 2, 3});
        Collider* changed = c.make(*go);
        engine.RunFrames(3);
        const Vec3 before = changed->ClosestPoint(probes[1]);
        c.change(*changed);
        GameObject* other = GameObject::Create("Fresh");
        other->transform().SetPosition({1, 2, 3});
        Collider* fresh = c.make(*other);
        c.change(*fresh);
        engine.RunFrames(1);
        for (Vec3 p : probes) {
            const Vec3 a = changed->ClosestPoint(p), b = fresh->ClosestPoint(p);
            EXPECT_NEAR(a.x, b.x, 1e-4f);
            EXPECT_NEAR(a.y, b.y, 1e-4f);
            EXPECT_NEAR(a.z, b.z, 1e-4f);
        }
        const Vec3 after = changed->ClosestPoint(probes[1]);
        const bool moved = before.x != after.x || before.y != after.y || before.z != after.z;
        EXPECT_TRUE(moved) << "the change shows at the probe";
    }
}

// The collider's own settings beside its shape: trigger and layer.
TEST(ColliderSync, SettingsChangedInPlaceReachTheWorld) {
    Engine engine(OneStepPerFrame());
    GameObject* go = GameObject::Create("Box");
    auto* c = go->AddComponent<BoxCollider>();
    engine.RunFrames(3);
    const PhysicsWorld& world = PhysicsSystem::Get().world();
    ASSERT_TRUE(world.IsValid(c->colliderId()));
    c->isTrigger = true;
    engine.RunFrame();
    EXPECT_TRUE(world.IsTrigger(c->colliderId()));
    go->layer = 5;
    engine.RunFrame();
    EXPECT_EQ(world.GetColliderLayer(c->colliderId()), 5);
    c->isTrigger = false;
    engine.RunFrame();
    EXPECT_FALSE(world.IsTrigger(c->colliderId()));
    // A ray that ignores layer 5 passes through it now; one that sees it hits.
    EXPECT_FALSE(Physics::Raycast(Vec3{0, 0, -5}, Vec3{0, 0, 1}, 10, ~(1 << 5)).has_value());
    EXPECT_TRUE(Physics::Raycast(Vec3{0, 0, -5}, Vec3{0, 0, 1}, 10, 1 << 5).has_value());
}

// Static scenery's broadphase box is kept from step to step; moved, the box
// goes with it at once, for rays and for contacts alike.
TEST(ColliderSync, AMovedStaticColliderIsFoundAtItsNewPlace) {
    Engine engine(OneStepPerFrame());
    GameObject* slab = GameObject::Create("Slab");
    slab->AddComponent<BoxCollider>()->size = {4, 1, 4};
    engine.RunFrames(5);
    ASSERT_TRUE(Physics::Raycast(Vec3{0, 10, 0}, Vec3{0, -1, 0}, 20).has_value());
    slab->transform().SetPosition({30, 0, 0});
    EXPECT_TRUE(Physics::Raycast(Vec3{30, 10, 0}, Vec3{0, -1, 0}, 20).has_value()) << "found before the next step";
    engine.RunFrames(5);
    EXPECT_FALSE(Physics::Raycast(Vec3{0, 10, 0}, Vec3{0, -1, 0}, 20).has_value()) << "gone from the old place";
    auto hit = Physics::Raycast(Vec3{30, 10, 0}, Vec3{0, -1, 0}, 20);
    ASSERT_TRUE(hit.has_value()) << "found at the new one";
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-3f);
    // A ball dropped there lands on it.
    GameObject* ball = GameObject::Create("Ball");
    ball->transform().SetPosition({30, 3, 0});
    ball->AddComponent<SphereCollider>();
    auto* body = ball->AddComponent<Rigidbody>();
    engine.RunFrames(150);
    EXPECT_NEAR(body->position().y, 1.0f, 0.05f);
}

TEST(ColliderSync, AStaticColliderLeftAloneStaysWhereItWas) {
    Engine engine(OneStepPerFrame());
    Chain chain = Build("", false);
    engine.RunFrames(2);
    const Vec3 before = chain.collider->ClosestPoint({10, 0, 0});
    // Other objects moving every step do not disturb it.
    GameObject* mover = GameObject::Create("Mover");
    mover->AddComponent<SphereCollider>();
    for (int i = 0; i < 20; ++i) {
        mover->transform().SetPosition({float(i), 0, -20});
        engine.RunFrame();
    }
    const Vec3 after = chain.collider->ClosestPoint({10, 0, 0});
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.y, after.y);
    EXPECT_EQ(before.z, after.z);
    auto hit = Physics::Raycast(Vec3{before.x + 5, before.y, before.z}, Vec3{-1, 0, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider.Get(), chain.collider);
}

// A body that leaves the world takes its world colliders with it; its collider
// components stay, static where they are, and join the body again when it comes
// back, whether it is disabled, deactivated or destroyed.
TEST(ColliderSync, CollidersOutliveTheirBodyAndJoinItAgain) {
    struct Case {
        const char* what;
        std::function<void(Chain&)> leave, back;
    };
    const std::vector<Case> cases{
        {"body disabled", [](Chain& c) { c.body->SetEnabled(false); }, [](Chain& c) { c.body->SetEnabled(true); }},
        {"body destroyed", [](Chain& c) { Object::DestroyImmediate(c.body); },
         [](Chain& c) {
             c.body = c.grand->AddComponent<Rigidbody>();
             c.body->isKinematic = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine(OneStepPerFrame());
        Chain chain = Build("", true);
        engine.RunFrames(3);
        ASSERT_TRUE(PhysicsSystem::Get().world().IsValid(chain.collider->colliderId()));
        const Vec3 probe{10, 0, 0};
        const Vec3 before = chain.collider->ClosestPoint(probe);
        c.leave(chain);
        engine.RunFrame();
        EXPECT_EQ(chain.collider->attachedRigidbody(), nullptr);
        const ColliderId alone = chain.collider->colliderId();
        ASSERT_TRUE(PhysicsSystem::Get().world().IsValid(alone)) << "static in the world";
        EXPECT_EQ(PhysicsSystem::Get().FindCollider(alone), chain.collider);
        const Vec3 still = chain.collider->ClosestPoint(probe);
        EXPECT_NEAR(still.x, before.x, 1e-4f);
        EXPECT_NEAR(still.y, before.y, 1e-4f);
        EXPECT_NEAR(still.z, before.z, 1e-4f);
        c.back(chain);
        chain.grand->transform().SetPosition({-6, 2, 3});
        engine.RunFrame();
        EXPECT_EQ(chain.collider->attachedRigidbody(), chain.body) << "on the body again";
        Chain fresh = Mirror(chain, true);
        ExpectSamePlace(chain, fresh);
        engine.RunFrames(2);
        ExpectSamePlace(chain, fresh);
    }
}

}  // namespace
}  // namespace engine
