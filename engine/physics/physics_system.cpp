#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <span>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/ref_list.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joints.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_physics.h"

namespace engine {

namespace {

// Exact comparisons: any change made by game code, however small, is a teleport.
bool Same(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Same(Quat a, Quat b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

bool Live(const Behaviour* b) { return b && b->isActiveAndEnabled(); }

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
Vec3 Mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// Product of the local scales up the hierarchy. The transform's lossy scale is
// read back from the rotated world matrix and wobbles in the last bits as the
// object turns, which would look like a new shape every step.
Vec3 ChainScale(const Transform& t) {
    Vec3 s{1, 1, 1};
    for (const Transform* n = &t; n; n = n->parent()) s = Mul(s, n->localScale());
    return s;
}

// A callback that throws is logged and the step goes on.
template <class F>
void Guarded(const char* what, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + " threw: " + e.what());
    } catch (...) {
        Log::Error(std::string(what) + " threw");
    }
}

// Behaviours that hear about `collider`: those on its object and, when its
// body sits on another object, those on the body's object. Into `out`, kept by
// the caller from event to event: a car's trigger hears every step.
const std::vector<Ref<Behaviour>>& Listeners(const Collider& collider, std::vector<Ref<Behaviour>>& out) {
    out.clear();
    auto collect = [&](const GameObject& go) {
        for (const auto& c : go.components())
            if (auto* b = ComponentCast<Behaviour>(c.get())) out.emplace_back(b);
    };
    collect(collider.gameObject());
    if (Rigidbody* rb = collider.attachedRigidbody(); rb && &rb->gameObject() != &collider.gameObject())
        collect(rb->gameObject());
    return out;
}

// Pose of `t`'s point `localCenter` (scaled by the object) with `localRotation`,
// relative to `body` (unscaled) or in the world. Below a body it is composed
// from the local values only, so that it changes only when they do; a world
// round trip would wobble with the body's motion and rebuild colliders.
void RelativePose(const Transform& t, Vec3 localCenter, Quat localRotation, const Rigidbody* body, Vec3& position,
                  Quat& rotation) {
    const Transform* top = body ? &body->transform() : nullptr;
    if (top && t.IsChildOf(*top)) {
        Vec3 p = localCenter;
        Quat r = localRotation;
        for (const Transform* n = &t; n != top; n = n->parent()) {
            p = n->localPosition() + n->localRotation() * Mul(n->localScale(), p);
            r = n->localRotation() * r;
        }
        position = Mul(ChainScale(*top), p);
        rotation = r.normalized();
        return;
    }
    Vec3 worldPos = t.position() + t.rotation() * Mul(localCenter, ChainScale(t));
    Quat worldRot = t.rotation() * localRotation;
    if (!top) {
        position = worldPos;
        rotation = worldRot;
        return;
    }
    Quat inv = Quat::Inverse(top->rotation());
    position = inv * (worldPos - top->position());
    rotation = (inv * worldRot).normalized();
}

// The newest change on the transforms that the pose and scale of a collider on
// `t` are derived from: every scale up to the root, and the poses below `top`
// (the body's transform, when `t` is it or sits under it) or, static, all poses.
// A collider whose body is not above it is always re-derived: UINT64_MAX, the
// answer only then. One walk up finds both the stamp and whether `top` is above.
std::uint64_t ChainStamp(const Transform& t, const Transform* top) {
    std::uint64_t newest = 0;
    bool posed = true;
    for (const Transform* n = &t; n; n = n->parent()) {
        if (n == top) posed = false;
        newest = std::max(newest, n->scaleStamp());
        if (posed) newest = std::max(newest, n->poseStamp());
    }
    return top && posed ? UINT64_MAX : newest;
}

// A world pose reads every pose and scale up to the root.
std::uint64_t WorldStamp(const Transform& t) {
    std::uint64_t newest = 0;
    for (const Transform* n = &t; n; n = n->parent()) newest = std::max({newest, n->poseStamp(), n->scaleStamp()});
    return newest;
}

bool SameShape(const ColliderDef& a, const ColliderDef& b) {
    return a.shape == b.shape && Same(a.size, b.size) && a.radius == b.radius && a.height == b.height &&
           a.direction == b.direction && Same(a.heightScale, b.heightScale);
}

bool SameMaterial(const PhysicMaterialDef& a, const PhysicMaterialDef& b) {
    return a.dynamicFriction == b.dynamicFriction && a.staticFriction == b.staticFriction &&
           a.bounciness == b.bounciness;
}

bool SameJointSettings(const JointDef& a, const JointDef& b) {
    return a.type == b.type && Same(a.anchor, b.anchor) && Same(a.axis, b.axis) &&
           (a.autoConfigureConnectedAnchor || Same(a.connectedAnchor, b.connectedAnchor)) &&
           a.useLimits == b.useLimits && a.minAngle == b.minAngle && a.maxAngle == b.maxAngle &&
           a.spring == b.spring && a.damper == b.damper && a.minDistance == b.minDistance &&
           a.maxDistance == b.maxDistance;
}

// The collider's definition: shape, scale, pose relative to `body`, layer, trigger, material.
ColliderDef Definition(const Collider& c, const ColliderDef& shape, const Rigidbody* body) {
    ColliderDef def = shape;
    const Transform& t = c.transform();
    const Vec3 scale = Abs(ChainScale(t));
    const float largest = std::max({scale.x, scale.y, scale.z});
    switch (def.shape) {
        case ColliderShape::Box: def.size = Mul(def.size, scale); break;
        case ColliderShape::Sphere: def.radius *= largest; break;
        case ColliderShape::Capsule: {
            const float axial[] = {scale.x, scale.y, scale.z};
            const int a = int(def.direction);
            def.height *= axial[a];
            def.radius *= std::max(axial[(a + 1) % 3], axial[(a + 2) % 3]);
            break;
        }
        case ColliderShape::ConvexMesh:
        case ColliderShape::TriangleMesh:
            for (Vec3& v : def.vertices) v = Mul(v, scale);
            break;
        case ColliderShape::HeightField: def.heightScale = Mul(def.heightScale, scale); break;
        case ColliderShape::Plane: break;
    }
    RelativePose(t, shape.center, shape.rotation, body, def.center, def.rotation);
    def.layer = std::clamp(c.gameObject().layer, 0, kLayerCount - 1);
    def.isTrigger = c.isTrigger;
    def.material = {c.dynamicFriction, c.staticFriction, c.bounciness};
    def.enabled = true;
    return def;
}

}  // namespace

PhysicsSystem::PhysicsSystem() = default;

PhysicsSystem::~PhysicsSystem() {
    for (const Ref<Rigidbody>& ref : bodies_)
        if (Rigidbody* rb = ref.Get()) rb->system_ = nullptr;
}

PhysicsSystem& PhysicsSystem::Get() { return Engine::Current().GetOrAddSubsystem<PhysicsSystem>(); }

PhysicsSystem* PhysicsSystem::Find() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->FindSubsystem<PhysicsSystem>() : nullptr;
}

