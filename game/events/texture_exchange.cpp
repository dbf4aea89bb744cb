/*
 * Runs the texture swap as one coroutine begun by Start: default texture, wait, load, decipher,
 * replace. Each failure after the wait ends in a warning and leaves the material untouched.
 */
#include "game/events/texture_exchange.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "game/events/image_asset_cipher.h"

ENGINE_REGISTER_COMPONENT(TextureExchange) {
    type.Field<&TextureExchange::material>("material")
        .Field<&TextureExchange::file>("file")
        .Field<&TextureExchange::defaultTexture>("defaultTexture")
        .Field<&TextureExchange::imageSize>("imageSize");
}

void TextureExchange::Start() { StartCoroutine(Exchange()); }

engine::Routine TextureExchange::Exchange() {
    engine::RenderSystem& render = engine::RenderSystem::Get();
    if (const auto target = render.materials().Find(material))
        target->SetMainTexture(render.textures().Find(defaultTexture));
    co_await engine::WaitForSeconds(2);
    // The file key is read only now, so a change made to it during the wait takes effect.
    const std::optional<std::string> text = engine::Resources::LoadText(file, ".bytes");
    if (!text) {
        engine::Log::Warning("TextureExchange: no image asset " + file);
        co_return;
    }
    // Copies the characters into unsigned bytes for the cipher; a char of -30 becomes 226, the
    // same bit pattern.
    const std::vector<std::uint8_t> bytes(text->begin(), text->end());
    try {
        // Throws ImageAssetError before the material is touched, so a bad asset cannot replace the
        // default texture.
        const auto image = DecryptImage(bytes, imageSize);
        // The material is looked up again: it may have gone during the wait.
        if (const auto target = render.materials().Find(material)) target->SetMainTexture(image);
    } catch (const ImageAssetError& e) {
        engine::Log::Warning("TextureExchange: " + file + ": " + e.what());
    }
}
