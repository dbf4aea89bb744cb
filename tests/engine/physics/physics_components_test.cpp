// The physics components inside a running Engine: scenes declare bodies,
// colliders, wheels and joints; callbacks come through the behaviours.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joints.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_physics.h"

namespace engine {
namespace {

// These values index the wheel arrays, so their order has to match the order in which the wheels
// are gathered: the name list in YardCar's constructor and the mount positions of the cart in the
// friction test both run front left, front right, rear left, rear right.
enum { FL, FR, RL, RR };

// Owns one engine for the length of a scope. Tests that loop over cases construct a fixture inside
// the loop, so objects, layers and settings of one case do not carry over into the next.
// Settings() is static because it runs in the initializer list, before the engine member exists.
struct PhysicsFixture {
    PhysicsFixture() : engine(Settings()) {}
    static EngineSettings Settings() {
        EngineSettings s;
        // GAME_SOURCE_DIR must be defined by the build as a string literal; the compiler joins it
        // to the path that follows.
        s.contentDirectory = GAME_SOURCE_DIR "/tests/engine/physics/content";
        s.fixedFrameTime = 0.02f;
        return s;
    }
    // Turns seconds into frames of the same 0.02 s that Settings() gives the fixed step, so the
    // two numbers must change together. Run(2.5f) is 125 frames. Rounding matters because a float
    // quotient can land just under a whole number, and plain truncation would then drop a step.
    void Run(float seconds) { engine.RunFrames(int(std::lround(seconds / 0.02f))); }
    Engine engine;
};

// Writes every contact callback it hears into a list.
class ContactJournal final : public Behaviour {
public:
    // Enter and exit events in the order they arrived, each with the other side's name. Stay
    // events are only counted, because they repeat from step to step and would make comparing the
    // whole list with an expected one impossible.
    std::vector<std::string> lines;
    // Copies, so a test can look at contacts, impulse and velocity after the callback has
    // returned.
    std::vector<Collision> collisions;
    bool throwOnEnter = false;

    void OnTriggerEnter(Collider& other) override { lines.push_back("TriggerEnter " + other.name()); }
    void OnTriggerStay(Collider&) override { ++triggerStays; }
    void OnTriggerExit(Collider& other) override { lines.push_back("TriggerExit " + other.name()); }
    void OnCollisionEnter(const Collision& c) override {
        lines.push_back("CollisionEnter " + c.gameObject->name);
        collisions.push_back(c);
        // The throw comes after the event is recorded, so the journal of a failing listener still
        // shows that it was called.
        if (throwOnEnter) throw std::runtime_error("boom");
    }
    void OnCollisionStay(const Collision&) override { ++collisionStays; }
    void OnCollisionExit(const Collision& c) override { lines.push_back("CollisionExit " + c.gameObject->name); }