void PhysicsSystem::AfterFixedUpdate(float fixedDeltaTime) { Step(fixedDeltaTime); }

void PhysicsSystem::BeginFrame() {
    for (const Ref<Rigidbody>& ref : bodies_) {
        Rigidbody* rb = ref.Get();
        if (!rb || !rb->shown_) continue;
        rb->shown_ = false;
        Transform& t = rb->transform();
        // Moved by game code since it was shown: that move stands (a teleport).
        if (!Same(t.position(), rb->shownPosition_) || !Same(t.rotation(), rb->shownRotation_)) continue;
        t.SetPositionAndRotation(rb->lastPosition_, rb->lastRotation_);
        rb->lastPosition_ = t.position();
        rb->lastRotation_ = t.rotation();
    }
}

void PhysicsSystem::AfterUpdate() {
    const float step = Time::fixedDeltaTime();
    const float alpha = step > 0 ? std::clamp((Time::time() - Time::fixedTime()) / step, 0.0f, 1.0f) : 1.0f;
    for (const Ref<Rigidbody>& ref : bodies_) {
        Rigidbody* rb = ref.Get();
        if (!rb || !rb->interpolate || !rb->hasPrevious_ || rb->isKinematic || !world_.IsValid(rb->body_)) continue;
        Transform& t = rb->transform();
        if (!Same(t.position(), rb->lastPosition_) || !Same(t.rotation(), rb->lastRotation_)) continue;  // moved
        t.SetPositionAndRotation(Vec3::Lerp(rb->previousPosition_, rb->lastPosition_, alpha),
                                 Quat::Slerp(rb->previousRotation_, rb->lastRotation_, alpha));
        rb->shown_ = true;
        rb->shownPosition_ = t.position();
        rb->shownRotation_ = t.rotation();
    }
}

