/*
 * Each Update shifts the object by MoveSpeed times the frame time, so the distance covered per
 * second is independent of frame rate.
 */
#include "game/scenery/move_object.h"

#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

ENGINE_REGISTER_COMPONENT(MoveObject) { type.Field<&MoveObject::MoveSpeed>("MoveSpeed"); }

void MoveObject::Awake() { thisTrans = &transform(); }

void MoveObject::Update() {
    if (engine::Transform* t = thisTrans.Get()) t->Translate(MoveSpeed * engine::Time::deltaTime(), engine::Space::Self);
}
