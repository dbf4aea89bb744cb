// Ray-cast wheels. Each step, per body: every wheel casts its suspension ray
// and pushes the body up by its spring and damper; then the tyres' friction,
// the motors and the brakes are solved together as velocity constraints over
// the body and the wheel spins (sequential-impulse passes, stopped once a pass
// changes no contact velocity by more than kConverged, 1 mm/s), and the result
// is handed to Bullet as forces for its integration.
//
// Tyre model (TYRES.md): slips are angles in radians, atan of the slip ratio
// along the tyre and the slip angle across it, each normalised by its curve's
// extremum and combined. A tyre within its peak at the start of the step holds
// like static friction inside the friction ellipse of its two peaks; a sliding
// one gives the curve's force at its combined slip, split by the slip's
// direction, so a spinning tyre loses its side grip as a real one does. Both
// scale with the grip's force and slip coefficients. Explicit curve forces were
// rejected: at 50 Hz a stiff tyre on a light wheel overshoots and chatters, and
// a braked car would creep on its locked wheels.
//
// The motor is a speed-limited drive: it adds up to its torque until the spin
// reaches the motor's speed limit (the engine at its rev limit holds the wheel
// there) and never brakes a faster wheel. Brakes act on the spin only, toward
// zero and never past it, so even the hand brake's ~2e5 N·m cannot reverse a wheel.

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/physics/internal/world_impl.h"