void PhysicsSystem::Step(float dt) {
    Sync();
    world_.Step(dt);
    WriteBack();
    Deliver();
}

void PhysicsSystem::Sync() {
    if (structureChanged_) Rebuild();
    SyncBodies();
    SyncColliders();
    SyncJoints();
    SyncWheels();
}

void PhysicsSystem::SyncShapes() {
    if (structureChanged_) Rebuild();
    SyncBodies();
    SyncColliders();
}

void PhysicsSystem::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask, QueryTriggers triggers,
                               const Rigidbody* ignore, std::vector<RayHit>& out) {
    SyncShapes();
    // The world leaves out all of the body's colliders, which are those below
    // it unless a stray is about; then they are sorted out here.
    const bool sortOut = ignore && strays_;
    world_.RaycastAll(ray, maxDistance, queryHits_, mask, triggers, ignore && !sortOut ? ignore->body_ : BodyId{});
    out.clear();
    for (const RaycastHit& hit : queryHits_) {
        Collider* c = FindCollider(hit.collider);
        if (sortOut && c && c->body_.Get() == ignore && c->transform().IsChildOf(ignore->transform())) continue;
        out.push_back(RayHit{hit.point, hit.normal, hit.distance, Ref<Collider>(c)});
    }
}

Collider* PhysicsSystem::FindCollider(ColliderId id) const {
    if (!id || id.index >= owners_.size() || owners_[id.index].generation != id.generation) return nullptr;
    return owners_[id.index].collider.Get();
}

// --- registration -----------------------------------------------------------

void PhysicsSystem::Add(Rigidbody& body) {
    AddOnce(bodies_, body);
    body.system_ = this;
    structureChanged_ = true;
}

void PhysicsSystem::Remove(Rigidbody& body) {
    RemoveAndPrune(bodies_, body);
    body.system_ = nullptr;
    if (body.body_) {
        // The world drops the body's colliders, wheels and joints with it; wheels
        // and joints find their handles stale and attach again in Rebuild.
        world_.DestroyBody(body.body_);
        body.body_ = {};
        // Colliders let go of theirs here, so that a held handle is a live one.
        for (const Ref<Collider>& ref : colliders_)
            if (Collider* c = ref.Get(); c && c->id_ && !world_.IsValid(c->id_)) DestroyCollider(*c);
    }
    structureChanged_ = true;
}

void PhysicsSystem::Add(Collider& collider) {
    AddOnce(colliders_, collider);
    structureChanged_ = true;
}

void PhysicsSystem::Remove(Collider& collider) {
    RemoveAndPrune(colliders_, collider);
    DestroyCollider(collider);
}

void PhysicsSystem::Add(Joint& joint) {
    AddOnce(joints_, joint);
    structureChanged_ = true;
}

void PhysicsSystem::Remove(Joint& joint) {
    RemoveAndPrune(joints_, joint);
    world_.DestroyJoint(joint.id_);
    joint.id_ = {};
}

void PhysicsSystem::Add(WheelPhysics& wheel) {
    AddOnce(wheels_, wheel);
    structureChanged_ = true;
}

void PhysicsSystem::Remove(WheelPhysics& wheel) {
    RemoveAndPrune(wheels_, wheel);
    if (const WheelState* st = world_.FindWheelState(wheel.id_)) wheel.last_ = *st;
    world_.DestroyWheel(wheel.id_);
    wheel.id_ = {};
    wheel.body_.Reset();
}

