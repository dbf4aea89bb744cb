#include "game/scenery/object_rotate_simple.h"

#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

ENGINE_REGISTER_COMPONENT(ObjectRotateSimple) { type.Field<&ObjectRotateSimple::test>("test"); }

void ObjectRotateSimple::Update() {
    // The yaw is read signed: a long frame that carries the swing just past 0
    // reads as a little below 0, not as 359, so the gate turns back at once
    // rather than on through a whole circle.
    float yaw = transform().eulerAngles().y;
    if (yaw > 180) yaw -= 360;
    if (yaw >= 90) test = false;
    if (yaw < 1) test = true;
    const float step = kSpeed * engine::Time::deltaTime();
    transform().Rotate(engine::Vec3{0, test ? step : -step, 0}, engine::Space::Self);
}
