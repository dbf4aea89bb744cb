/*
 * Runs a rigid body simulation on a Bullet world and answers ray casts and closest-point queries.
 * Bodies, colliders and joints sit in slot tables reached through handles, and the Bullet objects
 * carry the slot index so that callbacks can find the records again. An enabled solid collider on
 * a body is a child of that body's compound shape; a trigger, or a collider without a body, has a
 * collision object of its own. RebuildBodyShape re-derives the compound, centre of mass, inertia
 * and joints when the solid set changes. Bullet places a body by its centre of mass, so poses pass
 * through comLocal both ways. Step applies drag, springs and wheels, makes a single Bullet step
 * and then collects the events.
 */
#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/physics/internal/convex_hull.h"
#include "engine/physics/internal/plane_ray.h"
#include "engine/physics/internal/world_impl.h"

namespace engine {

using namespace physics_internal;

namespace {

// Bullet reads a mass of zero as "immovable", so a dynamic body's mass is kept at or above this
// floor, in kilograms.
constexpr float kMinMass = 1e-4f;

void LogError(const char* what) { Log::Error(std::string("physics: ") + what); }

// A pure shift, used mostly to go between a body's origin and its centre of mass.
btTransform Translate(const btVector3& v) { return btTransform(btQuaternion::getIdentity(), v); }

// Unity-style drag: v / (1 + drag * dt). Bullet's damping, (1 - d)^dt, stops a
// body dead at d >= 1, which the game's car drag values reach.
btScalar DragFactor(float drag, float dt) { return drag > 0 ? btScalar(1) / (1 + drag * dt) : btScalar(1); }

// Volume of the shape's bounding box in its own frame, a cheap weight for the automatic centre of
// mass. A sphere of radius 0.5 therefore weighs as much as a 1 m cube. The floor keeps a flat
// shape from weighing nothing, so the sum that RebuildBodyShape divides by stays above zero.
float Volume(const btCollisionShape& shape) {
    btVector3 lo, hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 d = hi - lo;
    return std::max(1e-6f, float(d.x() * d.y() * d.z()));
}

}  // namespace

// ---------------------------------------------------------------------------
// World

PhysicsWorld::Impl::Impl(Vec3 g) : gravity(ToBt(g)) {
    // Installed while the world is still empty, so that no pair is formed without passing the
    // filter.
    pairFilter.impl = this;
    world.getPairCache()->setOverlapFilterCallback(&pairFilter);
    world.setGravity(gravity);
    // Child shapes of compound bodies are filtered by layer here; the
    // broadphase filter only sees whole objects.
    gCompoundChildShapePairCallback = &Impl::ShapesMayTouch;
    // Both hooks are global variables of Bullet, shared by the worlds of the process. The function
    // is therefore static and finds its world through the shapes' user pointer.
    gCompoundCompoundChildShapePairCallback = &Impl::ShapesMayTouch;
}

// Bullet holds plain pointers to what the tables own, so everything is taken out of the world
// before the members are freed. Constraints go first because they refer to bodies. Slot 0 stands
// for the empty handle, hence the loops from 1.
PhysicsWorld::Impl::~Impl() {
    for (std::uint32_t i = 1; i < joints.Capacity(); ++i)
        if (Joint* j = joints.AtIndex(i); j && j->constraint) world.removeConstraint(j->constraint.get());
    for (std::uint32_t i = 1; i < colliders.Capacity(); ++i)
        if (Collider* c = colliders.AtIndex(i)) RemoveCollisionObject(*c);
    for (std::uint32_t i = 1; i < bodies.Capacity(); ++i)
        if (Body* b = bodies.AtIndex(i)) world.removeRigidBody(b->rb.get());
}

PhysicsWorld::PhysicsWorld(Vec3 gravity) : impl_(std::make_unique<Impl>(gravity)) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->gravity); }

// Bodies are flagged to ignore Bullet's world gravity and carry their own copy, so a new value has
// to be handed to each of them through ApplyBodyFlags.
void PhysicsWorld::SetGravity(Vec3 g) {
    impl_->gravity = ToBt(g);
    impl_->world.setGravity(impl_->gravity);
    for (std::uint32_t i = 1; i < impl_->bodies.Capacity(); ++i)
        if (Body* b = impl_->bodies.AtIndex(i)) impl_->ApplyBodyFlags(*b);
}

// The vector can be longer than the list of current events; entries past collisionEventCount do
// not belong to it. The result is a view of the world's storage, not a copy.
std::span<const CollisionEvent> PhysicsWorld::CollisionEvents() const {
    return std::span<const CollisionEvent>(impl_->collisionEvents).first(impl_->collisionEventCount);
}
std::span<const TriggerEvent> PhysicsWorld::TriggerEvents() const { return impl_->triggerEvents; }

void PhysicsWorld::Step(float dt) {
    Impl& w = *impl_;
    // Written as a negation so that NaN is refused together with zero and negative steps.
    if (!(dt > 0)) return;
    w.lastDt = dt;
    for (std::uint32_t i = 1; i < w.bodies.Capacity(); ++i) {
        Body* b = w.bodies.AtIndex(i);
        if (!b) continue;
        // Done before the sleep and kinematic checks below, so that the triggers of those bodies
        // are put in place as well.
        w.SyncBodyTriggers(*b);
        if (b->kinematic || !b->rb->isActive()) continue;
        // With drag 3 and a step of 0.02 s the factor is 1 / 1.06, so 10 m/s becomes about 9.43
        // m/s. However large the drag, the factor stays above zero and the velocity does not
        // change sign.
        b->rb->setLinearVelocity(b->rb->getLinearVelocity() * DragFactor(b->drag, dt));
        b->rb->setAngularVelocity(b->rb->getAngularVelocity() * DragFactor(b->angularDrag, dt));
    }
    w.ApplySpringJoints(dt);
    w.SolveWheels(dt);
    for (std::uint32_t i = 1; i < w.bodies.Capacity(); ++i)
        if (Body* b = w.bodies.AtIndex(i)) {
            // Taken after drag, springs and wheels and just before Bullet's step. Once the
            // contacts are solved the rigid body holds its new velocity, and the speed it came in
            // with can no longer be read from it.
            b->velocityBefore = b->rb->getLinearVelocity();
            b->spinBefore = b->rb->getAngularVelocity();
        }
    // One Bullet step of exactly dt: no internal sub-steps, no interpolation.
    w.world.stepSimulation(dt, 0, dt);
    // Wheel visuals and events both read the outcome of the step, so they have to follow
    // stepSimulation.
    w.UpdateWheelVisuals();
    w.CollectEvents();
}

namespace {
// A static object's user index 3: its box is to be derived in the next step.
constexpr int kBoxDue = 1;
}  // namespace

// An object flagged static gets a new box just when it carries the kBoxDue mark, which is cleared
// here so that one move costs one update. Other objects are refreshed on each call. Code that
// moves a static object must call StaticMoved, or the broadphase goes on using the old box.
void PhysicsWorld::Impl::DynamicsWorld::updateAabbs() {
    // In Bullet's own order, so that pairs are found in the same order.
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        if (object->isStaticObject()) {
            if (object->getUserIndex3() != kBoxDue) continue;
            object->setUserIndex3(0);
        }
        updateSingleAabb(object);
    }
}

// Harmless on an object that is not static, because updateAabbs refreshes those without looking at
// the mark.
void PhysicsWorld::Impl::DynamicsWorld::StaticMoved(btCollisionObject& object) { object.setUserIndex3(kBoxDue); }

// ---------------------------------------------------------------------------
// Pair filtering

