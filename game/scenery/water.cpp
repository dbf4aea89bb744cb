/*
 * Each Update derives both offsets from the game time and publishes them as global shader values,
 * so two active Water objects would overwrite each other's.
 */
#include "game/scenery/water.h"

#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/math/quat.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"

ENGINE_REGISTER_COMPONENT(Water) {
    type.Field<&Water::UvRotateSpeed>("UvRotateSpeed")
        .Field<&Water::UvRotateDistance>("UvRotateDistance")
        .Field<&Water::UvBumpRotateSpeed>("UvBumpRotateSpeed")
        .Field<&Water::UvBumpRotateDistance>("UvBumpRotateDistance")
        .Field<&Water::depthTextureModeOn>("depthTextureModeOn");
}

void Water::OnEnable() {
    if (!depthTextureModeOn) return;
    // This applies to whichever camera is main at the moment of enabling; nothing here sets the
    // mode back.
    if (engine::Camera* camera = engine::Camera::main()) camera->depthTextureMode = engine::DepthTextureMode::Depth;
}

// Circle(0, d) gives (d, d) and Circle(90, d) gives (-d, d), so the circle's radius is d times the
// square root of 2.
engine::Vec2 Water::Circle(float degrees, float distance) {
    const engine::Vec3 turned = engine::Quat::Euler(0, 0, degrees) * engine::Vec3{1, 1, 0};
    return engine::Vec2{turned.x, turned.y} * distance;
}

void Water::Update() {
    const float t = engine::Time::time();
    lwVector = Circle(t * UvRotateSpeed, UvRotateDistance);
    lwNVector = Circle(t * UvBumpRotateSpeed, UvBumpRotateDistance);
    engine::Shader::SetGlobalFloat("_WaterLocalUvX", lwVector.x);
    engine::Shader::SetGlobalFloat("_WaterLocalUvZ", lwVector.y);
    engine::Shader::SetGlobalFloat("_WaterLocalUvNX", lwNVector.x);
    engine::Shader::SetGlobalFloat("_WaterLocalUvNZ", lwNVector.y);
}
