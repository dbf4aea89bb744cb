/*
 * Builds the scene's traffic in one pass, pairing car names with start points by position in their
 * lists. Each car is spawned, named, painted, placed and tagged, then given its limiter and
 * driver, and is recorded in cars_ only after all of that. An entry with no start point or no car
 * is passed over without stopping the rest.
 */
#include "game/events/traffic_spawner.h"

#include <exception>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/math/quat.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/driving/ai_simple_velocity_limiter.h"
#include "game/car/driving/ai_traffic_car.h"
#include "game/car/driving/way_point.h"
#include "game/events/car_spawn_procedure.h"

ENGINE_REGISTER_COMPONENT(TrafficSpawner) {
    using T = TrafficSpawner;
    type.Field<&T::carNames>("carNames")
        .Field<&T::startPoints>("startPoints")
        .Field<&T::paints>("paints")
        .Field<&T::speedLimit>("speedLimit")
        .Field<&T::dragStartVelocity>("dragStartVelocity")
        .Field<&T::dragMaxVelocity>("dragMaxVelocity")
        .Field<&T::maxVelocity>("maxVelocity")
        .Field<&T::maxDrag>("maxDrag");
}

void TrafficSpawner::Start() {
    if (carNames.size() != startPoints.size())
        engine::Log::Warning("TrafficSpawner \"" + gameObject().name + "\": " + std::to_string(carNames.size()) +
                             " cars for " + std::to_string(startPoints.size()) + " start points; the extra are left out");
    // The shorter list decides: five names and three start points give three cars.
    const std::size_t count = std::min(carNames.size(), startPoints.size());
    for (std::size_t i = 0; i < count; ++i) {
        WayPoint* start = startPoints[i].Get();
        if (!start) continue;
        engine::GameObject* car = nullptr;
        try {
            // The null profile means no player's data is passed for these cars. If the call
            // throws, car stays null and the check below skips the entry.
            car = car_spawn::SpawnFromResources({.CarName = carNames[i], .CarID = "traffic"},
                                                {.applyCubeMap = false}, nullptr);
        } catch (const std::exception& e) {
            engine::Log::Error("Traffic car \"" + carNames[i] + "\" could not be built: " + e.what());
        }
        if (!car) continue;
        // Uses the entry number, so skipped entries leave gaps: if entry 1 fails, the names go
        // from "Traffic 0" to "Traffic 2".
        car->name = "Traffic " + std::to_string(i) + " " + carNames[i];
        if (!paints.empty())
            if (auto* custom = car->GetComponent<CarCustomisation>(); custom && custom->PaintMaterial())
                custom->PaintMaterial()->SetMainColor(paints[i % paints.size()]);
        const engine::Vec3 at = start->transform().position() + engine::Vec3{0, 0.6f, 0};
        // Without a next way point, the start point's own forward direction is used.
        engine::Vec3 ahead = start->next.Get() ? start->next->transform().position() - start->transform().position()
                                               : start->transform().forward();
        // Drops the slope so that the car is set down level even when the next way point is higher
        // or lower.
        ahead.y = 0;
        const engine::Quat facing =
            ahead.sqrMagnitude() > 1e-6f ? engine::Quat::LookRotation(ahead.normalized()) : start->transform().rotation();
        // The body and the transform get the same pose, so neither keeps the one from the spawn.
        if (auto* body = car->GetComponent<engine::Rigidbody>()) body->SetPositionAndRotation(at, facing);
        car->transform().SetPositionAndRotation(at, facing);
        // The brake zones act on colliders tagged as traffic.
        for (engine::Collider* c : car->GetComponentsInChildren<engine::Collider>(true)) c->gameObject().tag = "AI";
        auto* limiter = car->AddComponent<AISimpleVelocityLimiter>();
        limiter->Initialize(dragStartVelocity, dragMaxVelocity, maxVelocity, maxDrag);
        auto* driver = car->AddComponent<AITrafficCar>();
        driver->firstWayPoint = start;
        driver->speedLimit = speedLimit;
        cars_.emplace_back(car);
    }
}