bool PhysicsWorld::Impl::LayerSetsTouch(std::uint32_t a, std::uint32_t b) const {
    // One permitted layer pair is enough. With layers 0 and 3 in `a` and layer 5 in `b`, where
    // just 0 and 5 ignore each other, the pass for layer 0 finds nothing left of `b`, and the pass
    // for layer 3 returns true.
    for (int la = 0; la < kLayerCount; ++la) {
        if (!((a >> la) & 1u)) continue;
        if (b & ~ignoreMask[la]) return true;
    }
    return false;
}

// Judges whole objects. A body's layers are the union over its solid colliders, so a pair let
// through here can still hold child shapes that must not touch; ShapesMayTouch turns those down
// later.
bool PhysicsWorld::Impl::PairFilter::needBroadphaseCollision(btBroadphaseProxy* pa, btBroadphaseProxy* pb) const {
    auto* oa = static_cast<btCollisionObject*>(pa->m_clientObject);
    auto* ob = static_cast<btCollisionObject*>(pb->m_clientObject);
    struct Info {
        BodyId body;
        bool moving = false;      // dynamic or kinematic body (or a trigger riding on one)
        bool dynamic = false;
        bool trigger = false;
        std::uint32_t layers = 0;
    };
    // Reads the record behind an object through its user indices. If the slot is empty, the result
    // keeps its zero layers, which the caller refuses.
    auto info = [this](btCollisionObject* o) {
        Info i;
        if (o->getUserIndex() == kObjectBody) {
            Body* b = impl->bodies.AtIndex(std::uint32_t(o->getUserIndex2()));
            if (!b) return i;
            i.body = b->id;
            i.moving = true;
            i.dynamic = !b->kinematic;
            i.layers = b->layerBits;
        } else if (o->getUserIndex() == kObjectCollider) {
            Collider* c = impl->colliders.AtIndex(std::uint32_t(o->getUserIndex2()));
            if (!c) return i;
            i.body = c->body;
            const Body* b = impl->bodies.Get(c->body);
            i.moving = b != nullptr;
            i.dynamic = b && !b->kinematic;
            i.trigger = c->def.isTrigger;
            i.layers = 1u << (c->def.layer & 31);
        }
        return i;
    };
    Info a = info(oa), b = info(ob);
    // Also covers a body without solid colliders: its layerBits are zero, so the body object pairs
    // with nothing while its triggers pair through their own objects.
    if (!a.layers || !b.layers) return false;
    // A trigger reports the body it rides on, so it does not meet that body's solid colliders or
    // its other triggers.
    if (a.body && a.body == b.body) return false;
    // Neither side rides on a body, so two static colliders, or a static trigger and a static
    // collider, make no pair.
    if (!a.moving && !b.moving) return false;
    // A kinematic body's solid colliders only ever touch dynamic bodies and triggers.
    if (!a.dynamic && !b.dynamic && !a.trigger && !b.trigger) return false;
    return impl->LayerSetsTouch(a.layers, b.layers);
}

bool PhysicsWorld::Impl::ShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
    auto* impl = static_cast<Impl*>(a->getUserPointer());
    // CreateCollider sets the user pointer on collider shapes. A shape without it, such as a
    // compound, or one of a different world, is not for this filter to judge and is let through.
    if (!impl || impl != b->getUserPointer()) return true;
    // The layers ride on the shapes: Bullet asks for every child pair every
    // step, and the colliders' own records are cold by then.
    const int la = a->getUserIndex2(), lb = b->getUserIndex2();
    // Bullet starts this index at -1, so a negative value means that no layer was stored.
    if (la < 0 || lb < 0) return true;
    return impl->LayersTouch(la, lb);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        assert(!"IgnoreLayerCollision: layers are 0..31");
        return;
    }
    // Both directions are written to keep the table symmetric. LayerSetsTouch reads just the rows
    // of its first argument, so a one-sided entry would make the answer depend on the order of the
    // pair.
    auto set = [&](int x, int y) {
        if (ignore) impl_->ignoreMask[x] |= 1u << y;
        else impl_->ignoreMask[x] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    // Drop existing pairs so that the new rule applies from the next step.
    for (std::uint32_t i = 1; i < impl_->bodies.Capacity(); ++i)
        if (Body* body = impl_->bodies.AtIndex(i); body && body->rb->getBroadphaseHandle())
            impl_->world.getPairCache()->cleanProxyFromPairs(body->rb->getBroadphaseHandle(), &impl_->dispatcher);
}

// Layers out of range count as not ignored.
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return !impl_->LayersTouch(a, b);
}

// ---------------------------------------------------------------------------
// Bodies

btTransform PhysicsWorld::Impl::OriginTransform(const Body& body) const {
    // Undoes the shift that SetPose and RebuildBodyShape put in. With comLocal (0, -0.5, 0) and an
    // unrotated body whose centre of mass is at height 2.5, the origin is at height 3.
    return body.rb->getWorldTransform() * Translate(-body.comLocal);
}

