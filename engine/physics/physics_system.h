#pragma once
// PhysicsSystem: the physics world of one Engine, joined to its frame loop.
// Each fixed step, after every FixedUpdate: the components' settings and the
// poses game code gave the transforms go into the world; the world steps
// (wheels, then integration and contacts); bodies write their poses back into
// their transforms and wheels pose their visual wheels; then the step's
// collision and trigger callbacks run, each once per pair and phase.

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/subsystem.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"

namespace engine {

class Behaviour;
class Collider;
class Joint;
class Rigidbody;
struct RayHit;
class Transform;
class WheelCollider;
class WheelPhysics;

class PhysicsSystem final : public Subsystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    // The current Engine's system, created on first use; Find never creates.
    static PhysicsSystem& Get();
    static PhysicsSystem* Find();

    PhysicsWorld& world() { return world_; }
    const PhysicsWorld& world() const { return world_; }

    // Brings the world up to date with the components and transforms now
    // (queries call it; the step does it first).
    void Sync();
    // Bodies and colliders only: enough for ray casts and closest points.
    void SyncShapes();
    // One step of `dt` with its callbacks; AfterFixedUpdate calls it.
    void Step(float dt);

    // Pushes one body's settings and moved transform into the world now.
    void SyncBody(Rigidbody& body);
    // The world with `body` in it, brought up to date for reading or driving
    // it; null while it has no world body.
    PhysicsWorld* WorldFor(Rigidbody& body);
    // Enough for a query on one collider alone: its body and itself. Between
    // steps nothing else is re-derived; the step's own sync stays valid.
    void SyncForQuery(Collider& collider);

    // Every hit along the ray, nearest first, into `out` (cleared first), the
    // shapes brought up to date before; colliders that move with `ignore`
    // (below its object) are left out.
    void RaycastAll(const Ray& ray, float maxDistance, LayerMask mask, QueryTriggers triggers, const Rigidbody* ignore,
                    std::vector<RayHit>& out);

    // The collider component behind a world collider, or null.
    Collider* FindCollider(ColliderId id) const;

    void AfterFixedUpdate(float fixedDeltaTime) override;
    // Interpolated bodies: shown between their last two poses after the
    // Update phase, put back on their last pose when the next frame begins.
    void BeginFrame() override;
    void AfterUpdate() override;

    // Component registration (their OnEnable / OnDisable call these).
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Joint& joint);
    void Remove(Joint& joint);
    void Add(WheelPhysics& wheel);
    void Remove(WheelPhysics& wheel);
    void Add(WheelCollider& wheel);
    void Remove(WheelCollider& wheel);

private:
    void Rebuild();
    void SyncBodies();
    void PushBody(Rigidbody& body);   // SyncBody for a body known to be in the world
    void SyncColliders();
    void SyncCollider(Collider& collider);
    [[gnu::noinline]] bool Rederive(Collider& collider, Rigidbody* body);
    void SyncJoints();
    void SyncWheels();
    void WriteBack();
    void PoseVisual(WheelPhysics& wheel, Transform& visual, const WheelState& state);
    // The step's events and the listeners of one, kept from step to step.
    struct DeliveryBuffers {
        std::vector<CollisionEvent> collisions;
        std::vector<TriggerEvent> triggers;
        std::vector<Ref<Behaviour>> listeners;
        Collision collision;
    };
    void Deliver();
    void Deliver(DeliveryBuffers& buffers);
    Rigidbody* BodyFor(const Behaviour& component) const;
    void CreateCollider(Collider& collider, Rigidbody* body);
    void DestroyCollider(Collider& collider);

    PhysicsWorld world_;
    std::vector<Ref<Rigidbody>> bodies_;
    std::vector<Ref<Collider>> colliders_;
    std::vector<Ref<Joint>> joints_;
    std::vector<Ref<WheelPhysics>> wheels_;
    std::vector<Ref<WheelCollider>> simpleWheels_;
    // World collider index -> its component.
    struct Owner {
        std::uint32_t generation = 0;
        Ref<Collider> collider;
    };
    std::vector<Owner> owners_;
    bool structureChanged_ = false;
    DeliveryBuffers delivery_;
    bool delivering_ = false;
    // Some collider is in the world on a body that is no longer above it: a
    // body's colliders are then not only those below it. Found by each SyncColliders.
    bool strays_ = false;
    std::vector<RaycastHit> queryHits_;   // one query's world hits, kept from query to query
};

}  // namespace engine
