// One car's physics step against Bullet's own ray-cast vehicle as a peer, read
// from one run: every row prints its time and "x_peer", its ratio to the
// peer's step measured in the same process.
//   BM_EventCarStep    the event's burnout: the Brawler held on the brakes and
//                      the throttle on the burnout pad, 20 s in; every
//                      FixedUpdate of the scene plus the physics step
//   BM_BarePhysicsCar  body, box, four ray-cast wheels on a plane, in a brake
//                      stand; the physics world's step only
//   BM_PeerVehicle     btRaycastVehicle, four wheels on a plane, rear wheels
//                      driving against braked front wheels

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/subsystem.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Bullet's vehicle: a 1500 kg box on four ray-cast wheels over a static plane.
struct PeerVehicle {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btStaticPlaneShape groundShape{btVector3(0, 1, 0), 0};
    btRigidBody ground{btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape)};
    btBoxShape chassisShape{btVector3(0.9f, 0.35f, 2.1f)};
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> chassis;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;

    PeerVehicle() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.addRigidBody(&ground);
        btVector3 inertia;
        chassisShape.calculateLocalInertia(1500, inertia);
        motion = std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), btVector3(0, 1, 0)));
        chassis = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1500, motion.get(), &chassisShape, inertia));
        chassis->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(chassis.get());
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis.get(), raycaster.get());
        vehicle->setCoordinateSystem(0, 1, 2);
        world.addVehicle(vehicle.get());
        const std::array<btVector3, 4> mounts = {btVector3(-0.8f, 0, 1.3f), btVector3(0.8f, 0, 1.3f),
                                                 btVector3(-0.8f, 0, -1.3f), btVector3(0.8f, 0, -1.3f)};
        for (int w = 0; w < 4; ++w)
            vehicle->addWheel(mounts[w], btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.34f, tuning, w < 2);
        for (int w = 0; w < 4; ++w) {
            btWheelInfo& info = vehicle->getWheelInfo(w);
            info.m_suspensionStiffness = 20;
            info.m_wheelsDampingRelaxation = 2.3f;
            info.m_wheelsDampingCompression = 4.4f;
            info.m_frictionSlip = 1.2f;
        }
        for (int i = 0; i < 100; ++i) Step();
        vehicle->setBrake(3000, 0);
        vehicle->setBrake(3000, 1);
        vehicle->applyEngineForce(2500, 2);
        vehicle->applyEngineForce(2500, 3);
        for (int i = 0; i < 50; ++i) Step();
    }
    ~PeerVehicle() {
        world.removeVehicle(vehicle.get());
        world.removeRigidBody(chassis.get());
        world.removeRigidBody(&ground);
    }
    void Step() { world.stepSimulation(0.02f, 0); }
};

// The peer's step in seconds: the median of 7 rounds of 2000 steps, measured
// again beside each row so that both figures see the same machine load.
double PeerStepSeconds() {
    const double seconds = [] {
        PeerVehicle peer;
        std::vector<double> rounds;
        for (int r = 0; r < 7; ++r) {
            const auto start = Clock::now();
            for (int i = 0; i < 2000; ++i) peer.Step();
            rounds.push_back(std::chrono::duration<double>(Clock::now() - start).count() / 2000);
        }
        std::sort(rounds.begin(), rounds.end());
        return rounds[3];
    }();
    return seconds;
}

void ReportPeerRatio(benchmark::State& state, double oursSeconds, long steps) {
    if (steps <= 0) return;
    const double peer = PeerStepSeconds();
    state.counters["x_peer"] = oursSeconds / steps / peer;
    state.counters["peer_us"] = peer * 1e6;
}

void BM_PeerVehicle(benchmark::State& state) {
    PeerVehicle peer;
    for (auto _ : state) peer.Step();
}
BENCHMARK(BM_PeerVehicle);