void PhysicsWorld::Impl::ApplyBodyFlags(Body& b) {
    btRigidBody& rb = *b.rb;
    int flags = rb.getCollisionFlags();
    // The method runs many times on one body, so the bits it manages are cleared before they are
    // set from the record. Other flags are left as they are.
    flags &= ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // Without solid children the body holds the empty shape and has nothing that could push back.
    if (b.children.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rb.setCollisionFlags(flags);
    // Keeps Bullet from writing the world's gravity over the body's own, which the next line sets
    // to zero for kinematic bodies and those that do not use gravity.
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(b.useGravity && !b.kinematic ? gravity : btVector3(0, 0, 0));
    // Step applies drag itself, so Bullet's damping has to stay off or bodies would be slowed
    // twice.
    rb.setDamping(0, 0);
    rb.setSleepingThresholds(0.05f, 0.05f);
    auto axis = [&](std::uint32_t bit) { return (b.constraints & bit) ? btScalar(0) : btScalar(1); };
    // A factor of zero removes what forces and contacts would add along that world axis; a factor
    // of one leaves it alone.
    rb.setLinearFactor({axis(FreezePositionX), axis(FreezePositionY), axis(FreezePositionZ)});
    rb.setAngularFactor({axis(FreezeRotationX), axis(FreezeRotationY), axis(FreezeRotationZ)});
    // Forced, because the plain setter refuses to leave DISABLE_DEACTIVATION. A body that may
    // sleep again is returned to the active state just when it was pinned before, so a sleeping
    // one is not woken by a change of flags.
    if (b.kinematic || !b.canSleep) rb.forceActivationState(DISABLE_DEACTIVATION);
    else if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
}

void PhysicsWorld::Impl::UpdateMassProperties(Body& b) {
    btRigidBody& rb = *b.rb;
    // Bullet wants mass zero for a body that is moved by hand. The real mass stays in the record,
    // so SetMass on a kinematic body takes effect when it turns dynamic.
    if (b.kinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
    } else {
        // The fallback is the solid ball's 0.4 * mass * radius²: a 2 kg body without solid
        // colliders gets 0.4 * 2 * 0.25 = 0.2 about each axis.
        btVector3 inertia(0, 0, 0);
        if (!b.children.empty()) b.compound->calculateLocalInertia(b.mass, inertia);
        // No solid collider: a 0.5 m ball's inertia, so that torques stay finite.
        if (b.children.empty() || inertia.fuzzyZero()) inertia.setValue(0.1f * b.mass, 0.1f * b.mass, 0.1f * b.mass);
        rb.setMassProps(b.mass, inertia);
    }
    // Refreshes the world-space inverse inertia at once, since AddTorque may read it before the
    // next step.
    rb.updateInertiaTensor();
}

// Rebuilds the compound from the enabled solid colliders while the body's origin stays where it
// is. `newCom` replaces the centre of mass; when it is null, the old one is kept unless autoCom
// derives a new one. Needed after a change to a solid collider's presence, place or layer, and
// when a body turns kinematic or dynamic.
void PhysicsWorld::Impl::RebuildBodyShape(Body& b, const btVector3* newCom) {
    // Must be read before comLocal changes: the rigid body's transform still refers to the old
    // centre of mass, and mixing it with the new one would make the body jump by the difference.
    btTransform origin = OriginTransform(b);
    if (newCom) b.comLocal = *newCom;
    // The body is out of the world while its shape is swapped, so that Bullet derives its box,
    // pairs and moving or fixed status anew when it is added back.
    world.removeRigidBody(b.rb.get());
    b.children.clear();
    b.layerBits = 0;
    std::vector<Collider*> solid;
    for (ColliderId id : b.colliders)
        if (Collider* c = colliders.Get(id); c && c->def.enabled && !c->def.isTrigger) solid.push_back(c);
    if (b.autoCom) {
        // Average of the collider positions weighted by box volume. A volume of 1 at x = 0 and one
        // of 3 at x = 2 give (0 * 1 + 2 * 3) / 4 = 1.5. Without solid colliders the centre falls
        // back to the origin.
        btVector3 sum(0, 0, 0);
        float total = 0;
        for (Collider* c : solid) {
            float v = Volume(*c->shape);
            sum += c->local.getOrigin() * v;
            total += v;
        }
        b.comLocal = total > 0 ? sum / total : btVector3(0, 0, 0);
    }
    auto compound = std::make_unique<btCompoundShape>(true, int(solid.size()));
    for (Collider* c : solid) {
        // Child poses are relative to the centre of mass, since that is where the compound's own
        // origin lies.
        compound->addChildShape(Translate(-b.comLocal) * c->local, c->shape.get());
        // Has to stay in step with addChildShape: ColliderOf uses Bullet's child index to look up
        // this list.
        b.children.push_back(c->id);
        b.layerBits |= 1u << (c->def.layer & 31);
    }
    // A body without solid colliders still takes part in trigger filtering by its triggers.
    if (solid.empty()) b.layerBits = 0;
    // The rigid body is pointed at its new shape before the next line frees the old compound.
    b.rb->setCollisionShape(solid.empty() ? static_cast<btCollisionShape*>(b.empty.get()) : compound.get());
    b.compound = std::move(compound);
    // Puts the saved origin back, now expressed through the new centre of mass. The interpolation
    // transform follows, so that the shift is not taken for motion.
    b.rb->setWorldTransform(origin * Translate(b.comLocal));
    b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    ApplyBodyFlags(b);
    UpdateMassProperties(b);
    world.addRigidBody(b.rb.get());
    ApplyBodyFlags(b);   // addRigidBody resets gravity and activation on some paths
    // Constraints hold their frames relative to the centre of mass, which may just have moved.
    RebuildJointsOf(b);
    SyncBodyTriggers(b);
}

void PhysicsWorld::Impl::SyncBodyTriggers(Body& b) {
    std::optional<btTransform> origin;   // the body's, read once for all its triggers
    for (ColliderId id : b.colliders) {
        Collider* c = colliders.Get(id);
        // Solid colliders of a body have no object because they move with the compound. A disabled
        // trigger is out of the world and gets its place from AddCollisionObject when it returns.
        if (!c || !c->object || !c->inWorld) continue;
        if (!origin) origin = OriginTransform(b);
        c->object->setWorldTransform(*origin * c->local);
    }
}

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
    Body body;
    // With this argument order NaN ends at the floor as well, because a failed comparison makes
    // std::max return its first argument. The check below logs the same cases.
    body.mass = std::max(kMinMass, def.mass);
    if (!(def.mass > 0)) LogError("CreateBody: mass must be positive; using a tiny mass");
    body.drag = std::max(0.0f, def.drag);
    body.angularDrag = std::max(0.0f, def.angularDrag);
    body.useGravity = def.useGravity;
    body.kinematic = def.isKinematic;
    body.canSleep = def.canSleep;
    body.constraints = def.constraints;
    body.userData = def.userData;
    body.empty = std::make_unique<btEmptyShape>();
    body.compound = std::make_unique<btCompoundShape>();
    // The inertia is a placeholder; RebuildBodyShape sets the real one before this method returns.
    btRigidBody::btRigidBodyConstructionInfo info(body.mass, nullptr, body.empty.get(), btVector3(0.1f, 0.1f, 0.1f));
    info.m_friction = 0.6f;
    body.rb = std::make_unique<btRigidBody>(info);
    body.rb->setWorldTransform(ToBt(def.position, def.rotation));
    body.rb->setInterpolationWorldTransform(body.rb->getWorldTransform());
    BodyId id = impl_->bodies.Add(std::move(body));
    Body& b = *impl_->bodies.Get(id);
    b.id = id;
    // The pair filter reads these indices as soon as the body enters the broadphase, so they are
    // set before addRigidBody.
    b.rb->setUserIndex(kObjectBody);
    b.rb->setUserIndex2(int(id.index));
    // RebuildBodyShape begins by taking the body out of the world, so it has to be in it first.
    impl_->world.addRigidBody(b.rb.get());
    impl_->RebuildBodyShape(b);
    return id;
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Body* b = impl_->bodies.Get(id);
    if (!b) return;
    // The loops walk copies, so that entries may leave the body's own lists while it is being
    // taken apart. Joints go before the body because their constraints point at it.
    for (WheelId w : std::vector<WheelId>(b->wheels)) DestroyWheel(w);
    for (JointId j : std::vector<JointId>(b->joints)) DestroyJoint(j);
    // Joints of other bodies connected to this one.
    for (std::uint32_t i = 1; i < impl_->joints.Capacity(); ++i)
        if (Joint* j = impl_->joints.AtIndex(i); j && j->def.connectedBody == id) DestroyJoint(j->id);
    for (ColliderId c : std::vector<ColliderId>(b->colliders)) {
        Collider* col = impl_->colliders.Get(c);
        if (!col) continue;
        // Colliders are removed directly and not through DestroyCollider, which would rebuild the
        // compound of a dying body once for each solid collider.
        impl_->RemoveCollisionObject(*col);
        impl_->colliders.Remove(c);
    }
    impl_->world.removeRigidBody(b->rb.get());
    impl_->bodies.Remove(id);
}

bool PhysicsWorld::IsValid(BodyId id) const { return impl_->bodies.Get(id) != nullptr; }

// Declares `b` in the calling method, or leaves it with the fallback when the handle is empty or
// stale. With asserts compiled in, such a handle stops the program; without them the call does
// nothing. Void methods pass an empty argument.
#define BODY_OR(fallback)                                   \
    auto* b = impl_->bodies.Get(id);                        \
    if (!b) {                                               \
        assert(!"physics: body handle is empty or stale");  \
        return fallback;                                    \
    }

Vec3 PhysicsWorld::GetPosition(BodyId id) const {
    BODY_OR({});
    // The origin alone: the same sums as OriginTransform's, without its rotation product.
    return FromBt(b->rb->getWorldTransform()(-b->comLocal));
}

Quat PhysicsWorld::GetRotation(BodyId id) const {
    BODY_OR({});
    return FromBt(b->rb->getWorldTransform().getRotation());
}