namespace engine {

using namespace physics_internal;

namespace {

constexpr int kIterations = 8;
constexpr int kSuspensionIterations = 8;
// A pass whose largest velocity change at any contact is below this ends the solve.
constexpr float kConverged = 1e-3f;   // m/s
constexpr float kPi = 3.14159265358979f;

// A vector in four float lanes, the fourth unused. Sums and products run lane
// by lane, each lane rounded as btVector3's own operations round it, in one
// instruction for the three.
using Lanes = float __attribute__((vector_size(16)));

Lanes ToLanes(const btVector3& v) { return Lanes{v.x(), v.y(), v.z(), 0}; }
btVector3 FromLanes(Lanes l) { return {l[0], l[1], l[2]}; }

// In btVector3::dot's order: (x + y) + z.
float Dot(Lanes a, Lanes b) {
    const Lanes p = a * b;
    return p[0] + p[1] + p[2];
}

// A matrix by its columns in lanes. Each element of a product is summed as
// btMatrix3x3's own products sum it, (a0 * b0 + a1 * b1) + a2 * b2.
struct Columns {
    Lanes c[3];
};

Columns ColumnsOf(const btMatrix3x3& m) {
    Columns out;
    for (int j = 0; j < 3; ++j) out.c[j] = Lanes{m[0][j], m[1][j], m[2][j], 0};
    return out;
}

Lanes Times(const Columns& m, const btVector3& v) { return (m.c[0] * v[0] + m.c[1] * v[1]) + m.c[2] * v[2]; }

Columns Times(const Columns& a, const btMatrix3x3& b) {
    Columns out;
    for (int j = 0; j < 3; ++j) out.c[j] = Times(a, btVector3(b[0][j], b[1][j], b[2][j]));
    return out;
}

struct WheelWork {
    Wheel* wheel = nullptr;
    bool grounded = false;
    btVector3 contact, normal, up, fwd, side, rel;
    btVector3 heading, rayFrom, rayTo;   // the steered forward and the suspension ray
    btVector3 groundVelocity{0, 0, 0};
    PhysicsWorld::Impl::Body* groundBody = nullptr;
    float load = 0;
    float radius = 0.34f, inertia = 1;
    float spin = 0;            // rad/s during the solve
    float limitX = 0, limitY = 0;
    bool ellipse = false;      // holding: the two limits bound the force together
    float kx = 0, ky = 0, kz = 0;   // inverse effective masses
    // Per direction (along, across, up): the direction, the contact's angular
    // arm rel x dir, and the body's linear and angular velocity per unit
    // impulse along it, so that a pass costs dot products rather than matrix products.
    Lanes dir[3], arm[3], lin[3], ang[3];
    float groundAlong[3] = {0, 0, 0};   // the ground's velocity along each direction
    float px = 0, py = 0, pb = 0, pm = 0;
    // The motor's impulse this step, and the spin it drives toward when it has a speed limit.
    float motor = 0, motorTarget = 0;
    bool motorLimited = false;
    // Fixed through the passes: the brake's and the grip's impulse caps, and
    // kx for a wheel the brake holds (the spin takes no share).
    float brakeCap = 0, capX = 0, capY = 0, kxHeld = 0;
    // What an impulse across the tyre takes from the spin, as the general
    // update computes it: zero, but NaN for an infinite radius.
    float spinAcross = 0;
    float suspensionImpulse = 0;
    float length = 0;
    ColliderId groundCollider;
    void* groundUserData = nullptr;
};

// The length of (x, y) as glibc's hypotf gives it (the squares and their sum
// in double, one rounding), without the library call: a sixth of the
// friction solve went to it.
float Hypot(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::hypot(x, y);
    const double a = x, b = y;
    return float(std::sqrt(a * a + b * b));
}

// Whether Hypot(x, y) <= 1, without the root where the square shows it: the
// rounded root of a sum of at most 1 is at most 1.
bool WithinUnit(float x, float y) {
    if (std::isfinite(x) && std::isfinite(y)) {
        const double a = x, b = y;
        if (a * a + b * b <= 1) return true;
    }
    return Hypot(x, y) <= 1;
}

float Peak(const WheelFrictionCurve& c) { return std::max(0.0f, c.extremumValue * c.stiffness); }
float Extremum(const WheelFrictionCurve& c) { return std::max(1e-3f, c.extremumSlip); }

// The motor's impulse this pass: up to its torque, only while the spin is below the limit.
void SolveMotor(WheelWork& it) {
    const float torque = it.motor;
    if (torque == 0) return;
    float next = torque;
    if (it.motorLimited) {
        const float wanted = it.pm + (it.motorTarget - it.spin) * it.inertia;
        next = torque > 0 ? std::clamp(wanted, 0.0f, torque) : std::clamp(wanted, torque, 0.0f);
    }
    it.spin += (next - it.pm) / it.inertia;
    it.pm = next;
}

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

const Wheel::Mount& Wheel::MountNow() {
    if (!mount.valid || !SameBits(mount.localPosition, def.localPosition) ||
        !SameBits(mount.localRotation, def.localRotation)) {
        mount.valid = true;
        mount.localPosition = def.localPosition;
        mount.localRotation = def.localRotation;
        mount.rotation = def.localRotation.normalized();
        mount.up = mount.rotation * Vec3::up;
        mount.right = mount.rotation * Vec3::right;
        mount.frame = btTransform(ToBt(mount.rotation), ToBt(def.localPosition));
    }
    return mount;
}

const Wheel::Turn& Wheel::Turn::By(float degrees, Vec3 axis) {
    if (!valid || !SameBits(angle, degrees)) {
        valid = true;
        angle = degrees;
        rotation = Quat::AngleAxis(degrees, axis);
        basis = btMatrix3x3(ToBt(rotation));
    }
    return *this;
}

void PhysicsWorld::Impl::SolveWheels(float dt) {
    for (std::uint32_t i = 1; i < bodies.Capacity(); ++i) {
        Body* b = bodies.AtIndex(i);
        if (b && !b->wheels.empty()) SolveBodyWheels(*b, dt);
    }
}

void PhysicsWorld::Impl::SolveBodyWheels(Body& body, float dt) {
    btRigidBody& rb = *body.rb;
    const btTransform origin = OriginTransform(body);
    const btVector3 com = rb.getCenterOfMassPosition();
    const bool movable = !body.kinematic;
    const btScalar invMass = movable ? rb.getInvMass() : 0;
    const btMatrix3x3 invI = movable ? rb.getInvInertiaTensorWorld() : btMatrix3x3(0, 0, 0, 0, 0, 0, 0, 0, 0);
    const btVector3 linFactor = rb.getLinearFactor(), angFactor = rb.getAngularFactor();
    const btVector3 v0 = rb.getLinearVelocity(), w0 = rb.getAngularVelocity();
    btVector3 v = v0, w = w0;
    if (movable) {
        v += (rb.getTotalForce() * invMass + rb.getGravity()) * linFactor * dt;
        w += (invI * rb.getTotalTorque()) * angFactor * dt;
    }
    // The passes work on these lanes; v and w take them back after the passes.
    Lanes linear = ToLanes(v), angular = ToLanes(w);
    Lanes totalImpulse{0, 0, 0, 0}, totalAngular{0, 0, 0, 0};
    enum { kAlong = 0, kAcross = 1, kUp = 2 };
    auto prepare = [&](WheelWork& it, int d, const btVector3& dir) {
        const btVector3 arm = it.rel.cross(dir);
        const btVector3 turn = invI * arm;   // once for the velocity and the effective mass
        it.dir[d] = ToLanes(dir);
        it.arm[d] = ToLanes(arm);
        it.lin[d] = ToLanes(dir * invMass * linFactor);
        it.ang[d] = ToLanes(turn * angFactor);
        it.groundAlong[d] = float(it.groundVelocity.dot(dir));
        return float(invMass + turn.dot(arm));
    };
    // The contact's velocity along a direction, relative to the ground.
    auto along = [&](const WheelWork& it, int d) {
        return (Dot(linear, it.dir[d]) + Dot(angular, it.arm[d])) - it.groundAlong[d];
    };
    auto push = [&](WheelWork& it, int d, float dp) {
        linear += it.lin[d] * dp;
        angular += it.ang[d] * dp;
        totalImpulse += it.dir[d] * dp;
        totalAngular += it.arm[d] * dp;
    };

    // Room for sixteen wheels on the stack, each entry built only when a wheel
    // takes it: building all sixteen every step cost more than a wheel's ray.
    static_assert(std::is_trivially_destructible_v<WheelWork>);
    alignas(WheelWork) std::byte room[16 * sizeof(WheelWork)];
    std::vector<WheelWork> overflow;   // only for bodies with more than 16 wheels
    WheelWork* items = reinterpret_cast<WheelWork*>(room);
    std::size_t count = 0;
    if (body.wheels.size() > 16) {
        overflow.resize(body.wheels.size());
        items = overflow.data();
    }

    // Suspension rays: the broadphase is asked once for everything near the
    // body's rays, and each ray tests only those objects.
    btVector3 raysMin(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), raysMax = -raysMin;
    const Columns originBasis = ColumnsOf(origin.getBasis());
    for (WheelId id : body.wheels) {
        Wheel* wheel = wheels.Get(id);
        if (!wheel || !wheel->def.enabled) continue;
        const WheelDef& def = wheel->def;
        WheelWork& it = *new (&items[count++]) WheelWork;
        it.wheel = wheel;
        it.radius = std::max(0.01f, def.radius);
        it.inertia = 0.5f * std::max(0.1f, def.mass) * it.radius * it.radius;
        it.spin = std::isfinite(wheel->state.angularVelocity) ? wheel->state.angularVelocity : 0;
        it.motor = def.motorTorque * dt;
        it.motorLimited = def.motorSpeedLimit > 0;
        it.motorTarget = it.motor > 0 ? def.motorSpeedLimit : -def.motorSpeedLimit;
        it.brakeCap = std::max(0.0f, def.brakeTorque) * dt;
        const float travel = std::max(0.0f, def.suspensionTravel);
        // origin * mount, and the mount's frame steered.
        const btTransform& mount = wheel->MountNow().frame;
        const Columns frame = Times(originBasis, mount.getBasis());
        const Columns steered = Times(frame, wheel->steer.By(def.steerAngle, Vec3::up).basis);
        it.up = FromLanes(Times(frame, btVector3(0, 1, 0)));
        it.heading = FromLanes(Times(steered, ToBt(Vec3::forward)));
        it.rayFrom = FromLanes(Times(originBasis, mount.getOrigin()) + ToLanes(origin.getOrigin()));
        it.rayTo = it.rayFrom - it.up * (travel + it.radius);
        it.length = travel;
        raysMin.setMin(it.rayFrom);
        raysMin.setMin(it.rayTo);
        raysMax.setMax(it.rayFrom);
        raysMax.setMax(it.rayTo);
    }
    if (count > 0) GatherRayCandidates(raysMin, raysMax, &rb);
    for (std::size_t i = 0; i < count; ++i) {
        WheelWork& it = items[i];
        const WheelDef& def = it.wheel->def;
        const float travel = std::max(0.0f, def.suspensionTravel);
        RayFilter filter{def.groundMask, QueryTriggers::Ignore, &rb};
        const std::optional<RaycastHit> found = CastRayAmongCandidates(it.rayFrom, it.rayTo, filter);
        if (!found) continue;
        const RaycastHit& hit = *found;
        it.grounded = true;
        it.contact = ToBt(hit.point);
        it.normal = ToBt(hit.normal);
        it.rel = it.contact - com;
        it.length = std::clamp(hit.distance - it.radius, 0.0f, travel);
        it.groundCollider = hit.collider;
        it.groundUserData = hit.colliderUserData;
        if (Body* g = bodies.Get(hit.body)) {
            it.groundVelocity = g->rb->getVelocityInLocalPoint(it.contact - g->rb->getCenterOfMassPosition());
            if (!g->kinematic) it.groundBody = g;
        }
        const btVector3& heading = it.heading;
        btVector3 fwd = heading - it.normal * heading.dot(it.normal);
        it.fwd = fwd.length2() > 1e-8f ? fwd.normalized() : heading;
        it.side = it.fwd.cross(it.normal).normalized();
    }

    // Springs act on the compression at the start of the step, dampers on the
    // mounts' velocity at its end, for all wheels together. Pushing wheel by
    // wheel, the first ones solved caught most of gravity's pull: the body
    // settled tilted and rolled away on level ground.
    for (std::size_t i = 0; i < count; ++i) {
        WheelWork& it = items[i];
        if (!it.grounded) continue;
        it.kz = prepare(it, kUp, it.up);
    }
    for (int pass = 0; pass < kSuspensionIterations; ++pass) {
        float largest = 0;
        for (std::size_t i = 0; i < count; ++i) {
            WheelWork& it = items[i];
            if (!it.grounded) continue;
            const WheelDef& def = it.wheel->def;
            const float damper = std::max(0.0f, def.damper);
            const float extending = along(it, kUp);
            const float wanted = dt * (def.spring * (def.suspensionRestLength - it.length) - damper * extending);
            const float a = dt * damper * it.kz;
            const float next = std::max(0.0f, (wanted + a * it.suspensionImpulse) / (1 + a));
            push(it, kUp, next - it.suspensionImpulse);
            largest = std::max(largest, std::fabs(next - it.suspensionImpulse) * it.kz);
            it.suspensionImpulse = next;
        }
        if (largest < kConverged) break;
    }
    for (std::size_t i = 0; i < count; ++i) items[i].load = items[i].suspensionImpulse / dt;

    // Grip limits from the state at the start of the step.
    for (std::size_t i = 0; i < count; ++i) {
        WheelWork& it = items[i];
        const WheelDef& def = it.wheel->def;
        SolveMotor(it);
        if (!it.grounded) continue;
        const WheelGrip unit;
        const WheelGrip& fg = def.forwardGrip ? *def.forwardGrip : unit;
        const WheelGrip& sg = def.sideGrip ? *def.sideGrip : unit;
        const btVector3 start = v0 + w0.cross(it.rel) - it.groundVelocity;
        const float road = float(start.dot(it.fwd));
        const float slipX = LongitudinalSlip(it.wheel->state.angularVelocity * it.radius, road) /
                            Extremum(def.forwardFriction);
        const float slipY = LateralSlip(float(start.dot(it.side)), road) / Extremum(def.sidewaysFriction);
        const float fx = std::max(0.0f, fg.forceCoefficient) * std::max(0.0f, fg.slipCoefficient) * it.load;
        const float fy = std::max(0.0f, sg.forceCoefficient) * std::max(0.0f, sg.slipCoefficient) * it.load;
        if (def.frictionModel == WheelFrictionModel::Tyre) {
            it.ellipse = WithinUnit(slipX, slipY);
            if (it.ellipse) {
                it.limitX = fx * Peak(def.forwardFriction);
                it.limitY = fy * Peak(def.sidewaysFriction);
            } else {
                const float s = Hypot(slipX, slipY);
                it.limitX = fx * def.forwardFriction.Evaluate(s) * std::fabs(slipX) / s;
                it.limitY = fy * def.sidewaysFriction.Evaluate(s) * std::fabs(slipY) / s;
            }
        } else {
            it.limitX = fx * (std::fabs(slipX) <= 1 ? Peak(def.forwardFriction) : def.forwardFriction.Evaluate(slipX));
            it.limitY = fy * (std::fabs(slipY) <= 1 ? Peak(def.sidewaysFriction) : def.sidewaysFriction.Evaluate(slipY));
        }
        const float spinShare = it.radius * it.radius / it.inertia;
        it.kx = prepare(it, kAlong, it.fwd) + spinShare;
        it.ky = prepare(it, kAcross, it.side);
        it.kxHeld = it.kx - spinShare;
        it.spinAcross = 0.0f * it.radius / it.inertia;
        it.capX = it.limitX * dt;
        it.capY = it.limitY * dt;
    }

    // Friction, motors and brakes, solved together. A wheel the brake holds
    // still passes the road's pull straight into the brake, so its friction
    // sees only the body's inertia; otherwise Gauss-Seidel crawls, the light
    // wheel taking nearly all of each correction.
    for (int pass = 0; pass < kIterations; ++pass) {
        float largest = 0;
        for (std::size_t i = 0; i < count; ++i) {
            WheelWork& it = items[i];
            const float spinBefore = it.spin;
            const float brake = it.brakeCap;
            auto applyBrake = [&] {
                const float wanted = it.pb - it.spin * it.inertia;
                const float next = std::clamp(wanted, -brake, brake);
                // Exactly zero when the brake holds, so that rounding never turns the wheel back.
                it.spin = next == wanted ? 0.0f : it.spin + (next - it.pb) / it.inertia;
                it.pb = next;
            };
            if (pass > 0 && it.motor != 0) SolveMotor(it);
            if (it.grounded) {
                const bool held = it.spin == 0 && std::fabs(it.pb) < brake;
                const float kx = held ? it.kxHeld : it.kx;
                auto apply = [&](float dx, float dy) {
                    it.px += dx;
                    it.py += dy;
                    if (dx != 0) push(it, kAlong, dx);
                    if (dy != 0) push(it, kAcross, dy);
                    it.spin -= dx * it.radius / it.inertia;
                    largest = std::max({largest, std::fabs(dx) * kx, std::fabs(dy) * it.ky});
                };
                // apply(dx, 0) and apply(0, dy) without their zero halves. Adding
                // +0 leaves px and py as they are (a sum is -0 only from two -0,
                // and they start at +0), and a zero half's share of `largest`,
                // 0 or NaN, never beats a largest that is at least 0.
                auto applyAlong = [&](float dx) {
                    it.px += dx;
                    if (dx != 0) push(it, kAlong, dx);
                    it.spin -= dx * it.radius / it.inertia;
                    largest = std::max(largest, std::fabs(dx) * kx);
                };
                auto applyAcross = [&](float dy) {
                    it.py += dy;
                    if (dy != 0) push(it, kAcross, dy);
                    it.spin -= it.spinAcross;
                    largest = std::max(largest, std::fabs(dy) * it.ky);
                };
                const float ux = along(it, kAlong) - it.spin * it.radius;
                const float capX = it.capX, capY = it.capY;
                if (kx > 1e-9f) applyAlong(std::clamp(it.px - ux / kx, -capX, capX) - it.px);
                if (held) applyBrake();
                if (it.ky > 1e-9f) {
                    const float uy = along(it, kAcross);
                    applyAcross(std::clamp(it.py - uy / it.ky, -capY, capY) - it.py);
                }
                if (it.ellipse && capX > 0 && capY > 0) {
                    // Holding: grip spent along the tyre is not there across it.
                    // Well inside by the products, without the quotients: at
                    // most 0.7 of each cap is at most 0.98 of the ellipse.
                    const bool inside = std::fabs(it.px) <= 0.7f * capX && std::fabs(it.py) <= 0.7f * capY;
                    if (!inside && !WithinUnit(it.px / capX, it.py / capY)) {
                        const float e = Hypot(it.px / capX, it.py / capY);
                        if (e > 1) apply(it.px / e - it.px, it.py / e - it.py);
                    }
                }
            }
            applyBrake();
            largest = std::max(largest, std::fabs(it.spin - spinBefore) * it.radius);
        }
        if (largest < kConverged) break;
    }

    // Results.
    v = FromLanes(linear);
    w = FromLanes(angular);
    for (std::size_t i = 0; i < count; ++i) {
        WheelWork& it = items[i];
        Wheel& wheel = *it.wheel;
        WheelState& st = wheel.state;
        const WheelDef& def = wheel.def;
        if (!std::isfinite(it.spin)) it.spin = 0;
        st.angularVelocity = it.spin;
        st.rpm = it.spin * 60 / (2 * kPi);
        st.isGrounded = it.grounded;
        st.suspensionLength = it.length;
        st.compression = def.suspensionTravel > 0 ? 1 - it.length / def.suspensionTravel : 1;
        st.spinAngle = std::fmod(st.spinAngle + it.spin * dt * 180 / kPi, 360.0f);
        if (st.spinAngle < 0) st.spinAngle += 360;
        if (!it.grounded) {
            st.forwardForce = st.sideForce = Vec3{};
            continue;   // the hit keeps the last contact's values
        }
        const btVector3 pv = v + w.cross(it.rel) - it.groundVelocity;
        WheelPhysicsHit& hit = st.hit;
        hit.point = FromBt(it.contact);
        hit.normal = FromBt(it.normal);
        hit.forwardDir = FromBt(it.fwd);
        hit.sidewaysDir = FromBt(it.side);
        hit.force = it.load;
        const float road = float(pv.dot(it.fwd));
        hit.forwardSlip = LongitudinalSlip(it.spin * it.radius, road);
        hit.sidewaysSlip = LateralSlip(float(pv.dot(it.side)), road);
        hit.collider = it.groundCollider;
        hit.colliderUserData = it.groundUserData;
        if (def.forwardGrip) def.forwardGrip->slip = hit.forwardSlip;
        if (def.sideGrip) def.sideGrip->slip = hit.sidewaysSlip;
        st.forwardForce = FromBt(it.fwd * (it.px / dt));
        st.sideForce = FromBt(it.side * (it.py / dt));
        if (it.groundBody) {
            btVector3 impulse = it.fwd * it.px + it.side * it.py + it.up * it.suspensionImpulse;
            it.groundBody->rb->applyForce(-impulse / dt, it.contact - it.groundBody->rb->getCenterOfMassPosition());
            it.groundBody->rb->activate(true);
        }
    }
    if (movable && count > 0) {
        rb.applyCentralForce(FromLanes(totalImpulse) / dt);
        rb.applyTorque(FromLanes(totalAngular) / dt);
    }
}

void PhysicsWorld::Impl::UpdateWheelVisuals() {
    for (std::uint32_t b = 1; b < bodies.Capacity(); ++b) {
        const Body* body = bodies.AtIndex(b);
        if (body && !body->wheels.empty()) UpdateBodyWheelVisuals(*body);
    }
}

void PhysicsWorld::Impl::UpdateBodyWheelVisuals(const Body& body) {
    // The body's pose is read once for all its wheels.
    const btTransform origin = OriginTransform(body);
    const Vec3 position = FromBt(origin.getOrigin());
    const Quat rotation = FromBt(origin.getRotation());
    for (WheelId id : body.wheels) {
        Wheel* wheel = wheels.Get(id);
        if (!wheel) continue;
        const WheelDef& def = wheel->def;
        WheelState& st = wheel->state;
        const Wheel::Mount& mounted = wheel->MountNow();
        const Quat& mount = mounted.rotation;
        const Quat frame = rotation * mount;
        const float outward = def.localPosition.x >= 0 ? 1.0f : -1.0f;
        const float length = def.enabled ? st.suspensionLength : std::max(0.0f, def.suspensionTravel);
        const float compression = def.enabled ? st.compression : 0;
        const float camber = def.camberBottom + (def.camberTop - def.camberBottom) * compression;
        const Quat& steer = wheel->steer.By(def.steerAngle, Vec3::up).rotation;
        const Quat& tilt = wheel->camber.By(-outward * camber, Vec3::forward).rotation;
        const Quat spin = Quat::AngleAxis(st.spinAngle, Vec3::right);
        const float offset = outward * def.rimOffset;
        st.visualPosition = position + rotation * def.localPosition - (frame * Vec3::up) * length +
                            (frame * Vec3::right) * offset;
        st.visualRotation = frame * steer * tilt * spin;
        st.visualLocalPosition = def.localPosition - mounted.up * length + mounted.right * offset;
        st.visualLocalRotation = mount * steer * tilt * spin;
    }
}

WheelId PhysicsWorld::CreateWheel(const WheelDef& def) {
    Body* body = impl_->bodies.Get(def.body);
    if (!body) {
        assert(!"CreateWheel: the wheel needs a valid body");
        return {};
    }
    Impl::Wheel wheel;
    wheel.def = def;
    wheel.state.suspensionLength = std::max(0.0f, def.suspensionTravel);
    WheelId id = impl_->wheels.Add(std::move(wheel));
    impl_->wheels.Get(id)->id = id;
    body->wheels.push_back(id);
    impl_->UpdateBodyWheelVisuals(*body);
    return id;
}

void PhysicsWorld::DestroyWheel(WheelId id) {
    Impl::Wheel* w = impl_->wheels.Get(id);
    if (!w) return;
    if (Body* b = impl_->bodies.Get(w->def.body)) std::erase(b->wheels, id);
    impl_->wheels.Remove(id);
}

bool PhysicsWorld::IsValid(WheelId id) const { return impl_->wheels.Get(id) != nullptr; }

void PhysicsWorld::SetWheel(WheelId id, const WheelDef& def) { SetWheel(id, WheelDef(def)); }

void PhysicsWorld::SetWheel(WheelId id, WheelDef&& def) {
    Impl::Wheel* w = impl_->wheels.Get(id);
    if (!w) {
        assert(!"SetWheel: wheel handle is empty or stale");
        return;
    }
    if (def.body != w->def.body) {
        assert(!"SetWheel: a wheel cannot move to another body; create a new one");
        def.body = w->def.body;
    }
    w->def = std::move(def);
}

const WheelDef* PhysicsWorld::FindWheelDef(WheelId id) const {
    const Impl::Wheel* w = impl_->wheels.Get(id);
    return w ? &w->def : nullptr;
}

WheelDef* PhysicsWorld::EditWheel(WheelId id) {
    Impl::Wheel* w = impl_->wheels.Get(id);
    return w ? &w->def : nullptr;
}

const WheelState* PhysicsWorld::FindWheelState(WheelId id) const {
    const Impl::Wheel* w = impl_->wheels.Get(id);
    return w ? &w->state : nullptr;
}

}  // namespace engine