    int triggerStays = 0, collisionStays = 0;
};

// The yard scene's car, by its parts.
struct YardCar : PhysicsFixture {
    // Leaves the car standing on its wheels: the centre of mass and the light brake are set first,
    // then 100 steps let the suspension settle under them. Tests that note a start position or set
    // a velocity rely on this. They also rely on the car standing near the origin and facing +z,
    // since several of them compare world x and z directly.
    YardCar() {
        SceneManager::LoadScene("PhysicsYard");
        car = GameObject::Find("Car");
        // Throws because GoogleTest's fatal assertions return from the function and cannot be used
        // in a constructor; the next line would dereference the null pointer.
        if (!car) throw std::runtime_error("no car in the yard");
        body = car->GetComponent<Rigidbody>();
        const char* names[] = {"Car/Wheel_FL", "Car/Wheel_FR", "Car/Wheel_RL", "Car/Wheel_RR"};
        for (int i = 0; i < 4; ++i) wheels[i] = GameObject::Find(names[i])->GetComponent<WheelPhysics>();
        body->SetCenterOfMass({0, 0.45f, 0});
        for (WheelPhysics* w : wheels) w->brakeTorque = 10;   // the driving model always keeps a little on
        Run(2);
    }
    // The part of the velocity along the car's nose: negative when rolling backwards, and
    // untouched by sideways sliding.
    float forwardSpeed() const { return Dot(body->velocity(), car->transform().forward()); }
    GameObject* car = nullptr;
    Rigidbody* body = nullptr;
    WheelPhysics* wheels[4] = {};
};

TEST(PhysicsScene, ContentDeclaresBodiesCollidersWheelsAndJoints) {
    YardCar f;
    // Each content error becomes a failure of its own without ending the test, so one run lists
    // them together.
    for (const ContentError& e : CheckAllContent()) ADD_FAILURE() << e.what();
    EXPECT_FLOAT_EQ(f.body->mass, 1500);
    EXPECT_FALSE(f.body->canSleep);
    EXPECT_FLOAT_EQ(f.wheels[FL]->sideGrip->forceCoefficient, 1.15f) << "authored grip reaches the live grip";
    EXPECT_NE(f.wheels[FL]->visualWheel.Get(), nullptr);
    auto* collider = GameObject::Find("Car/Collider1")->GetComponent<BoxCollider>();
    EXPECT_EQ(collider->attachedRigidbody(), f.body) << "a child collider belongs to the body above it";
    EXPECT_NE(GameObject::Find("Trailer")->GetComponent<SpringJoint>()->jointId(), JointId{});
    for (const char* name : {"Ground", "Pad", "Ramp", "Hill", "Post"}) {
        auto* c = GameObject::Find(name)->GetComponent<Collider>();
        ASSERT_NE(c, nullptr) << name;
        EXPECT_TRUE(c->colliderId()) << name << " is in the world";
        EXPECT_EQ(c->attachedRigidbody(), nullptr) << name << " is static";
    }
    // A static trigger lying in static ground hears nothing: only bodies make pairs.
    auto* padJournal = GameObject::Find("Pad")->AddComponent<ContactJournal>();
    f.Run(0.2f);
    // The streamed message is evaluated only when the expectation fails, which is when the list
    // has a first element; on a pass front() is not called on an empty vector.
    EXPECT_TRUE(padJournal->lines.empty()) << padJournal->lines.front();
    // The ramp's mesh and the hill's height field are solid ground.
    for (Vec3 from : {Vec3{12, 5, 2}, Vec3{-18, 5, -18}}) {
        auto hit = Physics::Raycast(from, Vec3::down, 10);
        ASSERT_TRUE(hit) << from;
        EXPECT_NEAR(hit->point.y, 0.5f, 0.02f) << from;
    }
}

TEST(PhysicsScene, CarSettlesOnItsFourWheelsWithoutJitter) {
    YardCar f;
    f.Run(1);
    // Both start beyond any height the car can have, so the first frame replaces them and the
    // spread covers only measured values.
    float highest = -1e9f, lowest = 1e9f;
    const Vec3 settled = f.car->transform().position();
    for (int i = 0; i < 100; ++i) {
        f.engine.RunFrame();
        const float y = f.car->transform().position().y;
        highest = std::max(highest, y);
        lowest = std::min(lowest, y);
        for (int w = 0; w < 4; ++w) ASSERT_TRUE(f.wheels[w]->isGrounded()) << "wheel " << w << " frame " << i;
    }
    EXPECT_LT(highest - lowest, 1e-3f);
    // Compares the end with the start of the 100 frames. A slow slide along the ground would leave
    // the height spread above untouched and only show here.
    EXPECT_LT((f.car->transform().position() - settled).magnitude(), 2e-3f) << "no creep";
    for (int w = 0; w < 4; ++w) {
        WheelPhysicsHit hit;
        ASSERT_TRUE(f.wheels[w]->GetGroundHit(hit));
        // The four wheels share the weight: 1500 * 9.81 / 4 is about 3679 per wheel. The tolerance
        // of 150 leaves room for a front and rear share that is not quite equal.
        EXPECT_NEAR(hit.force, 1500 * 9.81f / 4, 150) << "wheel " << w;
        EXPECT_NEAR(f.wheels[w]->rpm(), 0, 0.5f);
    }
    // The visual wheel hangs below its mount by the suspension's extension.
    Vec3 position;
    Quat rotation;
    f.wheels[FL]->GetWorldPose(position, rotation);
    EXPECT_LT(position.y, f.wheels[FL]->transform().position().y);
    EXPECT_EQ(f.wheels[FL]->visualWheel->position(), position);
}

// However the visual wheel hangs in the hierarchy, it is shown at the wheel's
// pose: below the body through its parents' poses relative to the body (kept
// until one of them changes), elsewhere and under a scale through the world.
TEST(PhysicsScene, VisualWheelShowsTheWheelsPoseWhereverItHangs) {
    YardCar f;
    WheelPhysics& wheel = *f.wheels[FL];
    Transform& visual = *wheel.visualWheel;
    GameObject* hub = GameObject::Create("Hub");
    hub->transform().SetParent(&wheel.transform(), false);
    hub->transform().SetLocalPosition({0.1f, -0.05f, 0.02f});
    hub->transform().SetLocalEulerAngles({0, 30, 5});
    visual.SetParent(&hub->transform());
    // Steps one frame before comparing, so each change to the hierarchy made just before the call
    // has to be picked up within a single step. The label tells which change was missed.
    auto expectShown = [&](const char* where) {
        f.engine.RunFrame();
        Vec3 position;
        Quat rotation;
        wheel.GetWorldPose(position, rotation);
        EXPECT_LT((visual.position() - position).magnitude(), 1e-4f) << where;
        // A quaternion and its negative describe the same rotation, so the dot product may come
        // out near 1 or near -1; the absolute value accepts both.
        EXPECT_GT(std::fabs(Quat::Dot(visual.rotation(), rotation)), 1 - 1e-6f) << where;
    };
    wheel.steerAngle = 20;
    // With the car rolling, the wheel's pose differs from frame to frame, so a visual left at an
    // earlier pose would fail the comparison.
    f.body->SetVelocity({0, 0, 3});
    expectShown("under a hub below the wheel");
    // Nothing in the hierarchy changed since the call before, so this one covers the step in which
    // the parents' relative poses are reused. The calls after it each change something that must
    // make those poses be worked out again.
    expectShown("a step later");
    hub->transform().SetLocalPosition({-0.2f, 0.1f, 0});
    expectShown("the hub moved");
    hub->transform().SetLocalEulerAngles({10, -40, 0});
    expectShown("the hub turned");
    // A scale on the hub stretches the offsets below it: a local offset of 0.1 becomes 0.2 in the
    // world. The visual must still land on the wheel's pose.
    hub->transform().SetLocalScale({2, 2, 2});
    expectShown("the hub scaled");
    hub->transform().SetLocalScale({1, 1, 1});
    expectShown("the scale taken back");
    visual.SetParent(nullptr);
    expectShown("outside the car");
    visual.SetParent(&f.car->transform());
    expectShown("right below the body");
}

TEST(PhysicsScene, BrakeStandHoldsTheCarWhileTheRearWheelsSpin) {
    // Rear drive torque per wheel against the front foot brake per wheel.
    struct Case { float drive, frontBrake; } cases[] = {{2500, 3000}, {6000, 1760}, {12000, 1760}};
    // Each pair gets a newly settled car. In the last one the rear wheels are driven with 2 *
    // 12000 while the front brakes hold with 2 * 1760, so the car can only stand still if the
    // spinning tyres pass on a small part of their torque.
    for (auto [drive, frontBrake] : cases) {
        YardCar f;
        const Vec3 start = f.car->transform().position();
        f.wheels[FL]->brakeTorque = f.wheels[FR]->brakeTorque = frontBrake;
        f.wheels[RL]->motorTorque = f.wheels[RR]->motorTorque = drive;
        f.Run(3);
        const std::string label = std::to_string(int(drive)) + " against " + std::to_string(int(frontBrake));
        EXPECT_LT((f.car->transform().position() - start).magnitude(), 0.25f) << "nearly still, " << label;
        for (int w : {RL, RR}) {
            WheelPhysicsHit hit;
            f.wheels[w]->GetGroundHit(hit);
            EXPECT_GE(hit.forwardSlip, 1) << "wheel " << w << ", " << label;
            EXPECT_GT(f.wheels[w]->rpm(), 1000) << "wheel " << w << ", " << label;
            EXPECT_GE(f.wheels[w]->forwardGrip->slip, 1) << "wheel " << w << ", " << label;
        }
        // Compared with exactly 0: a wheel held by its brake must not turn at all, and a tolerance
        // would hide a slow creep or a jitter about zero.
        for (int w : {FL, FR}) EXPECT_EQ(f.wheels[w]->rpm(), 0) << "front held, wheel " << w << ", " << label;
    }
}

TEST(PhysicsScene, AcceleratesWithGripThenBrakingLocksTheWheelsAndStops) {
    YardCar f;
    f.wheels[RL]->motorTorque = f.wheels[RR]->motorTorque = 1200;
    f.Run(2);
    EXPECT_GT(f.forwardSpeed(), 4) << "drives forward";
    EXPECT_LT(std::fabs(f.car->transform().position().x), 0.3f) << "straight";
    for (WheelPhysics* w : f.wheels) {
        w->motorTorque = 0;
        // Far more torque than is needed to stop a wheel within one step. Applied without a limit
        // it would drive the wheel backwards, which the exact zero after ten steps would catch.
        w->brakeTorque = 200000;   // the hand brake's torque must neither overshoot nor reverse
    }
    f.Run(0.2f);
    for (int w = 0; w < 4; ++w) EXPECT_EQ(f.wheels[w]->rpm(), 0) << "locked, wheel " << w;
    f.Run(4);
    EXPECT_LT(f.body->velocity().magnitude(), 0.05f) << "stopped";
}

TEST(PhysicsScene, PositiveSteerTurnsRight) {
    YardCar f;
    f.body->SetVelocity({0, 0, 10});
    // The body was given its speed directly, so the wheels get 15 steps to come up to rolling
    // speed before they are steered.
    f.Run(0.3f);
    f.wheels[FL]->steerAngle = f.wheels[FR]->steerAngle = 15;
    f.Run(1);
    EXPECT_GT(f.car->transform().position().x, 0.5f);
    const float yaw = f.car->transform().eulerAngles().y;
    // Two bounds, because a left turn may read as a negative angle or as one just under 360. The
    // first fails the lower bound and the second the upper one.
    EXPECT_GT(yaw, 5);
    EXPECT_LT(yaw, 180);
}

TEST(PhysicsScene, SharedZeroSlipGripLetsTheDrivenWheelsSpinOnTheDyno) {
    YardCar f;
    const Vec3 start = f.car->transform().position();
    // Written through the rear left wheel only. The next line gives the rear right wheel that same
    // grip, so the zero holds for both driven wheels.
    f.wheels[RL]->forwardGrip->slipCoefficient = 0;
    f.wheels[RR]->forwardGrip = f.wheels[RL]->forwardGrip;
    f.wheels[RL]->motorTorque = f.wheels[RR]->motorTorque = 400;
    f.Run(2);
    EXPECT_GT(f.wheels[RL]->rpm(), 2000);
    EXPECT_GT(f.wheels[RR]->rpm(), 2000);
    EXPECT_LT((f.car->transform().position() - start).magnitude(), 0.05f) << "the body stays put";
}

// Drives a wheel from FixedUpdate, as the driving model does, and notes what the
// wheel reported at that moment.
class FixedStepDriver final : public Behaviour {
public:
    // Not owned, and must be set before the first fixed step, because FixedUpdate uses it
    // unchecked.
    WheelPhysics* wheel = nullptr;
    float torque = 0;
    std::vector<float> seen;
    void FixedUpdate() override {
        // The reading comes before the torque is written, so it shows what the solve of the step
        // before left behind.
        seen.push_back(wheel->rpm());
        wheel->motorTorque = torque;
    }
};

// Within a frame FixedUpdate notes the rpm and writes the torque, then the world solves, then the
// test notes the rpm again. Reading i in FixedUpdate must therefore equal the test's reading i -
// 1, and the first reading after the frame already shows the torque. The values are compared
// exactly because the same solved number is read twice with no solve between.
TEST(PhysicsScene, FixedUpdateReadsThePreviousSolveAndDrivesTheNextOne) {
    YardCar f;
    auto* driver = f.car->AddComponent<FixedStepDriver>();
    driver->wheel = f.wheels[RL];
    f.wheels[RR]->motorTorque = 0;
    f.engine.RunFrame();   // the driver's first step
    // Drops the reading of the warm-up frame, so that index 0 of both lists belongs to the same
    // frame.
    driver->seen.clear();
    driver->torque = 3000;
    std::vector<float> after;
    for (int i = 0; i < 5; ++i) {
        f.engine.RunFrame();
        after.push_back(f.wheels[RL]->rpm());
    }
    // Fatal, because the loop below indexes one list by the size of the other.
    ASSERT_EQ(driver->seen.size(), after.size()) << "one fixed step per frame";
    EXPECT_GT(after[0], 10) << "torque written in FixedUpdate acts in the same step";
    for (std::size_t i = 1; i < after.size(); ++i)
        EXPECT_EQ(driver->seen[i], after[i - 1]) << "step " << i << " reads the solve before it";
}

TEST(PhysicsScene, DisabledWheelLetsItsCornerDropAndKeepsItsLastState) {
    YardCar f;
    const float before = f.wheels[FL]->rpm();
    f.wheels[FL]->SetEnabled(false);
    f.Run(1);
    EXPECT_FALSE(f.wheels[FL]->isGrounded());
    // The wheel was asked before it was disabled, and a second of simulation later it must return
    // that very number, hence the exact comparison.
    EXPECT_EQ(f.wheels[FL]->rpm(), before);
    EXPECT_LT(f.car->transform().TransformPoint({-0.8f, 0, 1.3f}).y, 0.25f) << "the corner sags";
    f.wheels[FL]->SetEnabled(true);
    f.Run(1);
    EXPECT_TRUE(f.wheels[FL]->isGrounded());
}

TEST(PhysicsScene, TrailerHitchesWhereItWasMovedAndFollows) {
    YardCar f;
    GameObject* trailer = GameObject::Find("Trailer");
    auto* joint = trailer->GetComponent<SpringJoint>();
    auto* trailerBody = trailer->GetComponent<Rigidbody>();
    // Connect, move to the tow point, recompute the anchors: all in one frame.
    joint->connectedBody = f.body;
    // Switched off while the trailer moves and on again afterwards, so the connected anchor is
    // worked out from the pose at the tow point and not from where the trailer stood before. The
    // trailer also stays kinematic until it is in place.
    joint->autoConfigureConnectedAnchor = false;
    trailer->transform().SetPositionAndRotation({0, 0.6f, -4.2f}, f.car->transform().rotation());
    joint->autoConfigureConnectedAnchor = true;
    trailerBody->isKinematic = false;
    for (const char* wheel : {"Trailer/WheelL", "Trailer/WheelR"})
        GameObject::Find(wheel)->GetComponent<WheelCollider>()->motorTorque = 1;
    f.Run(0.1f);
    const Vec3 hitch = joint->currentConnectedAnchor();
    // The trailer stands at z -4.2 and the expected anchor lies 1.6 ahead of it, so the value
    // should be near -2.6. An anchor left over from the old place would be far from that.
    EXPECT_NEAR(hitch.z, -4.2f + 1.6f, 0.05f) << "anchored at the tow point, in the car's frame";
    f.wheels[RL]->motorTorque = f.wheels[RR]->motorTorque = 1500;
    f.Run(3);
    const float carMoved = f.car->transform().position().z;
    EXPECT_GT(carMoved, 3);
    // Allows the trailer to fall 1.5 behind its starting distance: with the car at z 5 it must be
    // past -0.7.
    EXPECT_GT(trailer->transform().position().z, -4.2f + carMoved - 1.5f) << "the trailer follows";
    for (const char* wheel : {"Trailer/WheelL", "Trailer/WheelR"})
        EXPECT_GT(GameObject::Find(wheel)->GetComponent<WheelCollider>()->rpm(), 10) << wheel << " rolls";
}

TEST(PhysicsScene, WheelColliderFrictionStiffnessScalesItsGrip) {
    // Forward and sideways stiffness together: full grip drives the cart, none lets the
    // driven wheels spin in place.
    struct Case { float stiffness; bool drives; } cases[] = {{1, true}, {0, false}};
    for (auto [stiffness, drives] : cases) {
        PhysicsFixture f;
        GameObject::Create("Ground")->AddComponent<PlaneCollider>();
        GameObject* cart = GameObject::Create("Cart");
        // The wheels' radius and suspension travel add up to 0.5, more than the 0.4 their mounts
        // stand above the plane, so they can reach the ground from the first step.
        cart->transform().SetPosition({0, 0.4f, 0});
        auto* body = cart->AddComponent<Rigidbody>();
        body->mass = 400;
        body->canSleep = false;
        auto* box = cart->AddComponent<BoxCollider>();
        // The box spans y 0.2 to 0.4 above the cart's origin and so lies above the wheel mounts,
        // which leaves the wheels to carry the cart.
        box->center = {0, 0.3f, 0};
        box->size = {1.2f, 0.2f, 2};
        std::vector<WheelCollider*> wheels;
        for (Vec3 at : {Vec3{-0.7f, 0, 1}, Vec3{0.7f, 0, 1}, Vec3{-0.7f, 0, -1}, Vec3{0.7f, 0, -1}}) {
            GameObject* go = GameObject::Create("Wheel");
            go->transform().SetParent(&cart->transform(), false);
            go->transform().SetLocalPosition(at);
            auto* w = go->AddComponent<WheelCollider>();
            w->radius = 0.3f;
            w->suspensionDistance = 0.2f;
            w->forwardStiffness = w->sidewaysStiffness = stiffness;
            wheels.push_back(w);
        }
        f.Run(1);
        const std::string label = "stiffness " + std::to_string(stiffness);
        for (WheelCollider* w : wheels) {
            WheelHit hit;
            ASSERT_TRUE(w->GetGroundHit(hit)) << label;
            // 400 * 9.81 / 4 is 981 per wheel. The load is checked for both stiffnesses: without
            // grip the wheels still have to carry the cart, so a later failure to drive comes from
            // the friction alone.
            EXPECT_NEAR(hit.force, 400 * 9.81f / 4, 100) << label;
        }
        const Vec3 start = cart->transform().position();
        wheels[RL]->motorTorque = wheels[RR]->motorTorque = 150;
        f.Run(2);
        const float moved = (cart->transform().position() - start).magnitude();
        if (drives) {
            EXPECT_GT(moved, 2) << label;
            EXPECT_GT(Dot(body->velocity(), cart->transform().forward()), 2) << label;
        } else {
            EXPECT_LT(moved, 0.05f) << label;
            EXPECT_GT(wheels[RL]->rpm(), 2000) << label;
            EXPECT_GT(wheels[RR]->rpm(), 2000) << label;
        }
    }
}

// A ball with a journal, thrown along +z at `speed` from `position`.
Rigidbody* Ball(Vec3 position, Vec3 velocity, bool gravity, int layer = 0) {
    GameObject* go = GameObject::Create("Ball");
    go->layer = layer;
    go->transform().SetPosition(position);
    // Heights in the tests below follow from this radius: a resting ball's centre is at 0.3 on a
    // ground plane through the origin, and at 0.8 on a floor box whose top is at 0.5.
    go->AddComponent<SphereCollider>()->radius = 0.3f;
    auto* rb = go->AddComponent<Rigidbody>();
    rb->useGravity = gravity;
    rb->SetVelocity(velocity);
    go->AddComponent<ContactJournal>();
    return rb;
}

// The zone covers z 9 to 11. With a radius of 0.3 the ball starts touching it at 8.7 and leaves it
// at 11.3, about 13 steps apart at speed 10, so there is time for stay events between the two.
// After 2.5 s it is near z 25, well clear of the zone, and the exit must have arrived.
TEST(PhysicsCallbacks, TriggerReportsEnterAndExitOnceToBothSides) {
    PhysicsFixture f;
    GameObject* zone = GameObject::Create("Zone");
    zone->transform().SetPosition({0, 0, 10});
    auto* box = zone->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {4, 4, 2};
    auto* zoneJournal = zone->AddComponent<ContactJournal>();
    Rigidbody* ball = Ball({0, 0, 0}, {0, 0, 10}, false);
    f.Run(2.5f);
    ASSERT_GT(ball->transform().position().z, 15);
    using Lines = std::vector<std::string>;
    EXPECT_EQ(ball->GetComponent<ContactJournal>()->lines, (Lines{"TriggerEnter Zone", "TriggerExit Zone"}));
    EXPECT_EQ(zoneJournal->lines, (Lines{"TriggerEnter Ball", "TriggerExit Ball"}));
    EXPECT_GT(zoneJournal->triggerStays, 0);
}

TEST(PhysicsCallbacks, CollisionReachesTheBodysObjectWithItsContacts) {
    PhysicsFixture f;
    GameObject* ground = GameObject::Create("Ground");
    ground->AddComponent<PlaneCollider>();
    // The collider sits on a child; the body's object hears the contact too.
    GameObject* crate = GameObject::Create("Crate");
    crate->transform().SetPosition({0, 3, 0});
    GameObject* shell = GameObject::Create("Shell");
    shell->transform().SetParent(&crate->transform(), false);
    auto* box = shell->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>()->mass = 10;
    auto* journal = crate->AddComponent<ContactJournal>();
    f.Run(1.5f);
    ASSERT_FALSE(journal->collisions.empty());
    EXPECT_EQ(journal->lines.front(), "CollisionEnter Ground");
    // The crate goes on resting on the ground after landing. A pair that was lost and found again
    // during that time would add a second enter.
    EXPECT_EQ(std::count(journal->lines.begin(), journal->lines.end(), "CollisionEnter Ground"), 1);
    const Collision& hit = journal->collisions.front();
    EXPECT_EQ(hit.rigidbody, nullptr) << "the ground is static";
    ASSERT_GT(hit.contactCount(), 0);
    EXPECT_EQ(hit.GetContact(0).thisCollider, box);
    EXPECT_EQ(hit.GetContact(0).otherCollider, ground->GetComponent<Collider>());
    EXPECT_NEAR(hit.GetContact(0).normal.y, 1, 1e-3f) << "from the ground toward the crate";
    // A fall of 2.5 gives about 7 on landing, the square root of 2 * 9.81 * 2.5. The report must
    // therefore hold the speed before the contact stopped the crate, not the one after.
    EXPECT_GT(hit.relativeVelocity.magnitude(), 5) << "fell about 2.5 m";
    EXPECT_GT(hit.impulse.y, 0);
    EXPECT_GT(journal->collisionStays, 0);
    // Colliders coming and going elsewhere leave a resting pair alone.
    crate->GetComponent<Rigidbody>()->SetCenterOfMass({0, -0.2f, 0});
    f.Run(0.2f);
    // Taken after the centre of mass was moved and has had ten steps to settle, so only the
    // sphere's arrival and removal can add lines to the count.
    const std::size_t lines = journal->lines.size();
    GameObject* other = GameObject::Create("Elsewhere");
    other->transform().SetPosition({50, 0, 0});
    other->AddComponent<SphereCollider>();
    f.Run(0.2f);
    Object::Destroy(other);
    f.Run(0.2f);
    EXPECT_EQ(journal->lines.size(), lines) << journal->lines.back();
}

TEST(PhysicsCallbacks, ACallbackThatThrowsIsLoggedAndOthersStillRun) {
    PhysicsFixture f;
    GameObject::Create("Ground")->AddComponent<PlaneCollider>();
    Rigidbody* a = Ball({0, 1, 0}, {}, true);
    Rigidbody* b = Ball({3, 1, 0}, {}, true);
    a->GetComponent<ContactJournal>()->throwOnEnter = true;
    // Must exist before the run, since it has to hear the message logged when the ball lands.
    LogCapture log;
    f.Run(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "OnCollisionEnter threw: boom"));
    // The two balls stand 3 apart and cannot touch each other, so the single line is the landing
    // on the ground, delivered although the other listener threw.
    EXPECT_EQ(b->GetComponent<ContactJournal>()->lines.size(), 1u);
    EXPECT_NEAR(a->transform().position().y, 0.3f, 0.02f) << "the world still steps";
}

// Lifts `other` and steps the world from inside its first Stay callback.
class Restepper final : public Behaviour {
public:
    Transform* other = nullptr;
    bool done = false;
    void OnCollisionStay(const Collision&) override {
        if (done) return;
        // Set before the inner step. That step delivers a stay to this same object while the outer
        // call is still running, and without the flag the two would call each other without end.
        done = true;
        other->SetPosition({3, 5, 0});
        PhysicsSystem::Get().Step(0.02f);
    }
};

// A callback that steps the world hears that step's events, and the rest of
// the outer step's events still reach their listeners, each once.
TEST(PhysicsCallbacks, AStepInsideACallbackLeavesTheOuterStepsEventsWhole) {
    PhysicsFixture f;
    GameObject::Create("Ground")->AddComponent<PlaneCollider>();
    Rigidbody* a = Ball({0, 0.3f, 0}, {}, true);
    Rigidbody* b = Ball({3, 0.3f, 0}, {}, true);
    f.Run(0.5f);
    auto* journalA = a->GetComponent<ContactJournal>();
    auto* journalB = b->GetComponent<ContactJournal>();
    const int staysA = journalA->collisionStays, staysB = journalB->collisionStays;
    auto* restepper = a->gameObject().AddComponent<Restepper>();
    restepper->other = &b->transform();
    f.engine.RunFrame();
    ASSERT_TRUE(restepper->done);
    using Lines = std::vector<std::string>;
    EXPECT_EQ(journalB->lines, (Lines{"CollisionEnter Ground", "CollisionExit Ground"})) << "one exit, from the inner step";
    EXPECT_EQ(journalA->collisionStays, staysA + 2) << "the outer step's and the inner one's";
    EXPECT_EQ(journalB->collisionStays, staysB + 1) << "the outer step's, resting before the lift";
}

TEST(PhysicsQueries, RaycastFromAboveHitsTheTopOfABox) {
    PhysicsFixture f;
    GameObject* crate = GameObject::Create("Crate");
    crate->transform().SetPosition({0, 1, 0});
    crate->transform().SetLocalScale({2, 2, 2});
    auto* box = crate->AddComponent<BoxCollider>();   // unit box scaled to 2 m: top at y 2
    GameObject* zone = GameObject::Create("Zone");
    zone->transform().SetPosition({0, 5, 0});
    auto* trigger = zone->AddComponent<SphereCollider>();
    trigger->isTrigger = true;

    auto hit = Physics::Raycast({0, 10, 0}, Vec3::down, 100);
    ASSERT_TRUE(hit);
    // The ray starts at y 10 and the box's top is at 2, hence 8. The trigger sphere at y 5 lies in
    // the way and must be passed over, as the default query skips triggers.
    EXPECT_NEAR(hit->distance, 8, 1e-3f);
    EXPECT_NEAR(hit->point.y, 2, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1, 1e-4f);
    EXPECT_EQ(hit->collider.Get(), box);
    EXPECT_EQ(hit->gameObject(), crate);

    auto all = Physics::RaycastAll(Ray({0, 10, 0}, Vec3::down), 100, Physics::kDefaultRaycastLayers,
                                   QueryTriggers::Collide);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider.Get(), trigger) << "nearest first";
    EXPECT_EQ(all[1].collider.Get(), box);
    // A ray of 7.5 ends at y 2.5, half a unit above the box.
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vec3::down, 7.5f)) << "too short";
    crate->layer = 2;   // "Ignore Raycast"
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vec3::down, 100));
    // The mask has only the bit of layer 2 set, so the box is found again when its layer is asked
    // for by name.
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, Vec3::down, 100, 1 << 2));

    EXPECT_NEAR(box->ClosestPoint({5, 1, 0}).x, 1, 1e-3f);
    EXPECT_TRUE(box->Raycast(Ray({0, 10, 0}, Vec3::down), 100));
    Object::Destroy(crate);
    f.engine.RunFrame();
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vec3::down, 100)) << "a destroyed collider leaves the world";
}