void PhysicsWorld::SetPose(BodyId id, Vec3 position, Quat rotation) {
    BODY_OR();
    // Callers give the pose of the body's origin, while Bullet stores that of the centre of mass.
    btTransform t = ToBt(position, rotation) * Translate(b->comLocal);
    b->rb->setWorldTransform(t);
    // For a kinematic body the old interpolation transform is left in place on purpose: Bullet
    // derives the body's velocity from the distance between the two. Moved 0.1 m before a step of
    // 0.02 s, it pushes what it touches at 5 m/s. A dynamic body is teleported instead.
    if (!b->kinematic) b->rb->setInterpolationWorldTransform(t);
    b->rb->activate(true);
    // The triggers follow at once, so a query made before the next step meets them at the new
    // pose.
    impl_->SyncBodyTriggers(*b);
}

Vec3 PhysicsWorld::GetVelocity(BodyId id) const {
    BODY_OR({});
    return FromBt(b->rb->getLinearVelocity());
}

void PhysicsWorld::SetVelocity(BodyId id, Vec3 v) {
    BODY_OR();
    // A kinematic body's velocity comes from its poses, so a value set by hand is ignored.
    if (b->kinematic) return;
    b->rb->setLinearVelocity(ToBt(v));
    b->rb->activate(true);
}

Vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    BODY_OR({});
    // A spin is an axial vector. Changing handedness mirrors it differently from a position or a
    // velocity, hence the separate conversion.
    return AxialFromBt(b->rb->getAngularVelocity());
}

void PhysicsWorld::SetAngularVelocity(BodyId id, Vec3 w) {
    BODY_OR();
    if (b->kinematic) return;
    b->rb->setAngularVelocity(AxialToBt(w));
    b->rb->activate(true);
}

Vec3 PhysicsWorld::GetPointVelocity(BodyId id, Vec3 worldPoint) const {
    BODY_OR({});
    // The lever runs from the centre of mass and not from the origin. For a body moving at 10 m/s
    // and spinning at 2 rad/s, a point 0.5 m from the spin axis differs from that by 1 m/s.
    return FromBt(b->rb->getVelocityInLocalPoint(ToBt(worldPoint) - b->rb->getCenterOfMassPosition()));
}

float PhysicsWorld::GetMass(BodyId id) const {
    BODY_OR(0);
    return b->mass;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    BODY_OR();
    if (!(mass > 0)) LogError("SetMass: mass must be positive; using a tiny mass");
    // UpdateMassProperties then scales the inertia along with the mass, so the body's response to
    // torque changes too.
    b->mass = std::max(kMinMass, mass);
    impl_->UpdateMassProperties(*b);
}

Vec3 PhysicsWorld::GetCenterOfMass(BodyId id) const {
    BODY_OR({});
    return FromBt(b->comLocal);
}

void PhysicsWorld::SetCenterOfMass(BodyId id, Vec3 local) {
    BODY_OR();
    // Cleared before the rebuild, which would otherwise replace the given centre with the weighted
    // average.
    b->autoCom = false;
    btVector3 com = ToBt(local);
    impl_->RebuildBodyShape(*b, &com);
}

void PhysicsWorld::ResetCenterOfMass(BodyId id) {
    BODY_OR();
    b->autoCom = true;
    impl_->RebuildBodyShape(*b);
}

Vec3 PhysicsWorld::GetWorldCenterOfMass(BodyId id) const {
    BODY_OR({});
    return FromBt(b->rb->getCenterOfMassPosition());
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    BODY_OR();
    if (b->kinematic == kinematic) return;
    b->kinematic = kinematic;
    // Speed from the dynamic phase is dropped, so it does not come back when the body turns
    // dynamic again.
    if (kinematic) {
        b->rb->setLinearVelocity({0, 0, 0});
        b->rb->setAngularVelocity({0, 0, 0});
    }
    // Bullet sorts bodies into moving and fixed ones when they are added, so changing flags in
    // place is not enough; the rebuild removes the body and adds it again.
    impl_->RebuildBodyShape(*b);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    BODY_OR(false);
    return b->kinematic;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool use) {
    BODY_OR();
    b->useGravity = use;
    impl_->ApplyBodyFlags(*b);
}

void PhysicsWorld::SetDrag(BodyId id, float drag) {
    BODY_OR();
    b->drag = std::max(0.0f, drag);
}

void PhysicsWorld::SetAngularDrag(BodyId id, float drag) {
    BODY_OR();
    b->angularDrag = std::max(0.0f, drag);
}

float PhysicsWorld::GetDrag(BodyId id) const {
    BODY_OR(0);
    return b->drag;
}

float PhysicsWorld::GetAngularDrag(BodyId id) const {
    BODY_OR(0);
    return b->angularDrag;
}

void PhysicsWorld::SetConstraints(BodyId id, std::uint32_t constraints) {
    BODY_OR();
    b->constraints = constraints;
    impl_->ApplyBodyFlags(*b);
}

void PhysicsWorld::SetCanSleep(BodyId id, bool canSleep) {
    BODY_OR();
    b->canSleep = canSleep;
    impl_->ApplyBodyFlags(*b);
    // Wakes the body even when sleep has just been allowed, so it has to come to rest anew before
    // it sleeps.
    b->rb->activate(true);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    BODY_OR(false);
    return b->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(BodyId id) {
    BODY_OR();
    b->rb->activate(true);
}

void* PhysicsWorld::GetBodyUserData(BodyId id) const {
    BODY_OR(nullptr);
    return b->userData;
}

void PhysicsWorld::AddForce(BodyId id, Vec3 force, ForceMode mode) {
    BODY_OR();
    if (b->kinematic) return;
    btVector3 f = ToBt(force);
    // Forces gather until the next step multiplies them by its time, while impulses change the
    // velocity at once. For 1000 kg and a 0.02 s step, Force 5000 gives 0.1 m/s and Impulse 5000
    // gives 5 m/s; Acceleration 5 gives 0.1 m/s and VelocityChange 5 gives 5 m/s.
    switch (mode) {
        case ForceMode::Force: b->rb->applyCentralForce(f); break;
        case ForceMode::Acceleration: b->rb->applyCentralForce(f * b->mass); break;
        case ForceMode::Impulse: b->rb->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b->rb->applyCentralImpulse(f * b->mass); break;
    }
    b->rb->activate(true);
}

void PhysicsWorld::AddRelativeForce(BodyId id, Vec3 localForce, ForceMode mode) {
    AddForce(id, GetRotation(id) * localForce, mode);
}

void PhysicsWorld::AddTorque(BodyId id, Vec3 torque, ForceMode mode) {
    BODY_OR();
    if (b->kinematic) return;
    btVector3 t = AxialToBt(torque);
    auto inertiaTimes = [&](const btVector3& w) {
        // Solve invI * x = w for x: the angular impulse that changes the spin by w.
        return b->rb->getInvInertiaTensorWorld().inverse() * w;
    };
    // The same four cases as AddForce, with the world inertia in place of the mass. About an axis
    // with inertia 100 kg·m², an Acceleration of 2 rad/s² becomes a torque of 200 N·m.
    switch (mode) {
        case ForceMode::Force: b->rb->applyTorque(t); break;
        case ForceMode::Acceleration: b->rb->applyTorque(inertiaTimes(t)); break;
        case ForceMode::Impulse: b->rb->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: b->rb->applyTorqueImpulse(inertiaTimes(t)); break;
    }
    b->rb->activate(true);
}

void PhysicsWorld::AddRelativeTorque(BodyId id, Vec3 localTorque, ForceMode mode) {
    AddTorque(id, GetRotation(id) * localTorque, mode);
}

void PhysicsWorld::AddForceAtPosition(BodyId id, Vec3 force, Vec3 worldPoint, ForceMode mode) {
    BODY_OR();
    if (b->kinematic) return;
    btVector3 f = ToBt(force);
    // Bullet measures the lever from the centre of mass. A force whose line misses that point also
    // spins the body.
    btVector3 rel = ToBt(worldPoint) - b->rb->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: b->rb->applyForce(f, rel); break;
        case ForceMode::Acceleration: b->rb->applyForce(f * b->mass, rel); break;
        case ForceMode::Impulse: b->rb->applyImpulse(f, rel); break;
        // The mass cancels for the centre of mass, which changes speed by exactly the given
        // amount. The spin still depends on the lever and the inertia.
        case ForceMode::VelocityChange: b->rb->applyImpulse(f * b->mass, rel); break;
    }
    b->rb->activate(true);
}

