/*
 * Each Update turns the object by rotationSpeed times the frame time; a negative speed turns it
 * the other way.
 */
#include "game/scenery/turntable.h"

#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

ENGINE_REGISTER_COMPONENT(Turntable) { type.Field<&Turntable::rotationSpeed>("rotationSpeed"); }

void Turntable::Awake() { thisTrans = &transform(); }

void Turntable::Update() {
    if (engine::Transform* t = thisTrans.Get())
        t->Rotate(engine::Vec3{0, 0, rotationSpeed * engine::Time::deltaTime()}, engine::Space::Self);
}