// A cast that leaves a body out drops only the colliders below it that move
// with it; what is left comes as the full cast has it, nearest first, into a
// list kept by the caller.
TEST(PhysicsQueries, RaycastAllLeavesOutTheCollidersOfTheIgnoredBody) {
    PhysicsFixture f;
    // Parents first and then sets the world position, so z is the place along the ray whatever the
    // parent is. The unit boxes at 2, 4, 6 and 8 stand in a row without touching.
    auto crate = [](const std::string& name, float z, Transform* parent) {
        GameObject* go = GameObject::Create(name);
        if (parent) go->transform().SetParent(parent, false);
        go->transform().SetPosition({0, 0, z});
        go->AddComponent<BoxCollider>();
        return go;
    };
    GameObject* car = GameObject::Create("Car");
    auto* body = car->AddComponent<Rigidbody>();
    body->isKinematic = true;
    GameObject* bonnet = crate("Bonnet", 2, &car->transform());
    GameObject* boot = crate("Boot", 4, &car->transform());
    GameObject* wall = crate("Wall", 6, nullptr);
    GameObject* other = GameObject::Create("Other");
    // A second body on the same ray shows that a cast drops the colliders of the body it was given
    // and not those of bodies in general.
    other->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* post = crate("Post", 8, &other->transform());
    f.engine.RunFrames(2);

    const Ray ray({0, 0, 0}, Vec3::forward);
    auto names = [](const std::vector<RayHit>& hits) {
        std::vector<std::string> out;
        for (const RayHit& h : hits) out.push_back(h.gameObject() ? h.gameObject()->name : "?");
        return out;
    };
    using Names = std::vector<std::string>;
    std::vector<RayHit> hits{RayHit{}};   // what was in the list goes
    Physics::RaycastAll(ray, 20, hits, body);
    EXPECT_EQ(names(hits), (Names{"Wall", "Post"}));
    const std::vector<RayHit> full = Physics::RaycastAll(ray, 20);
    ASSERT_EQ(names(full), (Names{"Bonnet", "Boot", "Wall", "Post"}));
    // Wall and Post are third and fourth in the full cast, so they are compared with indices 2 and
    // 3. Equality is exact: leaving a body out must not change the numbers of the hits that stay.
    EXPECT_EQ(hits[0].distance, full[2].distance);
    EXPECT_EQ(hits[1].point.z, full[3].point.z);
    Physics::RaycastAll(ray, 20, hits, nullptr);
    EXPECT_EQ(names(hits), names(full));

    // The boot taken out from under the car stays on the car's body in the
    // world until the structure changes, but is no longer the car's.
    boot->transform().SetParent(nullptr, true);
    // Asked before a step and again after one, because the answer must follow the hierarchy as it
    // is now and stay the same once the world has caught up.
    Physics::RaycastAll(ray, 20, hits, body);
    EXPECT_EQ(names(hits), (Names{"Boot", "Wall", "Post"}));
    f.engine.RunFrames(1);
    Physics::RaycastAll(ray, 20, hits, body);
    EXPECT_EQ(names(hits), (Names{"Boot", "Wall", "Post"}));
    (void)bonnet, (void)wall, (void)post;
}