// ---------------------------------------------------------------------------
// Colliders

btTransform PhysicsWorld::Impl::ColliderWorldTransform(const Collider& c) const {
    // A collider's local pose is relative to the body's origin, not its centre of mass. Without a
    // body it is already a world pose.
    if (const Body* b = bodies.Get(c.body)) return OriginTransform(*b) * c.local;
    return c.local;
}

void PhysicsWorld::Impl::AddCollisionObject(Collider& c) {
    if (c.inWorld || !c.object) return;
    // The kinematic flag keeps a trigger on a body among the objects whose boxes updateAabbs
    // refreshes each time. A collider without a body counts as static and relies on StaticMoved.
    int flags = c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.def.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    c.object->setWorldTransform(ColliderWorldTransform(c));
    // Bullet skips a pair when both sides are asleep, so the object is kept awake to go on meeting
    // sleeping bodies.
    c.object->forceActivationState(DISABLE_DEACTIVATION);
    world.addCollisionObject(c.object.get());
    world.StaticMoved(*c.object);
    c.inWorld = true;
}

void PhysicsWorld::Impl::RemoveCollisionObject(Collider& c) {
    if (!c.inWorld || !c.object) return;
    world.removeCollisionObject(c.object.get());
    c.inWorld = false;
}

namespace {

// Builds the Bullet shape, or returns null when the data cannot make one. Mesh and height field
// shapes refer to their source data without copying it, so that data is stored in `c` and has to
// live as long as the shape. Moving `c` later is fine: a moved vector or unique_ptr leaves its
// storage where it was.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderDef& def, Collider& c, bool onBody) {
    switch (def.shape) {
        case ColliderShape::Box: {
            btVector3 half(std::fabs(def.size.x) / 2, std::fabs(def.size.y) / 2, std::fabs(def.size.z) / 2);
            return std::make_unique<btBoxShape>(half);
        }
        case ColliderShape::Sphere: return std::make_unique<btSphereShape>(std::fabs(def.radius));
        case ColliderShape::Capsule: {
            float r = std::fabs(def.radius);
            // Bullet measures a capsule between the centres of its caps. Height 2 with radius 0.5
            // gives 1; height 0.8 with the same radius would give -0.2 and is held at 0, which is
            // a sphere.
            float h = std::max(0.0f, std::fabs(def.height) - 2 * r);
            switch (def.direction) {
                case CapsuleAxis::X: return std::make_unique<btCapsuleShapeX>(r, h);
                case CapsuleAxis::Y: return std::make_unique<btCapsuleShape>(r, h);
                case CapsuleAxis::Z: return std::make_unique<btCapsuleShapeZ>(r, h);
            }
            return nullptr;
        }
        case ColliderShape::ConvexMesh: {
            if (def.vertices.empty()) return nullptr;
            return MakeConvexHull(def.vertices);
        }
        case ColliderShape::TriangleMesh: {
            if (def.triangles.size() < 3 || def.triangles.size() % 3 != 0) return nullptr;
            c.mesh = std::make_unique<btTriangleMesh>();
            for (std::size_t i = 0; i + 2 < def.triangles.size(); i += 3) {
                int ia = def.triangles[i], ib = def.triangles[i + 1], ic = def.triangles[i + 2];
                int n = int(def.vertices.size());
                // One bad index refuses the whole mesh rather than leaving a hole in it.
                if (ia < 0 || ib < 0 || ic < 0 || ia >= n || ib >= n || ic >= n) return nullptr;
                c.mesh->addTriangle(ToBt(def.vertices[ia]), ToBt(def.vertices[ib]), ToBt(def.vertices[ic]));
            }
            return std::make_unique<btBvhTriangleMeshShape>(c.mesh.get(), true);
        }
        case ColliderShape::Plane:
            // Bullet's plane is infinite and meant for static objects, so it cannot be a child of
            // a body.
            if (onBody) return nullptr;
            return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
        case ColliderShape::HeightField: {
            int cols = def.heightColumns, rows = def.heightRows;
            if (cols < 2 || rows < 2 || def.heights.size() != std::size_t(cols) * std::size_t(rows)) return nullptr;
            // Bullet's grid runs along its own +z, which is the engine's -z: store the rows reversed.
            c.heightData.resize(def.heights.size());
            float lo = def.heights[0], hi = def.heights[0];
            for (int r = 0; r < rows; ++r)
                for (int col = 0; col < cols; ++col) {
                    float h = def.heights[std::size_t(r) * cols + col];
                    // With three rows, the engine's row 0 goes to Bullet's row 2, row 1 stays and
                    // row 2 goes to row 0. Columns keep their order.
                    c.heightData[std::size_t(rows - 1 - r) * cols + col] = h;
                    lo = std::min(lo, h);
                    hi = std::max(hi, h);
                }
            auto shape = std::make_unique<btHeightfieldTerrainShape>(cols, rows, c.heightData.data(), lo, hi, 1, false);
            shape->setLocalScaling(btVector3(std::fabs(def.heightScale.x), std::fabs(def.heightScale.y),
                                             std::fabs(def.heightScale.z)));
            // Bullet centres the grid on its bounds; the collider's origin is the corner of row 0, column 0.
            Vec3 middle{(cols - 1) * std::fabs(def.heightScale.x) / 2, (lo + hi) / 2 * std::fabs(def.heightScale.y),
                        (rows - 1) * std::fabs(def.heightScale.z) / 2};
            // Five columns 2 m apart span 8 m, so the middle lies at x = 4; heights from 0 to 10
            // at scale 1 put it at y = 5.
            c.shapeOffset = Translate(ToBt(middle));
            return shape;
        }
    }
    return nullptr;
}

}  // namespace

ColliderId PhysicsWorld::CreateCollider(const ColliderDef& def, BodyId bodyId) {
    Body* body = nullptr;
    if (bodyId) {
        body = impl_->bodies.Get(bodyId);
        if (!body) {
            assert(!"CreateCollider: body handle is stale; create the body first");
            return {};
        }
    }
    if (def.layer < 0 || def.layer >= kLayerCount) {
        LogError("CreateCollider: layer must be 0..31");
        return {};
    }
    Collider c;
    c.def = def;
    c.body = bodyId;
    c.shape = MakeShape(def, c, body != nullptr);
    if (!c.shape) {
        LogError("CreateCollider: invalid shape data (empty mesh, bad indices, plane on a body or bad height grid)");
        return {};
    }
    if (body && def.shape == ColliderShape::TriangleMesh && !body->kinematic)
        LogError("CreateCollider: a triangle mesh on a dynamic body collides only with convex shapes");
    // Comes after MakeShape, which may have set the shape's offset.
    c.Place();
    ColliderId id = impl_->colliders.Add(std::move(c));
    // `c` has been moved from, so the stored record is used from here on. The id needed for the
    // shape's user index exists just since the Add.
    Collider& col = *impl_->colliders.Get(id);
    col.id = id;
    col.shape->setUserPointer(impl_.get());
    col.shape->setUserIndex(int(id.index));
    col.shape->setUserIndex2(def.layer);   // for the child pair filter
    const float friction = std::max(def.material.dynamicFriction, def.material.staticFriction);
    // Triggers ride on bodies as objects of their own: Bullet has no per-child response flag.
    if (!body || def.isTrigger) {
        col.object = std::make_unique<btCollisionObject>();
        col.object->setCollisionShape(col.shape.get());
        col.object->setUserIndex(kObjectCollider);
        col.object->setUserIndex2(int(id.index));
        col.object->setFriction(friction);
        col.object->setRestitution(def.material.bounciness);
        // A disabled collider still gets its object, so enabling it later is no more than adding
        // it to the world.
        if (def.enabled) impl_->AddCollisionObject(col);
    }
    if (body) {
        body->colliders.push_back(id);
        body->rb->setFriction(friction);
        body->rb->setRestitution(def.material.bounciness);
        // RebuildBodyShape reads body->colliders, so the id has to be in the list first. A trigger
        // is not part of the compound and needs no rebuild.
        if (!def.isTrigger) impl_->RebuildBodyShape(*body);
    }
    return id;
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
    Collider* c = impl_->colliders.Get(id);
    if (!c) return;
    impl_->RemoveCollisionObject(*c);
    // The body and the trigger flag are read before Remove, after which `c` must not be used. The
    // compound still points at the removed shape until the rebuild replaces it, so nothing that
    // reads the body's shape may come between.
    BodyId bodyId = c->body;
    bool solid = !c->def.isTrigger;
    impl_->colliders.Remove(id);
    if (Body* b = impl_->bodies.Get(bodyId)) {
        std::erase(b->colliders, id);
        if (solid) impl_->RebuildBodyShape(*b);
    }
}

