/*
 * Exercises the ray-cast wheel simulation by driving a whole car through PhysicsWorld and reading
 * back what the wheels and body did. Each test builds its own Car, edits the wheel definitions it
 * keeps, and steps the world; Car::Step hands those definitions to the world first, so an edit has
 * no effect until the next step. Results return as WheelState records, body pose and velocity, and
 * slip written into the shared grip objects. Many tests first run a second or more so the car is
 * resting on its springs before anything is measured. The closing test hashes the end state of
 * repeated runs to check that the simulation is deterministic.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "engine/physics/physics_world.h"
#include "engine/physics/wheel_grip.h"

namespace engine {
namespace {

// 50 steps per simulated second, so the loops that count steps convert directly: 100 steps are 2 s
// and 400 steps are 8 s.
constexpr float kDt = 0.02f;
// Indices into Car's wheels and defs, in the order of the mounts table: negative x before positive
// x, and the +z pair before the -z pair. Each axle is therefore a contiguous range, which the
// first..last arguments of Drive and Brake depend on.
enum { FL, FR, RL, RR };

// A 1500 kg car on a ground plane: a body box and four ray-cast wheels.
struct Car {
    PhysicsWorld world;
    BodyId body;
    std::array<WheelId, 4> wheels;
    // Working copies that tests edit freely. They persist between steps, so a torque or steer
    // angle stays applied until a test overwrites it.
    std::array<WheelDef, 4> defs;

    explicit Car(Vec3 position = {0, 0.2f, 0}, float yaw = 0) {
        ColliderDef plane;
        plane.shape = ColliderShape::Plane;
        // A constructor returns no value to carry a failure and gtest's ASSERT macros cannot be
        // used in one, so a failed setup throws, which gtest reports as a failed test.
        if (!world.CreateCollider(plane)) throw std::runtime_error("car collider");
        BodyDef def;
        def.position = position;
        def.rotation = Quat::Euler(0, yaw, 0);
        def.mass = 1500;
        def.angularDrag = 0.05f;
        // The standstill tests have to measure what the suspension and tyres do step after step,
        // not a body that has been put to sleep.
        def.canSleep = false;
        body = world.CreateBody(def);
        ColliderDef box;
        box.center = {0, 0.75f, 0};
        box.size = {1.8f, 0.7f, 4.2f};
        if (!world.CreateCollider(box, body)) throw std::runtime_error("car collider");
        // Centred between the mounts at x = ±0.8 and z = ±1.3, so each spring carries a quarter of
        // the weight. Moving it in x or z would break the static load and level-stance
        // expectations.
        world.SetCenterOfMass(body, {0, 0.45f, 0});
        // The mounts at y = 0.5 lie inside the body box, which spans y = 0.4 to 1.1. A wheel's ray
        // therefore starts within the car's own collider and must not report it as ground.
        const Vec3 mounts[4] = {{-0.8f, 0.5f, 1.3f}, {0.8f, 0.5f, 1.3f}, {-0.8f, 0.5f, -1.3f}, {0.8f, 0.5f, -1.3f}};
        for (int i = 0; i < 4; ++i) {
            WheelDef& w = defs[i];
            w.body = body;
            w.localPosition = mounts[i];
            // Each wheel gets its own pair of grip objects. The definition holds them by shared
            // pointer, so a test can change a coefficient in place, read back the slip, or point
            // two wheels at one object.
            w.forwardGrip = std::make_shared<WheelGrip>();
            w.sideGrip = std::make_shared<WheelGrip>();
            wheels[i] = world.CreateWheel(w);
        }
    }
    void Apply() {
        for (int i = 0; i < 4; ++i) world.SetWheel(wheels[i], defs[i]);
    }
    void Step() {
        Apply();
        world.Step(kDt);
    }
    void Run(float seconds) {
        // Rounds instead of truncating, because 0.02 is not exact in binary: a quotient falling
        // just under 150 for 3 s would otherwise lose a step.
        for (int i = 0; i < int(std::lround(seconds / kDt)); ++i) Step();
    }
    // Dereferences without a null check, so the wheel must still exist in the world. It yields a
    // reference, so tests that compare a value across a step copy the number out first.
    const WheelState& state(int i) const { return *world.FindWheelState(wheels[i]); }
    Vec3 position() const { return world.GetPosition(body); }
    Vec3 velocity() const { return world.GetVelocity(body); }
    float forwardSpeed() const { return Dot(velocity(), world.GetRotation(body) * Vec3::forward); }
    // Sets the torque per wheel over an inclusive range: Drive(RL, RR, 600) puts 1200 N·m on the
    // rear axle in total.
    void Drive(int first, int last, float torque) {
        for (int i = first; i <= last; ++i) defs[i].motorTorque = torque;
    }
    void Brake(int first, int last, float torque) {
        for (int i = first; i <= last; ++i) defs[i].brakeTorque = torque;
    }
    // Rolling start: body and wheel spins at `speed` forward.
    void Launch(float speed) {
        // Replaces the whole velocity, including any vertical part, so the car should already have
        // settled. The wheels are not spun here; the 25 steps that follow do that, and the car may
        // lose a little speed to them.
        world.SetVelocity(body, world.GetRotation(body) * Vec3{0, 0, speed});
        Run(0.5f);   // wheels pick the road speed up through their grip
    }
};

// After 3 s of settling, watches 2 s more. The height range catches bouncing, the peak speed
// catches jitter that averages out, and the distance from the settled point catches slow creep.
TEST(Wheels, CarSettlesOnItsFourWheelsWithoutJitter) {
    Car car;
    car.Brake(FL, RR, 10);   // the driving model always keeps a little brake on
    car.Run(3);
    Vec3 settled = car.position();
    float highest = -1e9f, lowest = 1e9f, fastest = 0;
    for (int i = 0; i < 100; ++i) {
        car.Step();
        highest = std::max(highest, car.position().y);
        lowest = std::min(lowest, car.position().y);
        fastest = std::max(fastest, car.velocity().magnitude());
        for (int w = 0; w < 4; ++w) ASSERT_TRUE(car.state(w).isGrounded) << "wheel " << w << " step " << i;
    }
    EXPECT_LT(highest - lowest, 1e-3f);
    EXPECT_LT(fastest, 5e-3f);
    EXPECT_LT((car.position() - settled).magnitude(), 2e-3f) << "no creep";
    // Static load: a quarter of the weight on each spring.
    for (int w = 0; w < 4; ++w) {
        // 1500 * 9.81 / 4 is about 3679 N, so the margin of 150 N is roughly 4 percent.
        EXPECT_NEAR(car.state(w).hit.force, 1500 * 9.81f / 4, 150) << "wheel " << w;
        EXPECT_NEAR(car.state(w).rpm, 0, 0.5f);
        EXPECT_NEAR(car.state(w).hit.normal.y, 1, 1e-4f);
    }
}

TEST(Wheels, FreeRollingCarOnLevelGroundSitsLevelAndStaysPut) {
    // No brake holds it: any tilt from the suspension solve would roll it away.
    struct Case { const char* label; float mass, damper; } cases[] = {
        {"car", 1500, 4500}, {"light cart, stiff dampers", 300, 9000}};
    for (const auto& c : cases) {
        Car car;
        // The mass changes before the first step, so the lighter case settles from the start under
        // its own load of about 736 N per wheel.
        car.world.SetMass(car.body, c.mass);
        for (auto& d : car.defs) d.damper = c.damper;
        car.Run(3);
        const Vec3 settled = car.position();
        car.Run(5);
        EXPECT_LT((car.position() - settled).magnitude(), 0.01f) << c.label;
        const Vec3 up = car.world.GetRotation(car.body) * Vec3::up;
        // The x and z parts of the body's up vector are the sines of its lean, so 1e-4 allows less
        // than a hundredth of a degree.
        EXPECT_NEAR(up.x, 0, 1e-4f) << c.label << ": no roll";
        EXPECT_NEAR(up.z, 0, 1e-4f) << c.label << ": no pitch";
        for (int w = 0; w < 4; ++w)
            EXPECT_NEAR(car.state(w).hit.force, c.mass * 9.81f / 4, c.mass * 0.01f) << c.label << ", wheel " << w;
    }
}

// The locked front tyres have to resist the push of the sliding rear ones. The car settles for 2 s
// first, so the suspension's drop is not counted as movement.
TEST(Wheels, BrakeStandHoldsTheCarWhileTheRearWheelsSpin) {
    Car car;
    car.Run(2);
    Vec3 start = car.position();
    car.Brake(FL, FR, 3000);
    car.Drive(RL, RR, 2500);
    car.Brake(RL, RR, 10);
    car.Run(3);
    EXPECT_LT((car.position() - start).magnitude(), 0.25f) << "nearly still";
    for (int w : {RL, RR}) {
        EXPECT_GT(car.state(w).rpm, 1000) << "wheel " << w;
        EXPECT_GE(car.state(w).hit.forwardSlip, 1) << "wheel " << w;
        // Reads the test's own definition, not the wheel state: the step must write the slip
        // through the shared pointer for this to hold.
        EXPECT_GE(car.defs[w].forwardGrip->slip, 1) << "the grip sees the slip too";
    }
    // Exact equality is intended: a brake that wins must leave the wheel at zero, not at a small
    // leftover spin.
    for (int w : {FL, FR}) EXPECT_EQ(car.state(w).rpm, 0) << "front locked, wheel " << w;
}

TEST(Wheels, WithGripTheCarAccelerates) {
    Car car;
    car.Run(1);
    car.Drive(RL, RR, 600);
    car.Run(3);
    // 1200 N·m over a 0.34 m tyre: about 3500 N on 1500 kg, ~2.3 m/s² less the wheels' spin-up.
    EXPECT_GT(car.forwardSpeed(), 5);
    EXPECT_LT(car.forwardSpeed(), 8);
    // At about 2.3 m/s², 3 s from rest give roughly 7 m/s and 10 m, so these bounds leave room for
    // the spin-up and for some slip.
    EXPECT_GT(car.position().z, 6);
    for (int w = 0; w < 4; ++w) EXPECT_LT(std::fabs(car.state(w).hit.forwardSlip), 1) << "gripping, wheel " << w;
    // Rolling: wheel surface speed matches the road.
    EXPECT_NEAR(car.state(FL).rpm * 2 * 3.14159f / 60 * 0.34f, car.forwardSpeed(), 0.2f);
}

TEST(Wheels, HardBrakingLocksTheWheelsAndStopsTheCar) {
    // At 20 m/s a wheel turns at about 59 rad/s. With an inertia of 1.156 kg·m², 2e5 N·m would
    // change that by about 3460 rad/s in one step, so the brake has to stop at zero instead of
    // carrying the wheel into reverse.
    for (float torque : {3000.0f, 2e5f}) {
        Car car;
        car.Run(1);
        car.Launch(20);
        ASSERT_GT(car.state(RL).rpm, 400);
        car.Brake(FL, RR, torque);
        int lockedSteps = 0;
        for (int i = 0; i < 400; ++i) {
            car.Step();
            for (int w = 0; w < 4; ++w) ASSERT_GE(car.state(w).rpm, 0) << "a brake never reverses a wheel";
            // Adds one for each step on which the wheel is exactly still. More than 300 of 400
            // means it locked within the first 2 s and stayed locked while the car slid to rest.
            lockedSteps += car.state(FL).rpm == 0;
        }
        EXPECT_GT(lockedSteps, 300) << torque;
        EXPECT_LT(car.velocity().magnitude(), 0.02f) << torque;
        EXPECT_LT(car.state(FL).hit.forwardSlip, 0.1f);
        Vec3 stopped = car.position();
        car.Run(1);
        EXPECT_LT((car.position() - stopped).magnitude(), 0.01f) << "stays stopped";
    }
}

TEST(Wheels, LockedWheelsReportNegativeSlipWhileSliding) {
    Car car;
    car.Run(1);
    car.Launch(20);
    car.Brake(FL, RR, 2e5f);
    car.Run(0.2f);
    // A locked wheel's tread stands still against the road: atan(-1).
    EXPECT_NEAR(car.state(FL).hit.forwardSlip, -0.7854f, 0.01f);
    EXPECT_LT(car.state(FL).hit.forwardSlip, -car.defs[FL].forwardFriction.extremumSlip) << "past the grip peak";
    // The slide has lasted only 0.2 s, so the car must still be moving fast; near standstill the
    // slip would no longer show the fully locked value.
    EXPECT_GT(car.forwardSpeed(), 10);
}

// The expected values follow atan(difference / max(|road|, 1)), where the difference is tread
// minus road lengthwise and the side speed across. For 22 against 20 that is atan(2 / 20) =
// atan(0.1); for 400 against 2 it is atan(398 / 2) = atan(199). The floor of 1 m/s keeps a
// standing car from dividing by zero: 0.05 against 0 gives atan(0.05).
TEST(Wheels, SlipsAreAnglesBoundedByAQuarterTurn) {
    struct Case {
        const char* label;
        float tread, road, side;
        float forward, sideways;
    } cases[] = {
        {"at rest", 0, 0, 0, 0, 0},
        {"rolling", 20, 20, 0, 0, 0},
        {"a tenth too fast at speed", 22, 20, 0, std::atan(0.1f), 0},
        {"spinning on the spot", 40, 0, 0, std::atan(40.0f), 0},
        {"spinning far faster than the road", 400, 2, 0, std::atan(199.0f), 0},
        {"locked", 0, 20, 0, -0.7854f, 0},
        {"creeping slower than the reference speed", 0.05f, 0, 0, std::atan(0.05f), 0},
        {"sliding sideways at 45 degrees", 10, 10, 10, 0, 0.7854f},
        {"sliding sideways, barely rolling", 0, 0, 5, 0, std::atan(5.0f)},
        {"reversing", -10, -10, 1, 0, std::atan(0.1f)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(LongitudinalSlip(c.tread, c.road), c.forward, 1e-4f) << c.label;
        EXPECT_NEAR(LateralSlip(c.side, c.road), c.sideways, 1e-4f) << c.label;
        EXPECT_LE(std::fabs(LongitudinalSlip(c.tread, c.road)), 1.5708f) << c.label;
    }
}

// With 20000 N·m and an inertia of 1.156 kg·m², a free wheel would gain about 346 rad/s in one
// step, while 1000 rpm is only about 105 rad/s. The limit therefore has to hold within a step, not
// just cut the torque on the following one.
TEST(Wheels, MotorSpeedLimitHoldsASpinningWheelAtTheLimit) {
    struct Case {
        const char* label;
        float torque, limitRpm;
        bool airborne;
    } cases[] = {
        {"brake stand", 2500, 1000, false},
        {"brake stand, huge torque", 20000, 1000, false},
        {"airborne", 800, 1500, true},
        {"airborne in reverse", -800, 600, true},
    };
    for (const Case& c : cases) {
        Car car;
        car.Run(1);
        if (c.airborne) car.world.SetPose(car.body, {0, 50, 0}, Quat::identity);
        car.Brake(FL, FR, 3000);
        car.Drive(RL, RR, c.torque);
        // The limit is given in rad/s, converted here from rpm, and has no sign: the reverse case
        // uses a positive limit with a negative torque.
        for (int w : {RL, RR}) car.defs[w].motorSpeedLimit = c.limitRpm * 2 * 3.14159265f / 60;
        float most = 0;
        for (int i = 0; i < 150; ++i) {
            // Puts the car back at 50 m before every step, so falling cannot bring the wheels to
            // the ground during the 3 s run.
            if (c.airborne) car.world.SetPose(car.body, {0, 50, 0}, Quat::identity);
            car.Step();
            for (int w : {RL, RR}) most = std::max(most, std::fabs(car.state(w).rpm));
        }
        EXPECT_LE(most, c.limitRpm * 1.001f) << c.label;
        EXPECT_NEAR(std::fabs(car.state(RL).rpm), c.limitRpm, c.limitRpm * 0.01f) << c.label << ": held at the limit";
        if (!c.airborne) { EXPECT_GT(car.state(RL).hit.forwardSlip, 1.4f) << c.label << ": spinning on the spot"; }
    }
}

TEST(Wheels, MotorNeverBrakesAWheelFasterThanItsLimit) {
    Car car;
    car.Run(1);
    car.Launch(20);   // about 560 rpm
    car.Drive(RL, RR, 400);
    for (int w : {RL, RR}) car.defs[w].motorSpeedLimit = 300 * 2 * 3.14159265f / 60;
    // If the motor still pushed, 800 N·m over 0.34 m would add about 0.8 m/s in the half second.
    // If it forced the wheels down to 300 rpm, they would drag the car and cost more than the 1
    // m/s allowed below.
    const float before = car.forwardSpeed();
    car.Run(0.5f);
    // Past its limit the motor adds nothing: the car only coasts down.
    EXPECT_LT(car.forwardSpeed(), before);
    EXPECT_GT(car.forwardSpeed(), before - 1.0f) << "and is not braked by it";
}

TEST(Wheels, PositiveSteerTurnsRight) {
    // The second heading catches steering or tyre directions worked out in world axes instead of
    // the body's: both runs must give the same turn once rotated back into the starting frame.
    for (float yaw : {0.0f, 90.0f}) {
        Car car({0, 0.2f, 0}, yaw);
        car.Run(1);
        car.Launch(10);
        // Taken after the launch, which has already moved the car, so that only the two steered
        // seconds count.
        Vec3 start = car.position();
        Quat facing = car.world.GetRotation(car.body);
        car.defs[FL].steerAngle = car.defs[FR].steerAngle = 10;
        car.Drive(RL, RR, 150);   // hold the speed
        car.Run(2);
        Vec3 moved = Quat::Inverse(facing) * (car.position() - start);
        EXPECT_GT(moved.x, 2) << "to the right, heading " << yaw;
        EXPECT_GT(car.world.GetAngularVelocity(car.body).y, 0.2f) << "yawing right, heading " << yaw;
        Vec3 heading = Quat::Inverse(facing) * (car.world.GetRotation(car.body) * Vec3::forward);
        // The x part of the heading is the sine of the angle turned, so 0.3 means more than 17
        // degrees to the right.
        EXPECT_GT(heading.x, 0.3f);
    }
}

TEST(Wheels, ZeroSlipCoefficientLetsADrivenWheelSpinFreely) {
    Car car;
    car.Run(1);
    Vec3 start = car.position();
    // The dyno: one grip object for both rear wheels, with no grip once sliding.
    car.defs[RL].forwardGrip->slipCoefficient = 0;
    // Both wheels write their slip into this one object in each step, so neither wheel's force may
    // rely on the other leaving it alone.
    car.defs[RR].forwardGrip = car.defs[RL].forwardGrip;
    car.Brake(FL, FR, 60);
    car.Drive(RL, RR, 400);
    car.Run(3);
    EXPECT_LT((car.position() - start).magnitude(), 0.05f) << "the body stays put";
    for (int w : {RL, RR}) {
        // Free spin: the full torque goes into the wheel's inertia (I = 20 * 0.34² / 2).
        float expected = 400 / (20 * 0.34f * 0.34f / 2) * 2.9f * 60 / (2 * 3.14159f);
        // 400 / 1.156 is about 346 rad/s²; over 2.9 s that makes roughly 1000 rad/s, or 9580 rpm.
        // Using 2.9 of the 3 s and then 90 percent of the result leaves room for the moment before
        // the tyres break loose.
        EXPECT_GT(car.state(w).rpm, expected * 0.9f) << "wheel " << w;
    }
}

TEST(Wheels, LowGripDrivenWheelSpinsUp) {
    Car car;
    car.Run(1);
    // The rear wheels have separate grip objects here, so both need the change.
    car.defs[RL].forwardGrip->forceCoefficient = 0.1f;
    car.defs[RR].forwardGrip->forceCoefficient = 0.1f;
    car.Drive(RL, RR, 600);
    car.Run(2);
    float road = car.forwardSpeed() / 0.34f * 60 / (2 * 3.14159f);
    // The fixed 500 rpm matters when the car barely moves: five times a road speed near zero would
    // be met by almost any spin.
    EXPECT_GT(car.state(RL).rpm, road * 5 + 500);
    EXPECT_GT(car.state(RL).hit.forwardSlip, 1);
    EXPECT_GT(car.forwardSpeed(), 0.3f) << "a little drive remains";
}

TEST(Wheels, AirborneWheelKeepsItsLastContactAndHangsAtFullTravel) {
    Car car;
    car.Run(2);
    car.Drive(RL, RR, 3000);
    car.Run(0.5f);
    float slip = car.state(RL).hit.forwardSlip;
    // The slip has to be clearly nonzero before take-off, or a wheel that reset it to zero in the
    // air could pass the equality check below.
    ASSERT_GT(slip, 1);
    car.world.SetPose(car.body, {0, 5, 0}, Quat::identity);
    car.Step();
    EXPECT_FALSE(car.state(RL).isGrounded);
    EXPECT_EQ(car.state(RL).hit.forwardSlip, slip);
    EXPECT_NEAR(car.state(RL).suspensionLength, car.defs[RL].suspensionTravel, 1e-6f);
    EXPECT_NEAR(car.state(RL).compression, 0, 1e-6f);
    float rpm = car.state(RL).rpm;
    car.Step();
    EXPECT_GT(car.state(RL).rpm, rpm) << "the motor still spins an airborne wheel";
}

// Exact equality on the spin shows that the motor torque is ignored: 1000 N·m would otherwise add
// about 17 rad/s on a single step.
TEST(Wheels, DisabledWheelNeitherPushesNorSpins) {
    Car car;
    car.Run(1);
    float rpm = car.state(RL).rpm;
    car.defs[RL].enabled = false;
    car.defs[RL].motorTorque = 1000;
    car.Run(1);
    EXPECT_EQ(car.state(RL).rpm, rpm);
    EXPECT_LT(car.position().y, 0.15f) << "the rear-left corner sank onto its body";
}

TEST(Wheels, VisualPoseFollowsTravelSteerAndSpin) {
    Car car;
    car.defs[FR].steerAngle = 30;
    car.defs[FR].rimOffset = 0.05f;
    car.defs[FR].camberTop = car.defs[FR].camberBottom = 5;
    car.Run(2);
    const WheelState& s = car.state(FR);
    // Mount plus rim offset outward, lowered by the current suspension length. It ignores the
    // slight lean of the body, which the 3 mm tolerance absorbs.
    Vec3 expected = car.position() + Vec3{0.8f + 0.05f, 0.5f - s.suspensionLength, 1.3f};
    EXPECT_LT((s.visualPosition - expected).magnitude(), 3e-3f);
    Vec3 axle = s.visualRotation * Vec3::right;
    // A 30 degree steer turns the axle's z to about -0.5, and 5 degrees of camber gives the up
    // vector an x of about 0.075, so both bounds sit a little inside the ideal values.
    EXPECT_LT(axle.z, -0.4f) << "steered right: the axle's outer end swings back";
    EXPECT_GT((s.visualRotation * Vec3::up).x, 0.05f) << "positive camber tilts the top outward";
    car.defs[FR].steerAngle = 0;
    car.Launch(5);
    float before = car.state(FR).spinAngle;
    car.Step();
    // The angle may wrap between the two readings: from 350 to 5 the difference is -345, and
    // adding 360 gives the true 15. This works because at 5 m/s a wheel turns only about 17
    // degrees per step.
    float advance = std::fmod(car.state(FR).spinAngle - before + 360, 360.0f);
    // One rpm is 360 / 60 = 6 degrees per second.
    EXPECT_NEAR(advance, car.state(FR).rpm * 6 * kDt, 0.5f);
}

// The mount, steer and camber given after the wheel has run take effect on the
// next step, as on a wheel that had them from the start.
TEST(Wheels, ChangedMountSteerAndCamberTakeEffectAtOnce) {
    auto give = [](WheelDef& w) {
        w.localPosition = {0.9f, 0.45f, 1.2f};
        w.localRotation = Quat::Euler(0, 4, 0);
        w.steerAngle = 25;
        w.camberTop = w.camberBottom = 6;
    };
    Car fresh;
    give(fresh.defs[FR]);
    fresh.Run(1);
    Car changed;
    changed.Run(1);
    give(changed.defs[FR]);
    // A single step is the point of the test: a mount, steer or camber value cached when the wheel
    // was created or first run would still show here.
    changed.Step();
    // In each body's frame: the two bodies lean a little differently.
    const WheelState &a = changed.state(FR), &b = fresh.state(FR);
    const Quat toA = Quat::Inverse(changed.world.GetRotation(changed.body));
    const Quat toB = Quat::Inverse(fresh.world.GetRotation(fresh.body));
    auto near = [](Vec3 x, Vec3 y, const char* what) { EXPECT_LT((x - y).magnitude(), 2e-3f) << what; };
    near(toA * (a.visualRotation * Vec3::right), toB * (b.visualRotation * Vec3::right), "axle");
    // The visual wheel hangs from the new mount.
    near(toA * (a.visualPosition - changed.position()) + Vec3::up * a.suspensionLength, {0.9f, 0.45f, 1.2f}, "mount");
    // The tyre heads 29 degrees right of the body, mount and steer together.
    auto yaw = [](Vec3 d) { return std::atan2(d.x, d.z) * 57.29578f; };
    EXPECT_NEAR(yaw(toA * a.hit.forwardDir), yaw(toB * b.hit.forwardDir), 0.2f);
    EXPECT_NEAR(yaw(toA * a.hit.forwardDir), 29, 0.5f);
}

TEST(Wheels, SimpleFrictionModelAlsoHoldsAndDrives) {
    Car car;
    for (auto& d : car.defs) d.frictionModel = WheelFrictionModel::Simple;
    car.Run(1);
    car.Drive(RL, RR, 500);
    car.Run(2);
    EXPECT_GT(car.forwardSpeed(), 2);
    // Torque persists in the definitions, so the drive has to be cleared or it would work against
    // the brakes.
    car.Drive(RL, RR, 0);
    car.Brake(FL, RR, 5000);
    car.Run(4);
    EXPECT_LT(car.velocity().magnitude(), 0.02f);
}

// Each ray meets the nearest solid thing under its wheel, whichever part of the
// broadphase holds it, among scenery enough to give the broadphase some depth.
TEST(Wheels, EachWheelStandsOnTheNearestSolidUnderIt) {
    Car car({0, 0, 0});
    // Without a body the centre is a world position; with one it is relative to that body, which
    // is why the plank's box can sit at the origin.
    auto box = [&](Vec3 center, Vec3 size, bool trigger, BodyId body = {}) {
        ColliderDef def;
        def.center = center;
        def.size = size;
        def.isTrigger = trigger;
        const ColliderId id = car.world.CreateCollider(def, body);
        if (!id) throw std::runtime_error("test collider");
        return id;
    };
    // The boxes fill x = 10 to 37 and z = -8 to 7, well clear of the car, so they load the
    // broadphase without touching a wheel's ray.
    for (int i = 0; i < 60; ++i) (void)box({float(i % 10) * 3 + 10, 0.5f, float(i / 10) * 3 - 8}, {1, 1, 1}, false);
    const ColliderId step = box({-0.8f, 0.05f, 1.3f}, {0.6f, 0.1f, 0.6f}, false);
    (void)box({0.8f, 0.1f, 1.3f}, {0.6f, 0.2f, 0.6f}, true);   // a trigger is no ground
    BodyDef plankDef;
    plankDef.position = {-0.8f, 0.15f, -1.3f};
    plankDef.mass = 20;
    const BodyId plank = car.world.CreateBody(plankDef);
    const ColliderId plankBox = box({}, {0.6f, 0.1f, 0.6f}, false, plank);
    // Just one step, because the plank floats with its underside at 0.1 and would start to fall.
    // The ray has to see it at its starting height, with its top at 0.15 + 0.05 = 0.2.
    car.Step();
    ASSERT_TRUE(car.state(FL).isGrounded && car.state(FR).isGrounded && car.state(RL).isGrounded &&
                car.state(RR).isGrounded);
    EXPECT_EQ(car.state(FL).hit.collider, step);
    EXPECT_NEAR(car.state(FL).hit.point.y, 0.1f, 1e-4f);
    EXPECT_NE(car.state(FR).hit.collider, step);
    EXPECT_NEAR(car.state(FR).hit.point.y, 0, 1e-4f) << "through the trigger onto the ground";
    EXPECT_EQ(car.state(RL).hit.collider, plankBox);
    EXPECT_NEAR(car.state(RL).hit.point.y, 0.2f, 1e-4f);
    EXPECT_EQ(car.state(RR).hit.collider, car.state(FR).hit.collider) << "both on the ground plane";
}

// Condenses body pose, velocity and each wheel's spin and slips into one number. It mixes the raw
// bits of the floats, so a difference in the last bit, or between 0 and -0, changes the result;
// the order of mixing matters as well.
std::uint64_t Hash(const Car& car) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        h = (h ^ bits) * 1099511628211ull;
    };
    Vec3 p = car.position(), v = car.velocity();
    Quat q = car.world.GetRotation(car.body);
    for (float f : {p.x, p.y, p.z, v.x, v.y, v.z, q.x, q.y, q.z, q.w}) mix(f);
    for (int w = 0; w < 4; ++w) {
        mix(car.state(w).rpm);
        mix(car.state(w).hit.forwardSlip);
        mix(car.state(w).hit.sidewaysSlip);
    }
    return h;
}

// Passes through locked fronts, spinning rears, then a released and steered launch, so that a
// small difference in any phase has time to grow before the hash. A new Car for each call means
// nothing is meant to carry over.
std::uint64_t BurnoutRun() {
    Car car;
    car.Run(1);
    car.Brake(FL, FR, 3000);
    car.Drive(RL, RR, 2500);
    car.Run(1);
    car.defs[FL].steerAngle = car.defs[FR].steerAngle = -8;
    car.Brake(FL, FR, 0);
    car.Run(2);
    return Hash(car);
}

TEST(Wheels, SameInputsGiveTheSameFinalState) {
    std::uint64_t first = BurnoutRun();
    // Compared with the first run, not a stored number, so the check is repeatability within one
    // process and does not depend on how a platform rounds.
    EXPECT_EQ(BurnoutRun(), first);
    EXPECT_EQ(BurnoutRun(), first);
}

}  // namespace
}  // namespace engine
