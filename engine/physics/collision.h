#pragma once
// Collision: what OnCollisionEnter / Stay / Exit receive about the other side
// of a touching pair. Its pointers are valid during the callback only.

#include <vector>

#include "engine/math/vec.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

class Collision {
public:
    struct Contact {
        Vec3 point;
        Vec3 normal;                    // points from the other collider toward this one
        Collider* thisCollider = nullptr;
        Collider* otherCollider = nullptr;
        float separation = 0;           // negative while penetrating, metres
    };

    Collider* collider = nullptr;       // the other collider
    Rigidbody* rigidbody = nullptr;     // the other body; null when static
    GameObject* gameObject = nullptr;   // the other collider's object
    Transform* transform = nullptr;
    Vec3 relativeVelocity;              // velocity of the other side relative to this one, m/s
    Vec3 impulse;                       // total impulse of the step on this side, N·s
    std::vector<Contact> contacts;      // empty on exit

    int contactCount() const { return int(contacts.size()); }
    const Contact& GetContact(int index) const { return contacts.at(std::size_t(index)); }
};

}  // namespace engine