void PhysicsSystem::Add(WheelCollider& wheel) {
    AddOnce(simpleWheels_, wheel);
    structureChanged_ = true;
}

void PhysicsSystem::Remove(WheelCollider& wheel) {
    RemoveAndPrune(simpleWheels_, wheel);
    if (const WheelState* st = world_.FindWheelState(wheel.id_)) wheel.last_ = *st;
    world_.DestroyWheel(wheel.id_);
    wheel.id_ = {};
    wheel.body_.Reset();
}

// --- structure --------------------------------------------------------------

Rigidbody* PhysicsSystem::BodyFor(const Behaviour& component) const {
    for (const Transform* t = &component.transform(); t; t = t->parent()) {
        Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
        if (Live(rb) && world_.IsValid(rb->body_)) return rb;
    }
    return nullptr;
}

void PhysicsSystem::Rebuild() {
    structureChanged_ = false;
    std::erase_if(bodies_, [](const Ref<Rigidbody>& r) { return !r; });
    std::erase_if(colliders_, [](const Ref<Collider>& r) { return !r; });
    std::erase_if(joints_, [](const Ref<Joint>& r) { return !r; });
    std::erase_if(wheels_, [](const Ref<WheelPhysics>& r) { return !r; });
    std::erase_if(simpleWheels_, [](const Ref<WheelCollider>& r) { return !r; });

    for (const Ref<Rigidbody>& ref : bodies_) {
        Rigidbody& rb = *ref;
        if (world_.IsValid(rb.body_)) continue;
        const Transform& t = rb.transform();
        BodyDef def;
        def.position = t.position();
        def.rotation = t.rotation();
        def.mass = rb.mass;
        def.drag = rb.drag;
        def.angularDrag = rb.angularDrag;
        def.useGravity = rb.useGravity;
        def.isKinematic = rb.isKinematic;
        def.canSleep = rb.canSleep;
        def.constraints = std::uint32_t(rb.constraints);
        rb.body_ = world_.CreateBody(def);
        rb.sentMass_ = rb.mass;
        rb.sentDrag_ = rb.drag;
        rb.sentAngularDrag_ = rb.angularDrag;
        rb.sentGravity_ = rb.useGravity;
        rb.sentKinematic_ = rb.isKinematic;
        rb.sentCanSleep_ = rb.canSleep;
        rb.sentConstraints_ = rb.constraints;
        rb.lastPosition_ = def.position;
        rb.lastRotation_ = def.rotation;
    }
    for (const Ref<Collider>& ref : colliders_) {
        Collider& c = *ref;
        Rigidbody* want = BodyFor(c);
        if (world_.IsValid(c.id_) && c.body_.Get() == want) continue;
        DestroyCollider(c);
        CreateCollider(c, want);
    }
    // Custom centres of mass given before the body existed. Only when they differ:
    // moving the centre rebuilds the body, which restarts its contact pairs.
    for (const Ref<Rigidbody>& ref : bodies_)
        if (ref->customCom_ && world_.IsValid(ref->body_) &&
            (world_.GetCenterOfMass(ref->body_) - ref->com_).sqrMagnitude() > 1e-12f)
            world_.SetCenterOfMass(ref->body_, ref->com_);

    auto attachWheel = [&](auto& wheel) {
        Rigidbody* want = BodyFor(wheel);
        if (world_.IsValid(wheel.id_) && wheel.body_.Get() == want) return;
        world_.DestroyWheel(wheel.id_);
        wheel.id_ = {};
        wheel.body_ = want;
        if (!want) return;   // a wheel without a body waits for one
        WheelDef def;
        wheel.Describe(def);
        def.body = want->body_;
        RelativePose(wheel.transform(), {}, Quat::identity, want, def.localPosition, def.localRotation);
        wheel.mountStamp_ = 0;   // derived again on the next sync
        wheel.id_ = world_.CreateWheel(def);
    };
    for (const Ref<WheelPhysics>& ref : wheels_) attachWheel(*ref);
    for (const Ref<WheelCollider>& ref : simpleWheels_) attachWheel(*ref);
    // Joints are (re)built in SyncJoints, after the bodies took their poses.
}

