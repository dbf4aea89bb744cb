#pragma once
// TrafficSpawner: builds a scene's AI traffic when the scene starts. Each
// entry names a car template and the way point it starts at; the car is
// assembled with its stock parts, set down on that way point facing the next,
// tagged as traffic for the brake zones and given the speed limiter and the
// way-point driver on its own driving model.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/color.h"

namespace engine {
class GameObject;
}

class WayPoint;

class TrafficSpawner final : public engine::Behaviour {
public:
    std::vector<std::string> carNames;                 // templates under "Cars/"
    std::vector<engine::Ref<WayPoint>> startPoints;    // one per car
    std::vector<engine::Color> paints;                 // body colours, taken in turn; none: the template's
    float speedLimit = 12;                             // m/s, the way-point driver's
    float dragStartVelocity = 11, dragMaxVelocity = 14, maxVelocity = 15, maxDrag = 1;

    void Start() override;

    // The cars built, in entry order (an entry that could not be built is left out).
    const std::vector<engine::Ref<engine::GameObject>>& cars() const { return cars_; }

private:
    std::vector<engine::Ref<engine::GameObject>> cars_;
};
