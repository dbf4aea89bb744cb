#pragma once
// PhysicsWorld's private state, shared by the world's source files.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/physics/internal/convert.h"
#include "engine/physics/internal/plane_ray.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace physics_internal {

// Slot storage behind the generation-counted handles. Slot 0 is never used so
// that an empty handle never resolves.
template <class T, class Handle>
class Slots {
public:
    Slots() : slots_(1) {}

    Handle Add(T value) {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = std::uint32_t(slots_.size());
            slots_.emplace_back();
        }
        Slot& s = slots_[index];
        s.alive = true;
        s.value = std::move(value);
        return Handle{index, s.generation};
    }
    T* Get(Handle h) {
        if (h.index == 0 || h.index >= slots_.size()) return nullptr;
        Slot& s = slots_[h.index];
        return s.alive && s.generation == h.generation ? &s.value : nullptr;
    }
    const T* Get(Handle h) const { return const_cast<Slots*>(this)->Get(h); }
    T* AtIndex(std::uint32_t index) {
        return index > 0 && index < slots_.size() && slots_[index].alive ? &slots_[index].value : nullptr;
    }
    Handle HandleAt(std::uint32_t index) const { return Handle{index, slots_[index].generation}; }
    void Remove(Handle h) {
        if (!Get(h)) return;
        Slot& s = slots_[h.index];
        s.alive = false;
        s.value = T{};
        ++s.generation;
        free_.push_back(h.index);
    }
    std::uint32_t Capacity() const { return std::uint32_t(slots_.size()); }

private:
    struct Slot {
        std::uint32_t generation = 1;
        bool alive = false;
        T value{};
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

// What a Bullet collision object stands for (its user index).
enum ObjectKind : int { kObjectBody = 1, kObjectCollider = 2 };

struct Body {
    BodyId id;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;      // stands in while the body has no solid collider
    std::vector<ColliderId> colliders;        // every collider on the body
    std::vector<ColliderId> children;         // compound child index -> collider
    std::vector<WheelId> wheels;
    std::vector<JointId> joints;
    btVector3 comLocal{0, 0, 0};              // centre of mass from the origin, Bullet frame
    bool autoCom = true;
    float mass = 1;
    float drag = 0, angularDrag = 0.05f;
    bool useGravity = true, kinematic = false, canSleep = true;
    std::uint32_t constraints = 0;
    std::uint32_t layerBits = 0;              // layers of the solid colliders, for the pair filter
    void* userData = nullptr;
    btVector3 velocityBefore{0, 0, 0}, spinBefore{0, 0, 0};   // before the contact solve, for events
};

struct Collider {
    ColliderId id;
    ColliderDef def;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;
    std::vector<float> heightData;            // kept alive for the height-field shape
    btTransform shapeOffset = btTransform::getIdentity();   // e.g. a height field's centring
    // The shape in its body's origin frame (or the world's): def's pose, then
    // shapeOffset. Place() derives it again whenever either is set.
    btTransform local = btTransform::getIdentity();
    void Place() { local = ToBt(def.center, def.rotation) * shapeOffset; }
    std::unique_ptr<btCollisionObject> object;              // own object: static or trigger
    BodyId body;
    bool inWorld = false;
};

struct Joint {
    JointId id;
    JointDef def;
    std::unique_ptr<btTypedConstraint> constraint;   // none for spring joints (forces of our own)
};

struct Wheel {
    WheelId id;
    WheelDef def;
    WheelState state;

    // What the solve and the visual pose derive from the definition's mount,
    // steer and camber, kept while the values they come from keep their bits:
    // the same bits give the same results, so nothing can go stale.
    struct Mount {
        bool valid = false;
        Vec3 localPosition;
        Quat localRotation;
        Quat rotation;             // localRotation normalised
        Vec3 up, right;            // rotation * Vec3::up, rotation * Vec3::right
        btTransform frame = btTransform::getIdentity();  // from the body's origin
    };
    struct Turn {
        bool valid = false;
        float angle = 0;           // degrees
        Quat rotation;
        btMatrix3x3 basis = btMatrix3x3::getIdentity();  // the rotation as Bullet's basis
        // The turn by `degrees` about `axis`, always the same axis for one turn.
        const Turn& By(float degrees, Vec3 axis);
    };
    Mount mount;
    Turn steer;                    // about the wheel's up
    Turn camber;                   // about the wheel's forward
    const Mount& MountNow();
};

}  // namespace physics_internal

struct PhysicsWorld::Impl {
    using Body = physics_internal::Body;
    using Collider = physics_internal::Collider;
    using Joint = physics_internal::Joint;
    using Wheel = physics_internal::Wheel;

    Impl(Vec3 gravity);
    ~Impl();

