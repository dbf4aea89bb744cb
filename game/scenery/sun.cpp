/*
 * Each Update decides day or night from the height before moving, so the light's target and the
 * orbit speed follow the same answer.
 */
#include "game/scenery/sun.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/light.h"

ENGINE_REGISTER_COMPONENT(Sun) {
    type.Field<&Sun::DaySpeed>("DaySpeed")
        .Field<&Sun::NightSpeed>("NightSpeed")
        .Field<&Sun::lightmax>("lightmax")
        .Field<&Sun::lightmin>("lightmin");
}

void Sun::Awake() { thisLight = GetComponent<engine::Light>(); }

bool Sun::IsDay() const { return transform().position().y >= kHorizon; }

void Sun::Update() {
    const bool day = IsDay();
    if (engine::Light* light = thisLight.Get()) {
        const float target = day ? lightmax : lightmin;
        // With a target of 1.4, an intensity of 0 becomes 0.14, then 0.266, in ever smaller steps.
        light->intensity += (target - light->intensity) * kEase;
    }
    const float speed = day ? DaySpeed : NightSpeed;
    transform().RotateAround(engine::Vec3::zero, engine::Vec3::right, speed * engine::Time::deltaTime());
    // The orbit changes the position, so the facing is set afterwards.
    transform().LookAt(engine::Vec3::zero);
}
