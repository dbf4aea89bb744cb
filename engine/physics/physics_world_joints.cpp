// Joints: fixed and hinge joints are Bullet constraints; the spring joint is a
// force of our own between the two anchors, so that its rest range and damper
// read as the game defines them.

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/physics/internal/world_impl.h"

namespace engine {

using namespace physics_internal;

namespace {

btTransform Translate(const btVector3& v) { return btTransform(btQuaternion::getIdentity(), v); }

// A frame at `pivot` whose z axis is `axis` (both in the same space).
btTransform FrameOnAxis(const btVector3& pivot, btVector3 axis) {
    // A zero axis cannot be normalised, so it falls back to x.
    if (axis.fuzzyZero()) axis.setValue(1, 0, 0);
    axis.normalize();
    // Bullet's hinge turns about the frames' z axis.
    btVector3 p, q;
    // p and q complete a right-handed basis around the axis. The matrix is filled row by row,
    // which makes p, q and axis its columns.
    btPlaneSpace1(axis, p, q);
    btMatrix3x3 basis(p.x(), q.x(), axis.x(), p.y(), q.y(), axis.y(), p.z(), q.z(), axis.z());
    return btTransform(basis, pivot);
}

}  // namespace

// Drops the old constraint and builds a new one from the definition and the bodies' current poses.
// It leaves no constraint when the owning body is gone or the joint is a spring. The old one
// leaves the world before it is freed, because the world holds only a raw pointer to it.
void PhysicsWorld::Impl::BuildJoint(Joint& j) {
    if (j.constraint) {
        world.removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    Body* a = bodies.Get(j.def.body);
    if (!a) return;
    Body* b = bodies.Get(j.def.connectedBody);
    btTransform originA = OriginTransform(*a);
    btTransform originB = b ? OriginTransform(*b) : btTransform::getIdentity();
    // The anchor's world point, expressed in the connected body's origin frame. With unrotated
    // bodies at (0, 2, 0) and (1, 0, 0), anchor (0, 1, 0) lies at world (0, 3, 0) and gives a
    // connected anchor of (-1, 3, 0). With no connected body it is the world point itself.
    if (j.def.autoConfigureConnectedAnchor) {
        btVector3 worldAnchor = originA * ToBt(j.def.anchor);
        j.def.connectedAnchor = FromBt(originB.inverse() * worldAnchor);
    }
    // Springs leave only now, after the anchor update, because ApplySpringJoints reads both
    // anchors from the definition.
    if (j.def.type == JointType::Spring) return;
    // Frames in each body's centre-of-mass frame, as Bullet wants them.
    btVector3 pivotA = ToBt(j.def.anchor) - a->comLocal;
    btVector3 pivotB = ToBt(j.def.connectedAnchor) - (b ? b->comLocal : btVector3(0, 0, 0));
    btVector3 axisA = ToBt(j.def.axis);
    // The connected frame keeps the current relative orientation.
    btQuaternion relative = (b ? originB.getRotation().inverse() : btQuaternion::getIdentity()) * originA.getRotation();
    btVector3 axisB = quatRotate(relative, axisA);
    btRigidBody& fixed = btTypedConstraint::getFixedBody();
    btRigidBody& rbB = b ? *b->rb : fixed;
    if (j.def.type == JointType::Fixed) {
        btTransform frameA = Translate(pivotA);
        btTransform frameB(relative, pivotB);
        j.constraint = std::make_unique<btFixedConstraint>(*a->rb, rbB, frameA, frameB);
    } else {
        btTransform frameA = FrameOnAxis(pivotA, axisA);
        btTransform frameB = FrameOnAxis(pivotB, axisB);
        auto hinge = std::make_unique<btHingeConstraint>(*a->rb, rbB, frameA, frameB);
        if (j.def.useLimits) {
            // Mirroring the frame turns angles the other way.
            float lo = -j.def.maxAngle * SIMD_RADS_PER_DEG, hi = -j.def.minAngle * SIMD_RADS_PER_DEG;
            hinge->setLimit(lo, hi);
        }
        j.constraint = std::move(hinge);
    }
    // The flag turns off collisions between the two joined bodies.
    world.addConstraint(j.constraint.get(), true);
}

// Refreshes the constraints whose pivots depend on this body's centre of mass. It scans the whole
// pool because a body's own list holds only the joints it owns, not those that merely connect to
// it.
void PhysicsWorld::Impl::RebuildJointsOf(Body& body) {
    for (std::uint32_t i = 1; i < joints.Capacity(); ++i) {
        Joint* j = joints.AtIndex(i);
        if (!j || (j->def.body != body.id && j->def.connectedBody != body.id)) continue;
        if (j->def.type == JointType::Spring) continue;   // anchors are in origin frames, unaffected
        bool automatic = j->def.autoConfigureConnectedAnchor;
        j->def.autoConfigureConnectedAnchor = false;      // keep the anchors, only rebuild the frames
        BuildJoint(*j);
        j->def.autoConfigureConnectedAnchor = automatic;
    }
}

void PhysicsWorld::Impl::ApplySpringJoints(float dt) {
    for (std::uint32_t i = 1; i < joints.Capacity(); ++i) {
        Joint* j = joints.AtIndex(i);
        if (!j || j->def.type != JointType::Spring) continue;
        Body* a = bodies.Get(j->def.body);
        if (!a) continue;
        Body* b = bodies.Get(j->def.connectedBody);
        btVector3 pa = OriginTransform(*a) * ToBt(j->def.anchor);
        btVector3 pb = b ? OriginTransform(*b) * ToBt(j->def.connectedAnchor) : ToBt(j->def.connectedAnchor);
        btVector3 d = pb - pa;
        float length = float(d.length());
        // Keeps 0 <= lo <= hi even for a negative minimum or a maximum below the minimum.
        float lo = std::max(0.0f, j->def.minDistance), hi = std::max(lo, j->def.maxDistance);
        // Signed distance outside the rest range. For a range of 1 to 2, length 2.5 gives 0.5, 0.4
        // gives -0.6 and 1.5 gives 0, where the damper is idle too.
        float stretch = length > hi ? length - hi : (length < lo ? length - lo : 0);
        if (stretch == 0 || length < 1e-6f) continue;
        btVector3 dir = d / length;
        btVector3 ra = pa - a->rb->getCenterOfMassPosition();
        btVector3 rb = b ? pb - b->rb->getCenterOfMassPosition() : btVector3(0, 0, 0);
        // How readily the anchor moves along dir per unit impulse, turning included. The world and
        // kinematic bodies count as infinitely heavy.
        auto inverseMass = [&](const Body* body, const btVector3& r) {
            if (!body || body->kinematic) return 0.0f;
            btVector3 arm = r.cross(dir);
            return float(body->rb->getInvMass() + (body->rb->getInvInertiaTensorWorld() * arm).dot(arm));
        };
        float k = inverseMass(a, ra) + inverseMass(b, rb);
        // Neither end can move, and the division below would fail.
        if (k <= 0) continue;
        float mass = 1 / k;
        btVector3 va = a->rb->getVelocityInLocalPoint(ra);
        btVector3 vb = b ? b->rb->getVelocityInLocalPoint(rb) : btVector3(0, 0, 0);
        float separating = float((vb - va).dot(dir));
        // Exact statics for ordinary settings; a spring or damper too stiff for the
        // step is softened to the stiffest that stays stable, instead of blowing up.
        float spring = std::max(0.0f, j->def.spring), damper = std::max(0.0f, j->def.damper);
        // With an effective mass of 10 kg and a 0.02 s step, the caps are 12500 N/m and 250 N·s/m.
        spring = std::min(spring, 0.5f * mass / (dt * dt));
        damper = std::min(damper, 0.5f * mass / dt);
        // Either sign is allowed: anchors closing fast enough are pushed apart by the damper even
        // while the joint is stretched.
        float impulse = (spring * stretch + damper * separating) * dt;   // pulls a toward b
        btVector3 force = dir * (impulse / dt);
        if (!a->kinematic) {
            a->rb->applyForce(force, ra);
            // A sleeping body would not respond to the force.
            a->rb->activate(true);
        }
        if (b && !b->kinematic) {
            b->rb->applyForce(-force, rb);
            b->rb->activate(true);
        }
    }
}

JointId PhysicsWorld::CreateJoint(const JointDef& def) {
    Body* a = impl_->bodies.Get(def.body);
    if (!a) {
        assert(!"CreateJoint: the joint needs a valid body");
        return {};
    }
    if (def.connectedBody == def.body) {
        assert(!"CreateJoint: a joint cannot connect a body to itself");
        return {};
    }
    Joint j;
    j.def = def;
    // A stale connected body is replaced by the world instead of failing the call.
    if (def.connectedBody && !impl_->bodies.Get(def.connectedBody)) j.def.connectedBody = {};
    JointId id = impl_->joints.Add(std::move(j));
    Joint& joint = *impl_->joints.Get(id);
    joint.id = id;
    // Only the owning body lists the joint; DestroyJoint erases it from that same list.
    a->joints.push_back(id);
    impl_->BuildJoint(joint);
    return id;
}

void PhysicsWorld::DestroyJoint(JointId id) {
    Joint* j = impl_->joints.Get(id);
    if (!j) return;
    // Must come before the joint leaves the pool, or the world would keep a pointer to a freed
    // constraint.
    if (j->constraint) impl_->world.removeConstraint(j->constraint.get());
    if (Body* a = impl_->bodies.Get(j->def.body)) std::erase(a->joints, id);
    impl_->joints.Remove(id);
}

bool PhysicsWorld::IsValid(JointId id) const { return impl_->joints.Get(id) != nullptr; }

void PhysicsWorld::SetJointConnectedBody(JointId id, BodyId connected) {
    Joint* j = impl_->joints.Get(id);
    if (!j) {
        assert(!"SetJointConnectedBody: joint handle is empty or stale");
        return;
    }
    // The joint's own body or a stale one falls back to the world here, whereas CreateJoint
    // refuses a self-connection.
    if (connected == j->def.body || (connected && !impl_->bodies.Get(connected))) connected = {};
    j->def.connectedBody = connected;
    // Without automatic anchors the connected anchor keeps its numbers, now read in the new body's
    // frame.
    impl_->BuildJoint(*j);
}

void PhysicsWorld::SetJointAutoConfigure(JointId id, bool automatic) {
    Joint* j = impl_->joints.Get(id);
    if (!j) {
        assert(!"SetJointAutoConfigure: joint handle is empty or stale");
        return;
    }
    j->def.autoConfigureConnectedAnchor = automatic;
    // Turning it off rebuilds nothing, so the last computed anchor stays in force.
    if (automatic) impl_->BuildJoint(*j);
}

// Returns a copy that carries the computed connected anchor, or a default definition for a stale
// id.
JointDef PhysicsWorld::GetJointDef(JointId id) const {
    const Joint* j = impl_->joints.Get(id);
    return j ? j->def : JointDef{};
}

}  // namespace engine