void BM_BarePhysicsCar(benchmark::State& state) {
    using namespace engine;
    PhysicsWorld world;
    ColliderDef plane;
    plane.shape = ColliderShape::Plane;
    (void)world.CreateCollider(plane);
    BodyDef def;
    def.position = {0, 0.2f, 0};
    def.mass = 1500;
    def.canSleep = false;
    const BodyId body = world.CreateBody(def);
    ColliderDef box;
    box.center = {0, 0.75f, 0};
    box.size = {1.8f, 0.7f, 4.2f};
    (void)world.CreateCollider(box, body);
    world.SetCenterOfMass(body, {0, 0.45f, 0});
    const Vec3 mounts[4] = {{-0.8f, 0.5f, 1.3f}, {0.8f, 0.5f, 1.3f}, {-0.8f, 0.5f, -1.3f}, {0.8f, 0.5f, -1.3f}};
    std::array<WheelId, 4> wheels;
    std::array<WheelDef, 4> defs;
    for (int w = 0; w < 4; ++w) {
        defs[w].body = body;
        defs[w].localPosition = mounts[w];
        defs[w].forwardGrip = std::make_shared<WheelGrip>();
        defs[w].sideGrip = std::make_shared<WheelGrip>();
        wheels[w] = world.CreateWheel(defs[w]);
    }
    auto step = [&] {
        for (int w = 0; w < 4; ++w) world.SetWheel(wheels[w], defs[w]);
        world.Step(0.02f);
    };
    for (int i = 0; i < 100; ++i) step();
    defs[0].brakeTorque = defs[1].brakeTorque = 3000;
    defs[2].motorTorque = defs[3].motorTorque = 2500;
    defs[2].motorSpeedLimit = defs[3].motorSpeedLimit = 1000 * 2 * 3.14159265f / 60;
    for (int i = 0; i < 50; ++i) step();
    const auto start = Clock::now();
    long steps = 0;
    for (auto _ : state) {
        step();
        ++steps;
    }
    ReportPeerRatio(state, std::chrono::duration<double>(Clock::now() - start).count(), steps);
}
BENCHMARK(BM_BarePhysicsCar);

// Brackets the fixed step: the first subsystem to run before FixedUpdate
// starts the clock, the last to run after the physics step stops it.
struct StepTimes {
    Clock::time_point start;
    double seconds = 0;
    long steps = 0;
    bool on = false;
};
StepTimes gStepTimes;
struct StepStart final : engine::Subsystem {
    void BeforeFixedUpdate(float) override { gStepTimes.start = Clock::now(); }
};
struct StepStop final : engine::Subsystem {
    void AfterFixedUpdate(float) override {
        if (!gStepTimes.on) return;
        gStepTimes.seconds += std::chrono::duration<double>(Clock::now() - gStepTimes.start).count();
        ++gStepTimes.steps;
    }
};

void BM_EventCarStep(benchmark::State& state) {
    testing_support::TempFolder folder;
    engine::ScriptedInput input;
    engine::EngineSettings settings;
    settings.fixedFrameTime = 0.02f;   // one physics step a frame
    engine::Engine engine(settings);
    engine::PlatformDef def;
    def.dataFolder = folder.path();
    engine.AddSubsystem<engine::Platform>(0, def);
    engine.AddSubsystem<engine::Input>(engine::Input::kSubsystemOrder).SetSource(&input);
    engine.AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, folder.path());
    engine.AddSubsystem<StepStart>(INT_MIN);
    engine.AddSubsystem<StepStop>(INT_MAX);
    engine::Random::Current().InitState(1);
    auto* profile = engine::GameObject::Create("GameData")->AddComponent<MyGameData>();
    OwnedCar car;
    car.CarName = "Brawler";
    car.CarID = "bench";
    profile->OwnedCars = {car};
    profile->SelectedCarID = "bench";
    engine::SceneManager::LoadScene("21 Event - Burnout Pad");
    input.Hold(engine::Key::S);
    input.Hold(engine::Key::W);
    engine.RunFrames(50 * 30);   // intro and countdown over, burning out
    gStepTimes = {};
    gStepTimes.on = true;
    for (auto _ : state) engine.RunFrame();
    gStepTimes.on = false;
    state.counters["step_us"] = gStepTimes.steps ? gStepTimes.seconds / gStepTimes.steps * 1e6 : 0;
    ReportPeerRatio(state, gStepTimes.seconds, gStepTimes.steps);
}
BENCHMARK(BM_EventCarStep);

}  // namespace
