/*
 * Registers the light's enum names and fields with reflection, and ties its membership in the
 * render system to its enabled state: OnEnable joins and OnDisable leaves, so the two calls must
 * stay paired.
 */
#include "engine/render/light.h"

#include "engine/core/reflection.h"
#include "engine/render/render_system.h"

namespace engine {

ENGINE_REGISTER_ENUM(LightType, {{"Directional", LightType::Directional}, {"Point", LightType::Point}, {"Spot", LightType::Spot}});
ENGINE_REGISTER_ENUM(LightShadows, {{"None", LightShadows::None}, {"Hard", LightShadows::Hard}, {"Soft", LightShadows::Soft}});

ENGINE_REGISTER_COMPONENT(Light) {
    type.Field<&Light::type>("type")
        .Field<&Light::color>("color")
        .Field<&Light::intensity>("intensity")
        .Field<&Light::range>("range")
        .Field<&Light::spotAngle>("spotAngle")
        .Field<&Light::shadows>("shadows");
}

void Light::OnEnable() { RenderSystem::Get().Join(*this); }
void Light::OnDisable() { RenderSystem::Get().Leave(*this); }

}  // namespace engine