TEST(PhysicsQueries, IgnoredLayersPassThroughEachOther) {
    struct Case { bool ignore; bool rests; } cases[] = {{false, true}, {true, false}};
    for (auto [ignore, rests] : cases) {
        PhysicsFixture f;
        GameObject* floor = GameObject::Create("Floor");
        floor->layer = 8;
        floor->AddComponent<BoxCollider>()->size = {10, 1, 10};
        Physics::IgnoreLayerCollision(8, 9, ignore);
        // Asked with the layers swapped, since the setting belongs to the pair and not to an order
        // of the two.
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(9, 8), ignore);
        Rigidbody* ball = Ball({0, 2, 0}, {}, true, 9);
        // Long enough to tell the cases apart: a free fall of 1.5 s takes the ball from 2 to about
        // -9, while one that is stopped rests at 0.8.
        f.Run(1.5f);
        if (rests) EXPECT_NEAR(ball->transform().position().y, 0.8f, 0.02f) << "ignore " << ignore;
        else EXPECT_LT(ball->transform().position().y, -2) << "ignore " << ignore;
    }
}

TEST(PhysicsBodies, DisabledColliderLeavesTheWorldAndComesBack) {
    PhysicsFixture f;
    GameObject* floor = GameObject::Create("Floor");
    auto* box = floor->AddComponent<BoxCollider>();
    box->size = {10, 1, 10};
    Rigidbody* ball = Ball({0, 2, 0}, {}, true);
    f.Run(1);
    EXPECT_NEAR(ball->transform().position().y, 0.8f, 0.02f) << "rests on the floor";
    box->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({3, 5, 0}, Vec3::down, 4.5f)) << "gone from queries at once";
    f.Run(0.3f);
    // In 0.3 s the ball falls about 0.44 from its rest at 0.8, which puts its centre below the
    // floor's top at 0.5, where a solid floor would not let it be.
    EXPECT_LT(ball->transform().position().y, 0.5f) << "falls through";
    box->SetEnabled(true);
    box->isTrigger = true;
    // Beside the fallen ball.
    auto hit = Physics::Raycast({3, 5, 0}, Vec3::down, 10, Physics::kDefaultRaycastLayers, QueryTriggers::Collide);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.Get(), box) << "back, now as a trigger";
    // The ray ends at y 0.4, just inside the box, so it would hit if the box were solid.
    EXPECT_FALSE(Physics::Raycast({3, 5, 0}, Vec3::down, 4.6f)) << "triggers are skipped by default";
}

