#pragma once
// Physics: queries and settings of the current Engine's physics world, for
// game code. The world lives in the PhysicsSystem subsystem (created on first
// use); components added since the last step are in it before any query.

#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/ray.h"
#include "engine/math/vec.h"
#include "engine/physics/physics_types.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// A ray hit. The collider is a weak reference: check it before use.
struct RayHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Ref<Collider> collider;

    Rigidbody* rigidbody() const;           // the collider's body, or null
    Transform* transform() const;           // the collider's transform, or null
    GameObject* gameObject() const;
};

class Physics {
public:
    static constexpr int kDefaultRaycastLayers = -5;   // every layer but 2 ("Ignore Raycast")

    static std::optional<RayHit> Raycast(const Ray& ray, float maxDistance = 1e6f,
                                         int layerMask = kDefaultRaycastLayers,
                                         QueryTriggers triggers = QueryTriggers::Ignore);
    static std::optional<RayHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = 1e6f,
                                         int layerMask = kDefaultRaycastLayers,
                                         QueryTriggers triggers = QueryTriggers::Ignore) {
        return Raycast(Ray(origin, direction), maxDistance, layerMask, triggers);
    }
    // Every hit along the ray, nearest first.
    static std::vector<RayHit> RaycastAll(const Ray& ray, float maxDistance = 1e6f,
                                          int layerMask = kDefaultRaycastLayers,
                                          QueryTriggers triggers = QueryTriggers::Ignore);
    // The same into `hits` (cleared first), kept by the caller so that a cast
    // each frame allocates nothing, without the colliders below `ignore`'s
    // object that move with it.
    static void RaycastAll(const Ray& ray, float maxDistance, std::vector<RayHit>& hits,
                           const Rigidbody* ignore = nullptr, int layerMask = kDefaultRaycastLayers,
                           QueryTriggers triggers = QueryTriggers::Ignore);

    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    static Vec3 gravity();
    static void SetGravity(Vec3 value);
};

}  // namespace engine