void PhysicsSystem::CreateCollider(Collider& c, Rigidbody* body) {
    ColliderDef shape;
    c.DescribeShape(shape);
    ColliderDef def = Definition(c, shape, body);
    c.id_ = world_.CreateCollider(def, body ? body->body_ : BodyId{});
    c.body_ = body;
    c.shapeChanged_ = false;
    c.syncedStamp_ = 0;   // derived once more on the next sync
    def.vertices.clear();   // kept only for comparisons of the cheap fields
    def.triangles.clear();
    def.heights.clear();
    c.sent_ = std::move(def);
    if (!c.id_) {
        // Left out until its shape or the hierarchy changes; not retried every step.
        c.body_.Reset();
        Log::Error("physics: collider on \"" + c.gameObject().name + "\" has invalid shape data and is left out");
        return;
    }
    if (owners_.size() <= c.id_.index) owners_.resize(c.id_.index + 1);
    owners_[c.id_.index] = {c.id_.generation, Ref<Collider>(&c)};
}

void PhysicsSystem::DestroyCollider(Collider& c) {
    if (c.id_ && c.id_.index < owners_.size() && owners_[c.id_.index].generation == c.id_.generation)
        owners_[c.id_.index] = {};
    world_.DestroyCollider(c.id_);
    c.id_ = {};
    c.body_.Reset();
}

// --- per-step synchronisation ----------------------------------------------

void PhysicsSystem::SyncBodies() {
    for (const Ref<Rigidbody>& ref : bodies_)
        if (Rigidbody* rb = ref.Get()) SyncBody(*rb);
}

void PhysicsSystem::SyncBody(Rigidbody& body) {
    if (world_.IsValid(body.body_)) PushBody(body);
}

PhysicsWorld* PhysicsSystem::WorldFor(Rigidbody& body) {
    if (world_.IsValid(body.body_)) {
        PushBody(body);
        return &world_;
    }
    // A body added this frame joins the world on first use.
    Sync();
    return world_.IsValid(body.body_) ? &world_ : nullptr;
}

void PhysicsSystem::PushBody(Rigidbody& body) {
    Rigidbody* rb = &body;
    {
        const BodyId id = rb->body_;
        if (rb->mass != rb->sentMass_) world_.SetMass(id, rb->sentMass_ = rb->mass);
        if (rb->drag != rb->sentDrag_) world_.SetDrag(id, rb->sentDrag_ = rb->drag);
        if (rb->angularDrag != rb->sentAngularDrag_) world_.SetAngularDrag(id, rb->sentAngularDrag_ = rb->angularDrag);
        if (rb->useGravity != rb->sentGravity_) world_.SetUseGravity(id, rb->sentGravity_ = rb->useGravity);
        if (rb->isKinematic != rb->sentKinematic_) world_.SetKinematic(id, rb->sentKinematic_ = rb->isKinematic);
        if (rb->canSleep != rb->sentCanSleep_) world_.SetCanSleep(id, rb->sentCanSleep_ = rb->canSleep);
        if (rb->constraints != rb->sentConstraints_)
            world_.SetConstraints(id, std::uint32_t(rb->sentConstraints_ = rb->constraints));
        const Transform& t = rb->transform();
        if (WorldStamp(t) > rb->syncedStamp_) {
            rb->syncedStamp_ = Transform::CurrentChangeStamp();
            const Vec3 p = t.position();
            const Quat q = t.rotation();
            // An interpolated pose on show is not a move of the body.
            if (rb->shown_ && Same(p, rb->shownPosition_) && Same(q, rb->shownRotation_)) return;
            if (!Same(p, rb->lastPosition_) || !Same(q, rb->lastRotation_)) {
                world_.SetPose(id, p, q);
                rb->lastPosition_ = p;
                rb->lastRotation_ = q;
                rb->hasPrevious_ = false;   // no sliding across a teleport
                rb->shown_ = false;
            }
        }
    }
}