TEST(PhysicsBodies, BadShapeDataIsLoggedOnceAndLeftOut) {
    // Each builder makes one kind of bad shape: an index of 7 with three vertices, four heights
    // for a 3 by 3 grid that needs nine, and a plane on an object with a body. The lambdas capture
    // nothing, which is what lets them be stored as plain function pointers.
    struct Case { const char* name; void (*build)(GameObject&); } cases[] = {
        {"mesh index out of range", [](GameObject& go) {
             go.AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7});
         }},
        {"height grid of the wrong size", [](GameObject& go) {
             go.AddComponent<HeightFieldCollider>()->SetHeights(3, 3, {0, 0, 0, 0});
         }},
        {"ground plane on a body", [](GameObject& go) {
             go.AddComponent<Rigidbody>()->isKinematic = true;
             go.AddComponent<PlaneCollider>();
         }},
    };
    for (const Case& c : cases) {
        PhysicsFixture f;
        LogCapture log;
        GameObject* go = GameObject::Create("Broken");
        c.build(*go);
        f.Run(0.5f);
        // Counted after 25 steps: a collider that was tried again at each of them would have
        // logged far more than two errors.
        EXPECT_EQ(log.Count(LogLevel::Error), 2) << c.name << ": the world's reason and the object's name, once";
        EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Broken\"")) << c.name;
        EXPECT_FALSE(Physics::Raycast({0.2f, 5, 0.2f}, Vec3::down, 10)) << c.name;
    }
}