bool PhysicsWorld::IsValid(ColliderId id) const { return impl_->colliders.Get(id) != nullptr; }

// The collider counterpart of BODY_OR: declares `c`, or returns the fallback.
#define COLLIDER_OR(fallback)                                   \
    auto* c = impl_->colliders.Get(id);                         \
    if (!c) {                                                   \
        assert(!"physics: collider handle is empty or stale");  \
        return fallback;                                        \
    }

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
    COLLIDER_OR();
    if (c->def.enabled == enabled) return;
    c->def.enabled = enabled;
    if (c->object) {
        if (enabled) impl_->AddCollisionObject(*c);
        else impl_->RemoveCollisionObject(*c);
    }
    // The rebuild leaves out disabled colliders. Switching one can therefore move an automatic
    // centre of mass and change the inertia.
    if (Body* b = impl_->bodies.Get(c->body); b && !c->def.isTrigger) impl_->RebuildBodyShape(*b);
}

bool PhysicsWorld::IsColliderEnabled(ColliderId id) const {
    COLLIDER_OR(false);
    return c->def.enabled;
}

void PhysicsWorld::SetColliderTrigger(ColliderId id, bool isTrigger) {
    COLLIDER_OR();
    if (c->def.isTrigger == isTrigger) return;
    // Simplest correct path: rebuild the collider with the new flag under the same handle slot is not
    // possible, so the object is re-registered.
    impl_->RemoveCollisionObject(*c);
    c->def.isTrigger = isTrigger;
    Body* b = impl_->bodies.Get(c->body);
    // A trigger or a collider without a body needs an object of its own. A solid collider on a
    // body does not, as the compound carries it. AddCollisionObject sets the flags from the new
    // isTrigger, which is why the object was taken out of the world first.
    if (!b || isTrigger) {
        if (!c->object) {
            c->object = std::make_unique<btCollisionObject>();
            c->object->setCollisionShape(c->shape.get());
            c->object->setUserIndex(kObjectCollider);
            c->object->setUserIndex2(int(id.index));
        }
        if (c->def.enabled) impl_->AddCollisionObject(*c);
    } else {
        c->object.reset();
    }
    // Needed in both directions: the collider either leaves the compound or joins it.
    if (b) impl_->RebuildBodyShape(*b);
}

bool PhysicsWorld::IsTrigger(ColliderId id) const {
    COLLIDER_OR(false);
    return c->def.isTrigger;
}

void PhysicsWorld::SetColliderLayer(ColliderId id, int layer) {
    COLLIDER_OR();
    if (layer < 0 || layer >= kLayerCount) {
        assert(!"SetColliderLayer: layers are 0..31");
        return;
    }
    c->def.layer = layer;
    // ShapesMayTouch reads the layer from the shape and not from the record, so both have to be
    // kept equal.
    c->shape->setUserIndex2(layer);
    if (Body* b = impl_->bodies.Get(c->body)) {
        if (!c->def.isTrigger) impl_->RebuildBodyShape(*b);
    }
    // Bullet asks the pair filter when a pair is formed, so pairs accepted under the old layer
    // have to be dropped.
    if (c->object && c->inWorld && c->object->getBroadphaseHandle())
        impl_->world.getPairCache()->cleanProxyFromPairs(c->object->getBroadphaseHandle(), &impl_->dispatcher);
}

int PhysicsWorld::GetColliderLayer(ColliderId id) const {
    COLLIDER_OR(0);
    return c->def.layer;
}

void PhysicsWorld::SetColliderMaterial(ColliderId id, const PhysicMaterialDef& m) {
    COLLIDER_OR();
    c->def.material = m;
    float friction = std::max(m.dynamicFriction, m.staticFriction);
    if (c->object) {
        c->object->setFriction(friction);
        c->object->setRestitution(m.bounciness);
    }
    // A rigid body has one friction and one restitution for its whole compound, so setting the
    // material of one solid collider changes the surface of all of them.
    if (Body* b = impl_->bodies.Get(c->body); b && !c->def.isTrigger) {
        b->rb->setFriction(friction);
        b->rb->setRestitution(m.bounciness);
    }
}

void PhysicsWorld::SetColliderPose(ColliderId id, Vec3 center, Quat rotation) {
    COLLIDER_OR();
    c->def.center = center;
    c->def.rotation = rotation;
    c->Place();
    if (c->object && c->inWorld) {
        c->object->setWorldTransform(impl_->ColliderWorldTransform(*c));
        // Queries before the next step find it at its new place too.
        impl_->world.updateSingleAabb(c->object.get());
        impl_->world.StaticMoved(*c->object);
    }
    // Moving a solid collider on a body rebuilds the whole compound and its joints, which costs
    // far more than moving a static collider or a trigger.
    if (Body* b = impl_->bodies.Get(c->body); b && !c->def.isTrigger) impl_->RebuildBodyShape(*b);
}

BodyId PhysicsWorld::GetColliderBody(ColliderId id) const {
    COLLIDER_OR({});
    return c->body;
}

void* PhysicsWorld::GetColliderUserData(ColliderId id) const {
    COLLIDER_OR(nullptr);
    return c->def.userData;
}

