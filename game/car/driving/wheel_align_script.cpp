/*
 * Casts a ray down from the wheel collider to place the model, then turns it and advances the roll
 * for the next frame.
 */
#include "game/car/driving/wheel_align_script.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quat.h"
#include "engine/physics/physics.h"
#include "engine/physics/wheel_collider.h"

ENGINE_REGISTER_COMPONENT(WheelAlignScript) {
    type.Field<&WheelAlignScript::CorrespondingCollider>("CorrespondingCollider")
        .Field<&WheelAlignScript::SlipTemplate>("SlipTemplate")
        .Field<&WheelAlignScript::RotationValue>("RotationValue");
}

void WheelAlignScript::Update() {
    const engine::WheelCollider* wheel = CorrespondingCollider.Get();
    if (!wheel) return;
    const engine::Transform& frame = wheel->transform();
    const engine::Vec3 centre = frame.position();
    const engine::Vec3 up = frame.up();
    // The ray ends where the tyre's lowest point is at full droop, so a hit puts the centre one
    // radius above the ground.
    if (auto hit = engine::Physics::Raycast(centre, up * -1.0f, wheel->suspensionDistance + wheel->radius))
        transform().SetPosition(hit->point + up * wheel->radius);
    else
        transform().SetPosition(centre - up * wheel->suspensionDistance);
    // This uses the roll stored so far; the step below counts from the next frame. At 100 rpm and
    // 0.02 s it adds 12 degrees.
    transform().SetRotation(frame.rotation() * engine::Quat::Euler(RotationValue, wheel->steerAngle, 0));
    // Wrapped, so a long drive keeps the roll angle precise.
    RotationValue = std::fmod(RotationValue + wheel->rpm() * 6 * engine::Time::deltaTime(), 360.0f);
    // std::fmod keeps the sign, so rolling backwards can give -30, which becomes 330.
    if (RotationValue < 0) RotationValue += 360;

    engine::WheelHit contact;
    if (const engine::GameObject* slip = SlipTemplate.Get();
        slip && wheel->GetGroundHit(contact) && std::fabs(contact.sidewaysSlip) > kSlipMarkAbove)
        engine::Instantiate(slip, contact.point, engine::Quat::identity);
}
