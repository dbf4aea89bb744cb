#pragma once
// Handles, definitions and query results of the physics world. Every value is
// in the engine's conventions: y up, z forward, x right (left-handed), metres,
// seconds, kilograms, degrees where an angle is authored, m/s and rad/s for
// velocities (angular velocity and torque vectors follow the left-handed rule).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/ray.h"
#include "engine/math/vec.h"

namespace engine {

// Generation-counted handle: an id whose object was destroyed reads as stale,
// never as a different object that reused the slot. Empty (index 0) means none.
template <class Tag>
struct PhysicsHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    constexpr explicit operator bool() const { return index != 0; }
    friend constexpr bool operator==(PhysicsHandle, PhysicsHandle) = default;
};

using BodyId = PhysicsHandle<struct BodyTag>;
using ColliderId = PhysicsHandle<struct ColliderTag>;
using JointId = PhysicsHandle<struct JointTag>;
using WheelId = PhysicsHandle<struct WheelTag>;

constexpr int kLayerCount = 32;

// Bit n selects layer n.
struct LayerMask {
    std::uint32_t value = 0xffffffffu;

    static constexpr LayerMask All() { return {0xffffffffu}; }
    static constexpr LayerMask Only(int layer) { return {1u << (layer & 31)}; }
    constexpr bool Contains(int layer) const { return (value >> (layer & 31)) & 1u; }
};

// How AddForce / AddTorque values are read, as the game's engine defines them.
enum class ForceMode {
    Force,           // N (or N·m), scaled by the step time and the mass
    Impulse,         // N·s, scaled by the mass
    VelocityChange,  // m/s, mass ignored
    Acceleration,    // m/s², step time applied, mass ignored
};

// Freeze flags: a frozen axis keeps its velocity at zero (world axes).
enum RigidbodyConstraints : std::uint32_t {
    FreezeNone = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

struct BodyDef {
    Vec3 position;
    Quat rotation;
    float mass = 1;                 // kg
    float drag = 0;                 // linear: v /= 1 + drag * dt each step
    float angularDrag = 0.05f;      // angular: w /= 1 + angularDrag * dt each step
    bool useGravity = true;
    bool isKinematic = false;
    bool canSleep = true;           // vehicles set false: a parked car must still react to its wheels
    std::uint32_t constraints = FreezeNone;
    void* userData = nullptr;       // owner's back pointer, reported with events
};

enum class ColliderShape {
    Box,
    Sphere,
    Capsule,
    ConvexMesh,
    TriangleMesh,   // static or kinematic bodies only, as in any engine
    Plane,          // infinite ground plane through `center`, normal along the collider's up
    HeightField,
};

enum class CapsuleAxis { X = 0, Y = 1, Z = 2 };

struct PhysicMaterialDef {
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;   // Bullet has one coefficient; the larger of the two is used
    float bounciness = 0;
};

struct ColliderDef {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center;                    // in the body's (or, without a body, the world's) frame
    Quat rotation;                  // idem
    Vec3 size{1, 1, 1};             // box: full extents, metres
    float radius = 0.5f;            // sphere and capsule
    float height = 2;               // capsule: end to end, including both caps
    CapsuleAxis direction = CapsuleAxis::Y;
    std::vector<Vec3> vertices;     // convex and triangle meshes, in the collider's frame
    std::vector<int> triangles;     // triangle mesh: three indices per triangle
    // Height field: rows along z, columns along x; heights in metres.
    int heightColumns = 0, heightRows = 0;
    std::vector<float> heights;     // heightRows * heightColumns, row-major
    Vec3 heightScale{1, 1, 1};      // spacing in x and z; y scales the heights
    bool isTrigger = false;
    bool enabled = true;
    int layer = 0;
    PhysicMaterialDef material;
    void* userData = nullptr;       // owner's back pointer, reported with events and hits
};

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    ColliderId collider;
    BodyId body;                    // empty for static colliders
    void* colliderUserData = nullptr;
};

enum class QueryTriggers { Ignore, Collide };

struct ContactPoint {
    Vec3 point;
    Vec3 normal;                    // points from the other collider toward this one
    ColliderId thisCollider;
    ColliderId otherCollider;
    float separation = 0;           // negative while penetrating, metres
};

enum class ContactPhase { Enter, Stay, Exit };

// One event per touching pair of colliders per phase. Contacts are seen from
// `colliderA`: normals point from B toward A. An Exit event carries no contacts.
struct CollisionEvent {
    ContactPhase phase = ContactPhase::Enter;
    ColliderId colliderA, colliderB;
    BodyId bodyA, bodyB;             // empty for static colliders
    Vec3 relativeVelocity;           // velocity of B relative to A at the first contact
    Vec3 impulse;                    // total impulse of the step on A, N·s
    std::vector<ContactPoint> contacts;
};

// One event per overlapping pair in which at least one collider is a trigger.
struct TriggerEvent {
    ContactPhase phase = ContactPhase::Enter;
    ColliderId colliderA, colliderB;
};

enum class JointType { Fixed, Hinge, Spring };

struct JointDef {
    JointType type = JointType::Fixed;
    BodyId body;                    // the body the joint sits on (required)
    BodyId connectedBody;           // empty: anchored to the world
    Vec3 anchor;                    // in the body's frame
    Vec3 axis{1, 0, 0};             // hinge axis, in the body's frame
    bool autoConfigureConnectedAnchor = true;
    Vec3 connectedAnchor;           // in the connected body's frame (or world), when not automatic
    // Hinge limits, degrees; both zero means free.
    bool useLimits = false;
    float minAngle = 0, maxAngle = 0;
    // Spring joint: pulls the anchors together beyond [minDistance, maxDistance].
    float spring = 10;              // N/m
    float damper = 0.2f;            // N·s/m
    float minDistance = 0, maxDistance = 0;
};

}  // namespace engine