    // Bullet's default pools hold 4096 contacts and pair algorithms, written through
    // on construction (about 4 MB of page faults per world). A full pool falls back
    // to the heap, so the size moves only where memory comes from: an event peaks
    // near 6 contacts and 8 algorithms, a world of 64 cars near 200 and 300.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 128;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Bullet derives every object's box again each step. Static scenery's box
    // changes only when it is added or moved, so it is derived in the step
    // after that (as Bullet would have) and then left alone.
    struct DynamicsWorld final : btDiscreteDynamicsWorld {
        using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
        void updateAabbs() override;
        void StaticMoved(btCollisionObject& object);   // added or moved: its box is due
    } world{&dispatcher, &broadphase, &solver, &config};
    struct PairFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    } pairFilter;

    physics_internal::Slots<Body, BodyId> bodies;
    physics_internal::Slots<Collider, ColliderId> colliders;
    physics_internal::Slots<Joint, JointId> joints;
    physics_internal::Slots<Wheel, WheelId> wheels;
    std::array<std::uint32_t, kLayerCount> ignoreMask{};     // bit b of [a]: a and b ignore each other
    btVector3 gravity{0, -9.81f, 0};

    // Pairs touching at the end of the previous step, by (collider index pair) key.
    struct PairKey {
        std::uint32_t a, b;
        auto operator<=>(const PairKey&) const = default;
    };
    struct PairInfo {
        ColliderId a, b;
        bool trigger = false;
    };
    struct Touching {
        PairKey key;
        PairInfo info;
    };
    std::vector<Touching> touching, touchingNow;   // sorted by key; kept from step to step
    // A touching manifold point, for CollectEvents.
    struct TouchPoint {
        PairKey key;
        std::uint32_t order;   // its place among the step's points
        const btManifoldPoint* pt;
        Collider* a;
        Collider* b;
        bool swap;             // a is Bullet's object 1
    };
    std::vector<TouchPoint> touchPoints;
    // The step's collision events are the first collisionEventCount; the spent
    // ones after them are kept so that their contact lists keep their room.
    std::vector<CollisionEvent> collisionEvents;
    std::size_t collisionEventCount = 0;
    std::vector<TriggerEvent> triggerEvents;
    float lastDt = 0.02f;

    // Bodies and colliders.
    void RebuildBodyShape(Body& body, const btVector3* newCom = nullptr);
    void UpdateMassProperties(Body& body);
    void ApplyBodyFlags(Body& body);
    void AddCollisionObject(Collider& c);
    void RemoveCollisionObject(Collider& c);
    void SyncBodyTriggers(Body& body);
    btTransform OriginTransform(const Body& body) const;
    btTransform ColliderWorldTransform(const Collider& c) const;
    bool LayersTouch(int a, int b) const { return !((ignoreMask[a & 31] >> (b & 31)) & 1u); }
    bool LayerSetsTouch(std::uint32_t a, std::uint32_t b) const;
    Collider* ColliderOf(const btCollisionObject* object, int childIndex);
    // Whether `object` is the body `body` or one of its colliders' own objects.
    bool IsPartOf(const btCollisionObject& object, const btCollisionObject& body) const;
    Body* BodyOf(const btCollisionObject* object);
    static bool ShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b);

    // Joints.
    void BuildJoint(Joint& joint);
    void RebuildJointsOf(Body& body);
    void ApplySpringJoints(float dt);

    // Wheels.
    void SolveWheels(float dt);
    void SolveBodyWheels(Body& body, float dt);
    void UpdateWheelVisuals();
    void UpdateBodyWheelVisuals(const Body& body);

    // Events.
    void CollectEvents();
    CollisionEvent& NextCollisionEvent();   // a blank event after the step's others

    // Queries used by the wheels too.
    struct RayFilter {
        LayerMask mask;
        QueryTriggers triggers = QueryTriggers::Ignore;
        const btCollisionObject* ignore = nullptr;
    };
    // Bullet's broadphase ray walk, on a stack kept from cast to cast (queries run
    // on the frame loop's thread only).
    void RayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) const;
    mutable btAlignedObjectArray<const btDbvtNode*> rayStack;
    // The broadphase leaves that a box around several rays touches, in the
    // order of the broadphase walk; CastRayAmongCandidates then tests one ray
    // against them as the full walk would, with the same hits (the nearest
    // only), allocating nothing: the wheels cast one ray each per step. The
    // leaves of `ignore` (a body, which every ray's filter leaves out) are left
    // out here once, and a plane's frame is derived once for all the rays.
    void GatherRayCandidates(const btVector3& boxMin, const btVector3& boxMax, const btCollisionObject* ignore);
    std::optional<RaycastHit> CastRayAmongCandidates(const btVector3& from, const btVector3& to,
                                                     const RayFilter& filter) const;
    struct RayCandidate {
        const btDbvtNode* leaf;
        int plane;   // into rayPlanes, or -1
    };
    std::vector<RayCandidate> rayCandidates;
    std::vector<physics_internal::PlaneRayFrame> rayPlanes;
    btAlignedObjectArray<const btDbvtNode*> gatherStack;
    std::optional<RaycastHit> CastRay(const btVector3& from, const btVector3& to, const RayFilter& filter) const;
    // Every hit, nearest first, into `out`.
    void CastRayAll(const btVector3& from, const btVector3& to, const RayFilter& filter,
                    std::vector<RaycastHit>& out) const;
};

}  // namespace engine