// A read syncs the body; a move after it, of the body or of a parent, shows
// at the next read without a step in between.
TEST(PhysicsBodies, ReadsBetweenStepsSeeEveryMoveSinceTheLastRead) {
    PhysicsFixture f;
    Rigidbody* ball = Ball({0, 0, 0}, {0, 0, 2}, false);
    GameObject* holder = GameObject::Create("Holder");
    ball->transform().SetParent(&holder->transform());
    f.Run(0.1f);
    // No frame runs from here to the end of the test, so whatever the later reads return has to
    // come from their own sync with the transforms.
    const Vec3 start = ball->position();
    EXPECT_EQ(ball->position(), start) << "a read with nothing moved";
    ball->transform().SetPosition(start + Vec3{3, 0, 0});
    EXPECT_NEAR(ball->position().x, start.x + 3, 1e-4f) << "the body itself moved";
    holder->transform().SetPosition(holder->transform().position() + Vec3{0, 0, 4});
    EXPECT_NEAR(ball->position().z, start.z + 4, 1e-4f) << "its parent moved";
    EXPECT_NEAR(ball->velocity().z, 2, 1e-3f) << "velocity kept across both";
}

TEST(PhysicsBodies, TransformMovesTeleportAndKinematicBodiesFollowTheirTransform) {
    PhysicsFixture f;
    Rigidbody* ball = Ball({0, 0, 0}, {0, 0, 2}, false);
    f.Run(0.5f);
    EXPECT_NEAR(ball->transform().position().z, 1, 0.05f);
    ball->transform().SetPosition({5, 0, 0});
    f.engine.RunFrame();
    EXPECT_NEAR(ball->transform().position().x, 5, 1e-4f) << "teleported";
    EXPECT_NEAR(ball->velocity().z, 2, 1e-3f) << "velocity kept";
    ball->isKinematic = true;
    f.engine.RunFrame();
    const Vec3 held = ball->transform().position();
    f.Run(0.5f);
    EXPECT_EQ(ball->transform().position(), held) << "kinematic bodies stay where their transform is";
    // Settings written as fields reach the world at the next step.
    ball->isKinematic = false;
    ball->drag = 5;
    ball->SetVelocity({0, 0, 10});
    f.engine.RunFrame();
    // Damping divides the speed by 1 + drag * step: 10 / (1 + 5 * 0.02) is about 9.09. Gravity is
    // off for this ball, so nothing else changes z. The value also shows that the drag and the
    // cleared kinematic flag took effect in that same step.
    EXPECT_NEAR(ball->velocity().z, 10 / (1 + 5 * 0.02f), 1e-3f);
}

