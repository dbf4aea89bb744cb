// Contact and trigger pair tracking: after each step the touching pairs are
// read from Bullet's manifolds and compared with the previous step's, giving
// one Enter, Stay or Exit per pair.

#include <map>

#include "engine/physics/internal/world_impl.h"

namespace engine {

using namespace physics_internal;

namespace {

// Points a little apart still count as touching, as resting contacts hover there.
constexpr float kTouchDistance = 0.01f;

}  // namespace

void PhysicsWorld::Impl::CollectEvents() {
    collisionEvents.clear();
    triggerEvents.clear();

    struct Current {
        PairInfo info;
        CollisionEvent event;
    };
    std::map<PairKey, Current> now;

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
            bool swap = c1->id.index < c0->id.index;
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            PairKey key{a->id.index, b->id.index};
            auto [it, fresh] = now.try_emplace(key);
            Current& cur = it->second;
            if (fresh) {
                cur.info = {a->id, b->id, a->def.isTrigger || b->def.isTrigger};
                cur.event.colliderA = a->id;
                cur.event.colliderB = b->id;
                cur.event.bodyA = a->body;
                cur.event.bodyB = b->body;
            }
            if (cur.info.trigger) continue;
            // Bullet's normal points from object 1 toward object 0.
            btVector3 normalOnA = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
            btVector3 pointOnA = swap ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA();
            ContactPoint cp;
            cp.point = FromBt(pointOnA);
            cp.normal = FromBt(normalOnA);
            cp.thisCollider = a->id;
            cp.otherCollider = b->id;
            cp.separation = float(pt.getDistance());
            if (cur.event.contacts.empty()) {
                auto velocityAt = [&](const Collider* c) {
                    const Body* body = bodies.Get(c->body);
                    if (!body) return btVector3(0, 0, 0);
                    // Velocities from before the contact solve: the speed at which they met.
                    btVector3 r = pointOnA - body->rb->getCenterOfMassPosition();
                    return body->velocityBefore + body->spinBefore.cross(r);
                };
                cur.event.relativeVelocity = FromBt(velocityAt(b) - velocityAt(a));
            }
            cur.event.impulse += FromBt(normalOnA * pt.getAppliedImpulse());
            cur.event.contacts.push_back(cp);
        }
    }

    for (auto& [key, cur] : now) {
        auto old = touching.find(key);
        bool was = old != touching.end() && old->second.a == cur.info.a && old->second.b == cur.info.b;
        ContactPhase phase = was ? ContactPhase::Stay : ContactPhase::Enter;
        if (cur.info.trigger) {
            triggerEvents.push_back({phase, cur.info.a, cur.info.b});
        } else {
            cur.event.phase = phase;
            collisionEvents.push_back(std::move(cur.event));
        }
    }
    // Pairs that stopped touching. A pair whose collider was destroyed or
    // disabled ends silently, as in the game's engine.
    for (auto& [key, info] : touching) {
        if (auto n = now.find(key); n != now.end() && n->second.info.a == info.a && n->second.info.b == info.b)
            continue;
        const Collider* a = colliders.Get(info.a);
        const Collider* b = colliders.Get(info.b);
        if (!a || !b || !a->def.enabled || !b->def.enabled) continue;
        if (info.trigger) {
            triggerEvents.push_back({ContactPhase::Exit, info.a, info.b});
        } else {
            CollisionEvent e;
            e.phase = ContactPhase::Exit;
            e.colliderA = info.a;
            e.colliderB = info.b;
            e.bodyA = a->body;
            e.bodyB = b->body;
            collisionEvents.push_back(std::move(e));
        }
    }
    touching.clear();
    for (auto& [key, cur] : now) touching.emplace(key, cur.info);
}

}  // namespace engine
