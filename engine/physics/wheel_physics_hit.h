#pragma once
// The ground contact of a wheel, as the last solve saw it.

#include "engine/math/vec.h"
#include "engine/physics/physics_types.h"

namespace engine {

struct WheelPhysicsHit {
    Vec3 point;                     // tyre contact point, world
    Vec3 normal;                    // ground normal at the contact
    Vec3 forwardDir;                // rolling direction on the ground plane
    Vec3 sidewaysDir;               // to the wheel's right on the ground plane
    float force = 0;                // suspension load, N
    // Normalised slips (1 = the curve's peak). Forward is positive while the tyre
    // turns faster than the road (wheel spin), negative while it is dragged
    // (braking, locked). Sideways is positive while the contact slides to the right.
    float forwardSlip = 0;
    float sidewaysSlip = 0;
    ColliderId collider;
    void* colliderUserData = nullptr;
};

}  // namespace engine