// Works in the shape's own frame and turns the result back into world space. `q` starts as the
// point itself, so a point inside the shape is returned unchanged.
Vec3 PhysicsWorld::ClosestPoint(ColliderId id, Vec3 point) const {
    COLLIDER_OR(point);
    btTransform t = impl_->ColliderWorldTransform(*c);
    btVector3 p = t.inverse() * ToBt(point);   // in the shape's frame
    btVector3 q = p;
    switch (c->def.shape) {
        case ColliderShape::Box: {
            btVector3 h = static_cast<btBoxShape*>(c->shape.get())->getHalfExtentsWithMargin();
            // Clamps each axis on its own: with half extents of 1, the point (3, 0.5, 0) gives (1,
            // 0.5, 0).
            q.setValue(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()),
                       std::clamp(p.z(), -h.z(), h.z()));
            break;
        }
        case ColliderShape::Sphere: {
            float r = static_cast<btSphereShape*>(c->shape.get())->getRadius();
            // The comparison also keeps a point at the very centre from being normalised, which
            // would divide by zero.
            if (p.length() > r) q = p.normalized() * r;
            break;
        }
        case ColliderShape::Capsule: {
            auto* cap = static_cast<btCapsuleShape*>(c->shape.get());
            int up = cap->getUpAxis();
            float half = cap->getHalfHeight(), r = cap->getRadius();
            btVector3 axisPoint(0, 0, 0);
            // Finds the nearest point on the segment between the caps, then treats it as a
            // sphere's centre. With half height 1 and radius 0.5 along y, the point (2, 3, 0) has
            // the axis point (0, 1, 0) and ends at about (0.35, 1.35, 0).
            axisPoint[up] = std::clamp(p[up], -half, half);
            btVector3 d = p - axisPoint;
            if (d.length() > r) q = axisPoint + d.normalized() * r;
            break;
        }
        case ColliderShape::Plane:
            // The space below the plane counts as inside.
            if (p.y() > 0) q.setY(0);
            break;
        case ColliderShape::ConvexMesh: {
            // A sphere of radius zero stands for the point in Bullet's convex distance test. The
            // normal points from the probe toward the hull, so going the distance along it from
            // the probe reaches the surface. When the point is inside there is no positive
            // distance, and `q` stays the point.
            btSphereShape probe(0);
            btVoronoiSimplexSolver simplex;
            btGjkPairDetector gjk(static_cast<btConvexShape*>(c->shape.get()), &probe, &simplex, nullptr);
            btGjkPairDetector::ClosestPointInput input;
            input.m_transformA = btTransform::getIdentity();
            input.m_transformB = Translate(p);
            btPointCollector out;
            gjk.getClosestPoints(input, out, nullptr);
            if (out.m_hasResult && out.m_distance > 0) q = out.m_pointInWorld + out.m_normalOnBInWorld * out.m_distance;
            break;
        }
        case ColliderShape::TriangleMesh:
        case ColliderShape::HeightField:
            LogError("ClosestPoint: needs a box, sphere, capsule, plane or convex collider");
            return point;
    }
    return FromBt(t * q);
}

// ---------------------------------------------------------------------------
// Object lookups

PhysicsWorld::Impl::Body* PhysicsWorld::Impl::BodyOf(const btCollisionObject* o) {
    // Objects carry a slot index without a generation. That is enough because an object leaves the
    // world together with its record.
    if (o->getUserIndex() == kObjectBody) return bodies.AtIndex(std::uint32_t(o->getUserIndex2()));
    if (o->getUserIndex() == kObjectCollider)
        if (Collider* c = colliders.AtIndex(std::uint32_t(o->getUserIndex2()))) return bodies.Get(c->body);
    return nullptr;
}

PhysicsWorld::Impl::Collider* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kObjectCollider) return colliders.AtIndex(std::uint32_t(o->getUserIndex2()));
    if (o->getUserIndex() == kObjectBody) {
        Body* b = bodies.AtIndex(std::uint32_t(o->getUserIndex2()));
        if (!b || b->children.empty()) return nullptr;
        // An index outside the list falls back to the first child, so a body with one collider
        // resolves whatever index is given.
        if (childIndex < 0 || childIndex >= int(b->children.size())) childIndex = 0;
        return colliders.Get(b->children[std::size_t(childIndex)]);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Ray casts

namespace {

struct RayCallbackHit {
    float fraction;
    btVector3 normal;
    PhysicsWorld::Impl::Collider* collider;
};

RaycastHit ToRaycastHit(const btVector3& from, const btVector3& to, const RayCallbackHit& h) {
    RaycastHit hit;
    hit.point = FromBt(from.lerp(to, h.fraction));
    hit.normal = FromBt(h.normal.normalized());
    // The fraction runs along the whole ray: 0.25 on a 100 m ray is 25 m.
    hit.distance = h.fraction * float((to - from).length());
    hit.collider = h.collider->id;
    hit.body = h.collider->body;
    hit.colliderUserData = h.collider->def.userData;
    return hit;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    PhysicsWorld::Impl* impl;
    const PhysicsWorld::Impl::RayFilter* filter;
    using Hit = RayCallbackHit;
    bool all = false;
    // Every hit, when `all`: into the caller's list, so that a cast each frame
    // allocates nothing. Otherwise only the nearest.
    std::vector<RaycastHit>* hits = nullptr;
    btVector3 from, to;   // the ray, for `hits`
    Hit closest{};
    bool hasClosest = false;

    // A first check on the whole object, before any exact test. For a body it asks whether any
    // solid collider is on a wanted layer; addSingleResult then checks the layer of the child that
    // was hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == filter->ignore) return false;
        if (o->getUserIndex() == kObjectCollider) {
            auto* c = impl->colliders.AtIndex(std::uint32_t(o->getUserIndex2()));
            if (!c) return false;
            // Triggers that ride on the ignored body are separate objects, so they are recognised
            // through their collider's body.
            if (filter->ignore && c->body && impl->bodies.Get(c->body) &&
                impl->bodies.Get(c->body)->rb.get() == filter->ignore)
                return false;
            if (c->def.isTrigger && filter->triggers == QueryTriggers::Ignore) return false;
            return filter->mask.Contains(c->def.layer);
        }
        if (o->getUserIndex() == kObjectBody) {
            auto* b = impl->bodies.AtIndex(std::uint32_t(o->getUserIndex2()));
            return b && (b->layerBits & filter->mask.value) != 0;
        }
        return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a convex child of a compound, Bullet puts the child's index into m_triangleIndex.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        auto* c = impl->ColliderOf(r.m_collisionObject, child);
        // Returning the fraction unchanged drops the hit without shortening the ray, so a wanted
        // shape behind this one is still found.
        if (!c || !filter->mask.Contains(c->def.layer)) return m_closestHitFraction;
        if (c->def.isTrigger && filter->triggers == QueryTriggers::Ignore) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The closest fraction is left alone here, so that objects farther along are tested too.
        // In the other mode each accepted hit shortens the ray for the tests that follow.
        if (all) {
            hits->push_back(ToRaycastHit(from, to, {float(r.m_hitFraction), n, c}));
            m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;
        }
        closest = {float(r.m_hitFraction), n, c};
        hasClosest = true;
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// Bullet's world ray test without its per-call allocations: the same walk of
// the broadphase (the moving objects' tree, then the static one) with the same
// ray-box culling and the same exact test per object, in the same order, so the
// hits are the same; only the walk's stack is kept between casts, and planes
// take their own test of the same arithmetic (plane_ray.h).
struct BroadphaseRay final : btBroadphaseRayCallback, btDbvt::ICollide {
    btTransform fromTrans, toTrans;
    btCollisionWorld::RayResultCallback* result = nullptr;

    BroadphaseRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) : result(&cb) {
        fromTrans.setIdentity();
        fromTrans.setOrigin(from);
        toTrans.setIdentity();
        toTrans.setOrigin(to);
        btVector3 dir = to - from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            // An axis the ray does not move along gets a huge inverse in place of a division by
            // zero.
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // The direction has unit length, so this is the ray's length. Both ends must differ; the
        // public casts refuse a zero direction or distance beforehand.
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (result->m_closestHitFraction == btScalar(0)) return false;   // nothing can be nearer
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result->needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->getShapeType() == STATIC_PLANE_PROXYTYPE)
            RayTestStaticPlane(fromTrans.getOrigin(), toTrans.getOrigin(), *object,
                               *static_cast<const btStaticPlaneShape*>(shape), object->getWorldTransform(), *result);
        else
            btCollisionWorld::rayTestSingle(fromTrans, toTrans, object, shape, object->getWorldTransform(), *result);
        return true;
    }
    void Process(const btDbvtNode* leaf) override { process(static_cast<btDbvtProxy*>(leaf->data)); }
};

std::optional<RaycastHit> MakeRayHit(const btVector3& from, const btVector3& to, bool found,
                                     const RayCallback::Hit& h) {
    if (!found) return std::nullopt;
    return ToRaycastHit(from, to, h);
}

}  // namespace

