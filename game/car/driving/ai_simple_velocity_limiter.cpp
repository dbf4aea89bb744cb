/*
 * Holds a body's speed down in two stages on each physics step: drag that rises with speed, then a
 * hard cut at the limit. Awake records the body's own drag and prepares the squared thresholds
 * that FixedUpdate compares against. Change the limits through Initialize, since writing the plain
 * fields leaves those squares stale.
 */
#include "game/car/driving/ai_simple_velocity_limiter.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/physics/rigidbody.h"

ENGINE_REGISTER_COMPONENT(AISimpleVelocityLimiter) {
    type.Field<&AISimpleVelocityLimiter::dragStartVelocity>("dragStartVelocity")
        .Field<&AISimpleVelocityLimiter::dragMaxVelocity>("dragMaxVelocity")
        .Field<&AISimpleVelocityLimiter::maxVelocity>("maxVelocity")
        .Field<&AISimpleVelocityLimiter::maxDrag>("maxDrag");
}

void AISimpleVelocityLimiter::Awake() {
    rb = GetComponent<engine::Rigidbody>();
    if (engine::Rigidbody* body = rb.Get()) originalDrag = body->drag;
    Initialize(dragStartVelocity, dragMaxVelocity, maxVelocity, maxDrag);
}

void AISimpleVelocityLimiter::Initialize(float start, float dragMax, float limit, float drag) {
    dragStartVelocity = start;
    dragMaxVelocity = dragMax;
    maxVelocity = limit;
    maxDrag = drag;
    sqrDragStartVelocity = start * start;
    sqrDragVelocityRange = dragMax * dragMax - start * start;
    sqrMaxVelocity = limit * limit;
}

void AISimpleVelocityLimiter::FixedUpdate() {
    engine::Rigidbody* body = rb.Get();
    if (!body) return;
    const engine::Vec3 v = body->velocity();
    const float s2 = v.sqrMagnitude();
    currentVelocity = s2;
    if (s2 <= sqrDragStartVelocity) {
        // Restores the recorded drag after a fast stretch; returning here also skips the speed
        // cut.
        body->drag = originalDrag;
        return;
    }
    // A zero range (start == max) is a step to maxDrag, not a division by zero.
    const float share = sqrDragVelocityRange > 0 ? (s2 - sqrDragStartVelocity) / sqrDragVelocityRange : 1.0f;
    // With a start of 10 and a maximum of 20, 15 m/s gives (225 - 100) / 300, about 0.42 of the
    // way to maxDrag.
    body->drag = originalDrag + (maxDrag - originalDrag) * std::clamp(share, 0.0f, 1.0f);
    if (s2 > sqrMaxVelocity) {
        const float speed = v.magnitude();
        // Scaling the vector keeps its direction: 25 m/s with a limit of 20 is multiplied by 0.8.
        body->SetVelocity(speed < 0.00001f ? engine::Vec3::zero : v * (maxVelocity / speed));
    }
}
