// Contact and trigger pair tracking: after each step the touching pairs are
// read from Bullet's manifolds and compared with the previous step's, giving
// one Enter, Stay or Exit per pair.

#include <algorithm>

#include "engine/physics/internal/world_impl.h"

namespace engine {

using namespace physics_internal;

namespace {

// Points a little apart still count as touching, as resting contacts hover there.
constexpr float kTouchDistance = 0.01f;

}  // namespace

CollisionEvent& PhysicsWorld::Impl::NextCollisionEvent() {
    if (collisionEventCount == collisionEvents.size()) collisionEvents.emplace_back();
    CollisionEvent& event = collisionEvents[collisionEventCount++];
    std::vector<ContactPoint> contacts = std::move(event.contacts);
    contacts.clear();
    event = CollisionEvent{};
    event.contacts = std::move(contacts);
    return event;
}

void PhysicsWorld::Impl::CollectEvents() {
    collisionEventCount = 0;
    triggerEvents.clear();

    // The touching points by pair, each pair's in the order Bullet holds them:
    // sorted by (pair, place in that order), so nothing is allocated per step.
    touchPoints.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& pt = manifold->getContactPoint(p);
            if (pt.getDistance() > kTouchDistance) continue;
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool swap = c1->id.index < c0->id.index;
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            touchPoints.push_back({{a->id.index, b->id.index}, std::uint32_t(touchPoints.size()), &pt, a, b, swap});
        }
    }
    std::sort(touchPoints.begin(), touchPoints.end(), [](const TouchPoint& x, const TouchPoint& y) {
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });

    touchingNow.clear();
    for (std::size_t first = 0; first < touchPoints.size();) {
        std::size_t last = first;
        while (last < touchPoints.size() && touchPoints[last].key == touchPoints[first].key) ++last;
        const TouchPoint& head = touchPoints[first];
        const PairInfo info{head.a->id, head.b->id, head.a->def.isTrigger || head.b->def.isTrigger};
        touchingNow.push_back({head.key, info});
        const auto old = std::lower_bound(touching.begin(), touching.end(), head.key,
                                          [](const Touching& t, const PairKey& k) { return t.key < k; });
        const bool was =
            old != touching.end() && old->key == head.key && old->info.a == info.a && old->info.b == info.b;
        const ContactPhase phase = was ? ContactPhase::Stay : ContactPhase::Enter;
        if (info.trigger) {
            triggerEvents.push_back({phase, info.a, info.b});
            first = last;
            continue;
        }
        CollisionEvent& event = NextCollisionEvent();
        event.phase = phase;
        event.colliderA = info.a;
        event.colliderB = info.b;
        event.bodyA = head.a->body;
        event.bodyB = head.b->body;
        for (std::size_t i = first; i < last; ++i) {
            const TouchPoint& tp = touchPoints[i];
            const btManifoldPoint& pt = *tp.pt;
            // Bullet's normal points from object 1 toward object 0.
            btVector3 normalOnA = tp.swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
            btVector3 pointOnA = tp.swap ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA();
            ContactPoint cp;
            cp.point = FromBt(pointOnA);
            cp.normal = FromBt(normalOnA);
            cp.thisCollider = info.a;
            cp.otherCollider = info.b;
            cp.separation = float(pt.getDistance());
            if (event.contacts.empty()) {
                auto velocityAt = [&](const Collider* c) {
                    const Body* body = bodies.Get(c->body);
                    if (!body) return btVector3(0, 0, 0);
                    // Velocities from before the contact solve: the speed at which they met.
                    btVector3 r = pointOnA - body->rb->getCenterOfMassPosition();
                    return body->velocityBefore + body->spinBefore.cross(r);
                };
                event.relativeVelocity = FromBt(velocityAt(tp.b) - velocityAt(tp.a));
            }
            event.impulse += FromBt(normalOnA * pt.getAppliedImpulse());
            event.contacts.push_back(cp);
        }
        first = last;
    }

    // Pairs that stopped touching. A pair whose collider was destroyed or
    // disabled ends silently, as in the game's engine.
    for (const Touching& t : touching) {
        const auto now = std::lower_bound(touchingNow.begin(), touchingNow.end(), t.key,
                                          [](const Touching& n, const PairKey& k) { return n.key < k; });
        if (now != touchingNow.end() && now->key == t.key && now->info.a == t.info.a && now->info.b == t.info.b)
            continue;
        const PairInfo& info = t.info;
        const Collider* a = colliders.Get(info.a);
        const Collider* b = colliders.Get(info.b);
        if (!a || !b || !a->def.enabled || !b->def.enabled) continue;
        if (info.trigger) {
            triggerEvents.push_back({ContactPhase::Exit, info.a, info.b});
        } else {
            CollisionEvent& e = NextCollisionEvent();
            e.phase = ContactPhase::Exit;
            e.colliderA = info.a;
            e.colliderB = info.b;
            e.bodyA = a->body;
            e.bodyB = b->body;
        }
    }
    touching.swap(touchingNow);
}

}  // namespace engine