void PhysicsWorld::Impl::RayTest(const btVector3& from, const btVector3& to,
                                 btCollisionWorld::RayResultCallback& cb) const {
    BroadphaseRay ray(from, to, cb);
    const btVector3 none(0, 0, 0);
    // The stack is a member reused by each cast and written even though the method is const, so
    // two threads must not cast into one world at the same time.
    for (const btDbvt& tree : broadphase.m_sets)
        tree.rayTestInternal(tree.m_root, from, to, ray.m_rayDirectionInverse, ray.m_signs, ray.m_lambda_max, none,
                             none, rayStack, ray);
}

// Walks the trees once for a group of rays that share a box. CastRayAmongCandidates then tests
// each ray against the short list. The list holds pointers to tree leaves, so it must be gathered
// again after objects move, come or go.
void PhysicsWorld::Impl::GatherRayCandidates(const btVector3& boxMin, const btVector3& boxMax,
                                             const btCollisionObject* ignore) {
    struct Gather final : btDbvt::ICollide {
        Impl* impl;
        const btCollisionObject* ignore;
        void Process(const btDbvtNode* leaf) override {
            const auto* proxy = static_cast<const btDbvtProxy*>(leaf->data);
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (ignore && impl->IsPartOf(*object, *ignore)) return;
            // Stays -1 for anything but a plane; otherwise it is the index of a frame in
            // rayPlanes, worked out once for all the rays.
            int plane = -1;
            const btCollisionShape* shape = object->getCollisionShape();
            if (shape->getShapeType() == STATIC_PLANE_PROXYTYPE) {
                plane = int(impl->rayPlanes.size());
                impl->rayPlanes.push_back(MakePlaneRayFrame(*static_cast<const btStaticPlaneShape*>(shape),
                                                            object->getWorldTransform()));
            }
            impl->rayCandidates.push_back({leaf, plane});
        }
    } gather;
    gather.impl = this;
    gather.ignore = ignore;
    rayCandidates.clear();
    rayPlanes.clear();
    // A margin over the rays' box, so that no rounding in the ray-box test
    // can pass a leaf that the box left out.
    const btVector3 margin(1e-2f, 1e-2f, 1e-2f);
    // A box 10 m long on an axis grows by 10 * 0.001 + 0.01 = 0.02 m at each end of it.
    const btVector3 span = (boxMax - boxMin).absolute() * btScalar(1e-3f) + margin;
    const btDbvtVolume box = btDbvtVolume::FromMM(boxMin - span, boxMax + span);
    for (const btDbvt& tree : broadphase.m_sets) tree.collideTVNoStackAlloc(tree.m_root, box, gatherStack, gather);
}

// True for the body's own object and for the triggers that ride on it.
bool PhysicsWorld::Impl::IsPartOf(const btCollisionObject& object, const btCollisionObject& body) const {
    if (&object == &body) return true;
    if (object.getUserIndex() != kObjectCollider) return false;
    const Collider* c = const_cast<Impl*>(this)->colliders.AtIndex(std::uint32_t(object.getUserIndex2()));
    if (!c || !c->body) return false;
    const Body* b = bodies.Get(c->body);
    return b && b->rb.get() == &body;
}

// Gives the nearest hit among the gathered leaves. The ray has to lie within the box given to
// GatherRayCandidates, since objects outside it are not in the list.
std::optional<RaycastHit> PhysicsWorld::Impl::CastRayAmongCandidates(const btVector3& from, const btVector3& to,
                                                                     const RayFilter& filter) const {
    RayCallback cb;
    cb.impl = const_cast<Impl*>(this);
    cb.filter = &filter;
    cb.all = false;
    BroadphaseRay ray(from, to, cb);
    // The leaves the walk would reach: each passes the walk's own ray-box test
    // (its parents' boxes contain its box, so they pass too).
    const btVector3 none(0, 0, 0);
    for (const RayCandidate& candidate : rayCandidates) {
        const btDbvtNode* leaf = candidate.leaf;
        const btVector3 bounds[2] = {leaf->volume.Mins() - none, leaf->volume.Maxs() - none};
        btScalar tmin = 1;
        // Skips leaves whose box the ray misses, which spares them the exact test.
        if (!btRayAabb2(from, ray.m_rayDirectionInverse, ray.m_signs, bounds, tmin, 0, ray.m_lambda_max)) continue;
        if (candidate.plane < 0) {
            ray.Process(leaf);
            continue;
        }
        // As BroadphaseRay::process does for a plane, with the frame derived once.
        if (cb.m_closestHitFraction == btScalar(0)) continue;
        auto* object = static_cast<btCollisionObject*>(static_cast<btDbvtProxy*>(leaf->data)->m_clientObject);
        if (!cb.needsCollision(object->getBroadphaseHandle())) continue;
        RayTestStaticPlane(from, to, *object, rayPlanes[std::size_t(candidate.plane)], cb);
    }
    return MakeRayHit(from, to, cb.hasClosest, cb.closest);
}

std::optional<RaycastHit> PhysicsWorld::Impl::CastRay(const btVector3& from, const btVector3& to,
                                                      const RayFilter& filter) const {
    RayCallback cb;
    cb.impl = const_cast<Impl*>(this);
    cb.filter = &filter;
    RayTest(from, to, cb);
    return MakeRayHit(from, to, cb.hasClosest, cb.closest);
}

void PhysicsWorld::Impl::CastRayAll(const btVector3& from, const btVector3& to, const RayFilter& filter,
                                    std::vector<RaycastHit>& out) const {
    out.clear();
    RayCallback cb;
    cb.impl = const_cast<Impl*>(this);
    cb.filter = &filter;
    cb.all = true;
    cb.hits = &out;
    cb.from = from;
    cb.to = to;
    RayTest(from, to, cb);
    // The trees hand out hits in their own order, so nearest first has to be made here. Hits at
    // equal distance come in no set order.
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, LayerMask mask,
                                                QueryTriggers triggers) const {
    Vec3 dir = ray.direction.normalized();
    // A direction without length gives no ray, and the negated comparison also refuses a NaN
    // distance.
    if (dir.sqrMagnitude() == 0 || !(maxDistance > 0)) return std::nullopt;
    // Brings an infinite distance down to a finite one, as the ray's end point could not be
    // computed otherwise.
    maxDistance = std::min(maxDistance, 1e6f);
    Impl::RayFilter filter{mask, triggers, nullptr};
    return impl_->CastRay(ToBt(ray.origin), ToBt(ray.origin + dir * maxDistance), filter);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                                 QueryTriggers triggers) const {
    std::vector<RaycastHit> out;
    RaycastAll(ray, maxDistance, out, mask, triggers);
    return out;
}

void PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, std::vector<RaycastHit>& out, LayerMask mask,
                              QueryTriggers triggers, BodyId ignore) const {
    out.clear();
    Vec3 dir = ray.direction.normalized();
    if (dir.sqrMagnitude() == 0 || !(maxDistance > 0)) return;
    maxDistance = std::min(maxDistance, 1e6f);
    // An empty or stale handle finds no body, and then nothing is left out.
    const Impl::Body* left = impl_->bodies.Get(ignore);
    Impl::RayFilter filter{mask, triggers, left ? left->rb.get() : nullptr};
    impl_->CastRayAll(ToBt(ray.origin), ToBt(ray.origin + dir * maxDistance), filter, out);
}

}  // namespace engine
