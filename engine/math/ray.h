/*
 * Holds an origin and a direction that is normalised on construction, so GetPoint takes a distance
 * in length units.
 */
#pragma once

#include "engine/math/vec.h"

namespace engine {

struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};   // unit length

    Ray() = default;
    Ray(Vec3 origin_, Vec3 direction_) : origin(origin_), direction(direction_.normalized()) {}

    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