// Reads and pushes between steps see the body as game code left it, through
// every change of its registration: a body that was away comes back whole.
TEST(PhysicsBodies, ReadsBetweenStepsSeeTheBodyAsItIsNow) {
    PhysicsFixture f;
    Rigidbody* ball = Ball({0, 0, 0}, {0, 0, 2}, false);
    f.Run(0.2f);
    ball->transform().SetPosition({7, 1, 0});
    EXPECT_EQ(ball->position(), (Vec3{7, 1, 0})) << "a move is read before the next step";
    EXPECT_NEAR(ball->velocity().z, 2, 1e-4f);
    ball->isKinematic = true;
    EXPECT_EQ(ball->velocity(), Vec3{}) << "the kinematic flag applies before the read";
    ball->isKinematic = false;
    ball->SetEnabled(false);
    EXPECT_FALSE(ball->bodyId());
    EXPECT_EQ(ball->velocity(), Vec3{}) << "out of the world";
    EXPECT_EQ(ball->position(), (Vec3{7, 1, 0})) << "read from the transform";
    ball->SetEnabled(true);
    ball->SetVelocity({3, 0, 0});
    // SetVelocity alone, with no step since the body was enabled, must have put it back; otherwise
    // the velocity would have nowhere to go.
    EXPECT_TRUE(ball->bodyId()) << "back in the world on first use";
    EXPECT_NEAR(ball->velocity().x, 3, 1e-4f);
    f.Run(0.5f);
    // Half a second at speed 3 adds 1.5 to the x of 7 that the body kept while it was out of the
    // world.
    EXPECT_NEAR(ball->position().x, 7 + 1.5f, 0.05f) << "and driven by the next steps";
    ball->gameObject().SetActive(false);
    EXPECT_EQ(ball->velocity(), Vec3{});
    ball->gameObject().SetActive(true);
    // The speed of 3 from before the deactivation is not restored. Code that needs it has to save
    // it and set it again.
    EXPECT_NEAR(ball->velocity().x, 0, 1e-4f) << "a new body starts at rest";
}

}  // namespace
}  // namespace engine