void PhysicsSystem::SyncColliders() {
    strays_ = false;
    for (const Ref<Collider>& ref : colliders_)
        if (Collider* c = ref.Get()) SyncCollider(*c);
    if (structureChanged_) Rebuild();
}

void PhysicsSystem::SyncCollider(Collider& collider) {
    Collider* c = &collider;
    if (!c->id_) {
        // Its body went (or it never built): attach again.
        if (c->body_) structureChanged_ = true;
        return;
    }
    Rigidbody* body = c->body_.Get();
    // Pose and scale are derived only when a transform they come from or the
    // shape's own values changed: static scenery is never re-posed. Meshes and
    // height fields are compared only on request: copying them each step costs.
    const std::uint64_t stamp = ChainStamp(c->transform(), body ? &body->transform() : nullptr);
    if (stamp == UINT64_MAX && body) strays_ = true;
    const bool moved = stamp > c->syncedStamp_;
    if ((c->shapeChanged_ || moved || c->ShapeDiffers(c->described_)) && !Rederive(*c, body)) return;
    const int layer = std::clamp(c->gameObject().layer, 0, kLayerCount - 1);
    if (layer != c->sent_.layer) world_.SetColliderLayer(c->id_, c->sent_.layer = layer);
    if (c->isTrigger != c->sent_.isTrigger) world_.SetColliderTrigger(c->id_, c->sent_.isTrigger = c->isTrigger);
    const PhysicMaterialDef material{c->dynamicFriction, c->staticFriction, c->bounciness};
    if (!SameMaterial(material, c->sent_.material)) world_.SetColliderMaterial(c->id_, c->sent_.material = material);
}

// Out of line: the definitions it builds would weigh on the check above,
// which is all most colliders need. False when the collider was rebuilt.
bool PhysicsSystem::Rederive(Collider& collider, Rigidbody* body) {
    Collider* c = &collider;
    const std::uint64_t stamp = Transform::CurrentChangeStamp();
    ColliderDef shape;
    const bool cheap = c->CheapShape();
    if (cheap) c->DescribeShape(shape);
    ColliderDef def = Definition(*c, shape, body);
    if (c->shapeChanged_ || (cheap && !SameShape(def, c->sent_))) {
        DestroyCollider(*c);
        CreateCollider(*c, body);
        return false;
    }
    if (!Same(def.center, c->sent_.center) || !Same(def.rotation, c->sent_.rotation)) {
        world_.SetColliderPose(c->id_, def.center, def.rotation);
        c->sent_.center = def.center;
        c->sent_.rotation = def.rotation;
    }
    c->described_ = std::move(shape);
    c->syncedStamp_ = stamp;
    return true;
}

void PhysicsSystem::SyncForQuery(Collider& collider) {
    if (structureChanged_ || !world_.IsValid(collider.id_)) {
        SyncShapes();
        return;
    }
    if (Rigidbody* body = collider.body_.Get()) SyncBody(*body);
    SyncCollider(collider);
    if (structureChanged_) Rebuild();
}

void PhysicsSystem::SyncJoints() {
    std::erase_if(joints_, [](const Ref<Joint>& r) { return !r; });
    for (const Ref<Joint>& ref : joints_) {
        Joint& j = *ref;
        Rigidbody* own = j.gameObject().GetComponent<Rigidbody>();
        Rigidbody* other = j.connectedBody.Get();
        if (!Live(own) || !world_.IsValid(own->body_)) {
            world_.DestroyJoint(j.id_);
            j.id_ = {};
            continue;
        }
        JointDef def;
        j.Describe(def);
        def.body = own->body_;
        def.connectedBody = Live(other) && other != own ? other->body_ : BodyId{};
        def.anchor = j.anchor;
        def.axis = j.axis;
        def.autoConfigureConnectedAnchor = j.autoConfigureConnectedAnchor;
        def.connectedAnchor = j.connectedAnchor;
        const bool connectedChanged = def.connectedBody != j.sent_.connectedBody;
        if (!world_.IsValid(j.id_) || !SameJointSettings(def, j.sent_)) {
            world_.DestroyJoint(j.id_);
            j.id_ = world_.CreateJoint(def);
        } else if (connectedChanged) {
            world_.SetJointAutoConfigure(j.id_, def.autoConfigureConnectedAnchor);
            world_.SetJointConnectedBody(j.id_, def.connectedBody);
        } else if (def.autoConfigureConnectedAnchor != j.sent_.autoConfigureConnectedAnchor) {
            world_.SetJointAutoConfigure(j.id_, def.autoConfigureConnectedAnchor);
        }
        j.sent_ = def;
    }
}

