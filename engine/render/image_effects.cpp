/*
 * Registers the fields of three image effects under string names and finds the colour lookup
 * texture by its key in the render system's texture table.
 */
#include "engine/render/image_effects.h"

#include "engine/core/reflection.h"
#include "engine/render/render_system.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AmbientOcclusionEffect) {
    type.Field<&AmbientOcclusionEffect::intensity>("intensity").Field<&AmbientOcclusionEffect::radius>("radius");
}

ENGINE_REGISTER_COMPONENT(BloomEffect) {
    type.Field<&BloomEffect::intensity>("intensity").Field<&BloomEffect::threshold>("threshold");
}

ENGINE_REGISTER_COMPONENT(ColorLookupEffect) {
    type.Field<&ColorLookupEffect::lookupTexture>("lookupTexture").Field<&ColorLookupEffect::contribution>("contribution");
}

std::shared_ptr<Texture2D> ColorLookupEffect::GetLookupTexture() const {
    // Runs on each call, so the hold follows a changed key; held_ is mutable to allow this in a
    // const getter.
    held_.Update(RenderSystem::Get().textures(), lookupTexture);
    return RenderSystem::Get().textures().Find(lookupTexture);
}

}  // namespace engine
