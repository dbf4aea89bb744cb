/*
 * Builds a Bullet world of ray-cast cars behind a private Impl, steps it and times it. The
 * constructor does all the set-up: the ground, one chassis shape shared by the cars, the cars
 * themselves, a settling run, and last the brakes and drive forces, which stay set while Step only
 * advances the world. SecondsPerCarStep makes its own set of cars before it starts its clock, so
 * building and settling are not timed.
 */
#include "bench/peer/bullet_vehicle_peer.h"

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <chrono>
#include <vector>

namespace bench_peer {

// The world keeps pointers to the four members above it, so they must be declared first: members
// are destroyed in reverse order.
struct BulletVehicles::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btStaticPlaneShape groundShape{btVector3(0, 1, 0), 0};
    btBoxShape chassisShape{btVector3(0.9f, 0.35f, 2.1f)};
    btCompoundShape compound;
    std::unique_ptr<btRigidBody> ground;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    // The vehicle points at the body and the body at its motion state, so this order destroys the
    // user before what it uses.
    struct Car {
        std::unique_ptr<btDefaultMotionState> motion;
        std::unique_ptr<btRigidBody> body;
        std::unique_ptr<btRaycastVehicle> vehicle;
    };
    std::vector<Car> cars;
};

BulletVehicles::BulletVehicles(int count) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.world.setGravity(btVector3(0, -9.81f, 0));
    // Zero mass makes the body static in Bullet, so it needs no motion state.
    m.ground = std::make_unique<btRigidBody>(0.0f, nullptr, &m.groundShape);
    m.ground->setFriction(0.8f);
    m.world.addRigidBody(m.ground.get());
    // The box sits 0.75 m above the body's origin, as on the pad's car.
    btTransform offset;
    // A default btTransform is uninitialised, so the rotation has to be set as well as the origin.
    offset.setIdentity();
    offset.setOrigin(btVector3(0, 0.75f, 0));
    m.compound.addChildShape(offset, &m.chassisShape);
    m.raycaster = std::make_unique<btDefaultVehicleRaycaster>(&m.world);
    m.tuning.m_suspensionStiffness = 35;
    m.tuning.m_suspensionDamping = 4.5f;
    m.tuning.m_suspensionCompression = 4.0f;
    m.tuning.m_maxSuspensionTravelCm = 30;
    m.tuning.m_frictionSlip = 1.6f;
    const float mass = 1500;
    btVector3 inertia;
    m.compound.calculateLocalInertia(mass, inertia);
    const btVector3 mounts[4] = {{-0.8f, 0.5f, 1.3f}, {0.8f, 0.5f, 1.3f}, {-0.8f, 0.5f, -1.3f}, {0.8f, 0.5f, -1.3f}};
    for (int i = 0; i < count; ++i) {
        Impl::Car car;
        btTransform start;
        start.setIdentity();
        // Eight cars to a row: car 10 stands in column 2 of row 1, at x = 12, z = 8.
        start.setOrigin(btVector3(float(i % 8) * 6.0f, 0.3f, float(i / 8) * 8.0f));
        car.motion = std::make_unique<btDefaultMotionState>(start);
        car.body = std::make_unique<btRigidBody>(mass, car.motion.get(), &m.compound, inertia);
        // Bullet puts resting bodies to sleep, and sleeping cars would make a step look cheaper
        // than it is.
        car.body->setActivationState(DISABLE_DEACTIVATION);
        m.world.addRigidBody(car.body.get());
        car.vehicle = std::make_unique<btRaycastVehicle>(m.tuning, car.body.get(), m.raycaster.get());
        // Right, up and forward are axes x, y and z, which matches the mounts: the front pair is
        // at z = +1.3.
        car.vehicle->setCoordinateSystem(0, 1, 2);
        for (int w = 0; w < 4; ++w)
            car.vehicle->addWheel(mounts[w], btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.34f, m.tuning, w < 2);
        m.world.addAction(car.vehicle.get());
        m.cars.push_back(std::move(car));
    }
    for (int i = 0; i < 50; ++i) Step();
    for (Impl::Car& car : m.cars) {
        // A brake stand: the rears drive, the fronts hold.
        car.vehicle->setBrake(3000, 0);
        car.vehicle->setBrake(3000, 1);
        // Torque over the wheel radius given to addWheel is the force: 2500 / 0.34 is about 7353 N
        // on each rear wheel (2 and 3).
        car.vehicle->applyEngineForce(2500 / 0.34f, 2);
        car.vehicle->applyEngineForce(2500 / 0.34f, 3);
    }
}

// Impl destroys the cars and the ground before the world, so they are taken out of it here while
// they still exist.
BulletVehicles::~BulletVehicles() {
    Impl& m = *impl_;
    for (Impl::Car& car : m.cars) {
        m.world.removeAction(car.vehicle.get());
        m.world.removeRigidBody(car.body.get());
    }
    m.world.removeRigidBody(m.ground.get());
}

// The fixed step equals dt and one substep is allowed, so a call simulates dt itself and not
// Bullet's default 1/60 s.
void BulletVehicles::Step(float dt) { impl_->world.stepSimulation(dt, 1, dt); }

int BulletVehicles::cars() const { return int(impl_->cars.size()); }

float BulletVehicles::MeanHeight() const {
    float sum = 0;
    for (const Impl::Car& car : impl_->cars) sum += car.body->getWorldTransform().getOrigin().y();
    return impl_->cars.empty() ? 0 : sum / float(impl_->cars.size());
}

// Both arguments must be above zero. 50 cars over 100 steps in 0.5 s give 0.0001 s.
double SecondsPerCarStep(int cars, int steps) {
    BulletVehicles peer(cars);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) peer.Step();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return wall / (double(cars) * steps);
}

}  // namespace bench_peer