void PhysicsSystem::SyncWheels() {
    auto sync = [&](auto& wheel) {
        Rigidbody* body = wheel.body_.Get();
        if (!body || !world_.IsValid(wheel.id_)) {
            if (wheel.id_ || body) structureChanged_ = true;
            return;
        }
        // Described over the world's own definition: the fields the wheel does
        // not describe keep the defaults it was created with, and the grips,
        // the same objects step after step, are not copied.
        WheelDef& def = *world_.EditWheel(wheel.id_);
        wheel.Describe(def);
        // The mount is derived only when a transform it comes from changed.
        if (ChainStamp(wheel.transform(), &body->transform()) > wheel.mountStamp_) {
            wheel.mountStamp_ = Transform::CurrentChangeStamp();
            RelativePose(wheel.transform(), {}, Quat::identity, body, wheel.mountPosition_, wheel.mountRotation_);
        }
        def.localPosition = wheel.mountPosition_;
        def.localRotation = wheel.mountRotation_;
    };
    for (const Ref<WheelPhysics>& ref : wheels_)
        if (ref) sync(*ref);
    for (const Ref<WheelCollider>& ref : simpleWheels_)
        if (ref) sync(*ref);
    if (structureChanged_) Rebuild();
}

void PhysicsSystem::WriteBack() {
    for (const Ref<Rigidbody>& ref : bodies_) {
        Rigidbody* rb = ref.Get();
        if (!rb || !world_.IsValid(rb->body_) || rb->isKinematic) continue;
        Transform& t = rb->transform();
        rb->previousPosition_ = rb->lastPosition_;
        rb->previousRotation_ = rb->lastRotation_;
        rb->hasPrevious_ = true;
        t.SetPositionAndRotation(world_.GetPosition(rb->body_), world_.GetRotation(rb->body_));
        rb->lastPosition_ = t.position();
        rb->lastRotation_ = t.rotation();
        rb->syncedStamp_ = Transform::CurrentChangeStamp();
    }
    for (const Ref<WheelPhysics>& ref : wheels_) {
        WheelPhysics* wheel = ref.Get();
        if (!wheel) continue;
        const WheelState* st = world_.FindWheelState(wheel->id_);
        if (!st) continue;
        wheel->last_ = *st;
        if (Transform* visual = wheel->visualWheel.Get()) PoseVisual(*wheel, *visual, *st);
    }
    for (const Ref<WheelCollider>& ref : simpleWheels_)
        if (WheelCollider* wheel = ref.Get())
            if (const WheelState* st = world_.FindWheelState(wheel->id_)) wheel->last_ = *st;
}

void PhysicsSystem::PoseVisual(WheelPhysics& wheel, Transform& visual, const WheelState& st) {
    // Below the body, the local pose follows from the pose relative to the body
    // and the parent's, without a world pose taken back through the parent's inverse.
    Rigidbody* body = wheel.body_.Get();
    Transform* parent = visual.parent();
    const std::uint64_t stamp = body && parent ? ChainStamp(*parent, &body->transform()) : UINT64_MAX;
    if (stamp != UINT64_MAX) {   // the parent is the body or below it
        if (parent != wheel.visualParent_ || stamp > wheel.visualParentStamp_) {
            wheel.visualParent_ = parent;
            wheel.visualParentStamp_ = Transform::CurrentChangeStamp();
            const Vec3 scale = ChainScale(*parent);
            wheel.visualParentUnscaled_ = scale.x == 1 && scale.y == 1 && scale.z == 1;
            Quat rotation;
            RelativePose(*parent, {}, Quat::identity, body, wheel.visualParentPosition_, rotation);
            wheel.visualParentInverse_ = Quat::Inverse(rotation);
        }
        if (wheel.visualParentUnscaled_) {
            const Quat& inverse = wheel.visualParentInverse_;
            visual.SetLocalPositionAndRotation(inverse * (st.visualLocalPosition - wheel.visualParentPosition_),
                                               inverse * st.visualLocalRotation);
            return;
        }
    }
    visual.SetPositionAndRotation(st.visualPosition, st.visualRotation);
}

