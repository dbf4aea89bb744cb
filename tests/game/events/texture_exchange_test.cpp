// The texture exchange in a scene: the default first, the deciphered image two
// seconds later; a damaged or missing asset keeps the default.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "game/events/image_asset_cipher.h"
#include "game/events/texture_exchange.h"
#include "tests/game/events/image_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using test_images::Bmp;
using test_images::Write;

TEST(TextureExchange, SwapsInTheDecipheredImageAfterTwoSecondsOrKeepsTheDefault) {
    // Enciphered under the game's own key, because the component is given no key here and has to
    // find the matching one itself.
    std::vector<std::uint8_t> good = EncryptImage(Bmp(), ImageCipherKey::Game());
    std::vector<std::uint8_t> damaged = good;
    // XOR with a non-zero value is certain to change the byte, whatever it was. Length and file
    // name stay right, so only the contents can give the damage away.
    damaged.back() ^= 0x33;
    const struct {
        const char* name;
        const std::vector<std::uint8_t>* bytes;  // null: no asset file
        bool swapped;
    } cases[] = {{"good", &good, true}, {"damaged", &damaged, false}, {"missing", nullptr, false}};
    for (const auto& c : cases) {
        // Declared before the engine, so the folder outlives the engine that reads from it.
        testing_support::TempFolder folder;
        // The path is the content folder, then resources, then the component's file value with
        // .bytes added. It has to match what is set on the exchange below, or the good case would
        // turn into a missing one.
        if (c.bytes) Write(folder.path() / "resources" / "Billboards" / "Suburbs.bytes", *c.bytes);
        engine::EngineSettings settings;
        settings.contentDirectory = folder.path();
        settings.fixedFrameTime = 0.02f;
        engine::Engine engine(settings);
        engine::LogCapture log;
        auto material = std::make_shared<engine::Material>();
        // Four pixels wide, while the image in the asset is two wide, so the width alone tells the
        // two textures apart.
        auto fallback = std::make_shared<engine::Texture2D>(4, 4);
        engine::RenderSystem::Get().materials().Add("Billboard", material);
        engine::RenderSystem::Get().textures().Add("Default", fallback);
        // The fields are filled in before the engine runs its first frame, so the component starts
        // with its names complete.
        auto* exchange = engine::GameObject::Create("Sign")->AddComponent<TextureExchange>();
        exchange->material = "Billboard";
        exchange->file = "Billboards/Suburbs";
        exchange->defaultTexture = "Default";
        exchange->imageSize = 64;
        // 1.5 s is still short of the two seconds; the further second below brings the time to 2.5
        // s, past the swap.
        engine.RunFor(1.5f);
        EXPECT_EQ(material->mainTexture(), fallback) << c.name << ": the default first";
        engine.RunFor(1);
        const auto shown = std::dynamic_pointer_cast<engine::Texture2D>(material->mainTexture());
        ASSERT_TRUE(shown) << c.name;
        if (c.swapped) {
            EXPECT_NE(shown, fallback) << c.name;
            // The width comes from the image itself and not from imageSize, which is 64 here.
            EXPECT_EQ(shown->width(), 2) << c.name;
            EXPECT_EQ(shown->GetPixel32(1, 1).g, 200) << c.name;
        } else {
            EXPECT_EQ(shown, fallback) << c.name << ": the default stays";
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "TextureExchange")) << c.name << ": the failure is logged";
        }
    }
}

}  // namespace
