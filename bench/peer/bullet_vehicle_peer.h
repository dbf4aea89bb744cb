#pragma once
// The peer the car benchmarks are read against: Bullet's own ray-cast vehicle
// (btRaycastVehicle), the same size, mass and wheel layout as the test pad's car,
// on a plane, rear wheels driving against braked fronts, stepped at the game's
// fixed step. Built straight on Bullet, with none of our engine in between.

#include <memory>

namespace bench_peer {

class BulletVehicles {
public:
    // `cars` cars on a grid, 6 m apart, settled for a second.
    explicit BulletVehicles(int cars);
    ~BulletVehicles();
    BulletVehicles(const BulletVehicles&) = delete;
    BulletVehicles& operator=(const BulletVehicles&) = delete;

    void Step(float dt = 0.02f);
    int cars() const;
    // Mean chassis height, so a broken set-up (cars fallen through) shows.
    float MeanHeight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Wall seconds per car per step of `cars` cars over `steps` steps.
double SecondsPerCarStep(int cars, int steps);

}  // namespace bench_peer