// --- callbacks --------------------------------------------------------------

void PhysicsSystem::Deliver() {
    // A callback that steps the world again delivers that step from buffers of
    // its own; the outer delivery's stay untouched under it.
    if (delivering_) {
        DeliveryBuffers nested;
        Deliver(nested);
        return;
    }
    delivering_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{delivering_};
    Deliver(delivery_);
}

void PhysicsSystem::Deliver(DeliveryBuffers& buffers) {
    // Copies: callbacks may add, remove or query colliders. Assigned over the
    // kept events, so that their contact lists keep their room from step to step.
    const std::span<const CollisionEvent> worldCollisions = world_.CollisionEvents();
    const std::span<const TriggerEvent> worldTriggers = world_.TriggerEvents();
    buffers.collisions.assign(worldCollisions.begin(), worldCollisions.end());
    buffers.triggers.assign(worldTriggers.begin(), worldTriggers.end());
    std::vector<Ref<Behaviour>>& listeners = buffers.listeners;   // one event's, refilled for the next
    Collision& collision = buffers.collision;

    for (const CollisionEvent& e : buffers.collisions) {
        const Ref<Collider> a = FindCollider(e.colliderA), b = FindCollider(e.colliderB);
        auto send = [&](const Ref<Collider>& self, const Ref<Collider>& other, float sign) {
            Collider* me = self.Get();
            Collider* them = other.Get();
            if (!me || !them) return;
            collision.collider = them;
            collision.rigidbody = them->attachedRigidbody();
            collision.gameObject = &them->gameObject();
            collision.transform = &them->transform();
            collision.relativeVelocity = e.relativeVelocity * sign;
            collision.impulse = e.impulse * sign;
            collision.contacts.clear();
            for (const ContactPoint& p : e.contacts)
                collision.contacts.push_back({p.point, p.normal * sign, me, them, p.separation});
            for (const Ref<Behaviour>& listener : Listeners(*me, listeners)) {
                Behaviour* target = listener.Get();
                if (!Live(target) || !self || !other) continue;
                switch (e.phase) {
                    case ContactPhase::Enter:
                        Guarded("OnCollisionEnter", [&] { target->OnCollisionEnter(collision); });
                        break;
                    case ContactPhase::Stay:
                        Guarded("OnCollisionStay", [&] { target->OnCollisionStay(collision); });
                        break;
                    case ContactPhase::Exit:
                        Guarded("OnCollisionExit", [&] { target->OnCollisionExit(collision); });
                        break;
                }
            }
        };
        send(a, b, 1);
        send(b, a, -1);
    }

    for (const TriggerEvent& e : buffers.triggers) {
        const Ref<Collider> a = FindCollider(e.colliderA), b = FindCollider(e.colliderB);
        auto send = [&](const Ref<Collider>& self, const Ref<Collider>& other) {
            Collider* me = self.Get();
            if (!me || !other) return;
            for (const Ref<Behaviour>& listener : Listeners(*me, listeners)) {
                Behaviour* target = listener.Get();
                Collider* them = other.Get();
                if (!Live(target) || !them) continue;
                switch (e.phase) {
                    case ContactPhase::Enter: Guarded("OnTriggerEnter", [&] { target->OnTriggerEnter(*them); }); break;
                    case ContactPhase::Stay: Guarded("OnTriggerStay", [&] { target->OnTriggerStay(*them); }); break;
                    case ContactPhase::Exit: Guarded("OnTriggerExit", [&] { target->OnTriggerExit(*them); }); break;
                }
            }
        };
        send(a, b);
        send(b, a);
    }
}

}  // namespace engine
