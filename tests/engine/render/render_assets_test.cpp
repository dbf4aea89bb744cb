/*
 * Looks assets up by key in the render system's tables and checks what comes back. The keys lead
 * to test content, built-in meshes or objects made at run time. A content asset is loaded once and
 * shared, a failed load gives null and is logged once, and a runtime asset can be found only while
 * someone holds it.
 */
#include "engine/render/render_assets.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/render/render_fixture.h"

namespace engine::test {
namespace {

TEST(RenderAssets, MaterialFromContentWithItsTexture) {
    RenderFixture f;
    auto paint = f.render().materials().Find("Materials/CarPaintGeneric");
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->name, "CarPaintGeneric");
    EXPECT_EQ(paint->shader, "Custom/CarPaint");
    EXPECT_TRUE(paint->color() == Color::red);
    EXPECT_TRUE(paint->GetColor("_SpecularCol") == Color::white);
    EXPECT_EQ(paint->GetInt("_Type"), 0);
    EXPECT_TRUE(paint->mainTextureOffset() == Vec2(0, 0.75f));
    EXPECT_TRUE(paint->mainTextureScale() == Vec2(2, 1));
    // The main texture comes back as a more general type, so it must be cast before its pixels can
    // be read.
    auto tex = std::dynamic_pointer_cast<Texture2D>(paint->mainTexture());
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->name, "Checker");
    // Pixel rows count from the bottom, so y = 1 is the upper row.
    EXPECT_EQ(tex->GetPixel32(0, 1), Color32(255, 0, 0, 255));   // the file's top row
    // Loaded once: every user shares it.
    EXPECT_EQ(f.render().materials().Find("Materials/CarPaintGeneric"), paint);
}

TEST(RenderAssets, MeshesBuiltInAndFromContent) {
    RenderFixture f;
    // A cube has 24 vertices rather than 8 because each of its 6 faces has its own 4 corners,
    // which lets each face keep its own normal.
    struct Case { const char* key; int vertices; } cases[] = {
        {"Primitives/Cube", 24}, {"Meshes/Box", 24}, {"Meshes/Triangle", 3},
    };
    for (auto c : cases) {
        auto mesh = f.render().meshes().Find(c.key);
        ASSERT_NE(mesh, nullptr) << c.key;
        EXPECT_EQ(mesh->vertexCount(), c.vertices) << c.key;
    }
    auto tri = f.render().meshes().Find("Meshes/Triangle");
    EXPECT_EQ(tri->name, "Triangle");
    EXPECT_EQ(tri->normals().size(), 3u);                  // made when the file has none
}

TEST(RenderAssets, BadOrMissingAssetsLogOnceAndReadEmpty) {
    RenderFixture f;
    // Must exist before the lookups, since each failure is logged on the first try.
    LogCapture log;
    EXPECT_EQ(f.render().materials().Find("Materials/Broken"), nullptr);
    EXPECT_EQ(f.render().materials().Find("Materials/Missing"), nullptr);
    EXPECT_EQ(f.render().meshes().Find("Meshes/Bad"), nullptr);
    EXPECT_EQ(f.render().textures().Find("Textures/Broken"), nullptr);
    EXPECT_EQ(f.render().sprites().Find("Textures/Missing"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Materials/Broken.material: /colors/_Color"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Materials/Missing"));
    // The total after the first failures is the baseline; asking for the broken material again
    // must return null without raising it.
    int errors = log.Count(LogLevel::Error);
    EXPECT_EQ(f.render().materials().Find("Materials/Broken"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), errors);         // not again each frame
    EXPECT_EQ(f.render().materials().Find(""), nullptr);
}

TEST(RenderAssets, SpriteOfATexture) {
    RenderFixture f;
    auto sprite = f.render().sprites().Find("Textures/Checker");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->name, "Checker");
    EXPECT_FLOAT_EQ(sprite->rect().width, 2);
    // The sprite is found under its texture's key and uses the very texture object the texture
    // table hands out.
    EXPECT_EQ(sprite->texture(), f.render().textures().Find("Textures/Checker"));
}

TEST(RenderAssets, RuntimeAssetsGetKeysWhileHeld) {
    RenderFixture f;
    auto& table = f.render().materials();
    std::string key;
    {
        // This is the only lasting owner of the copy. KeyOf gives it a key for lookups but does
        // not keep it alive, so the copy ends with this block.
        auto copy = Material::Instantiate(*table.Find("Materials/CarPaintGeneric"));
        key = table.KeyOf(copy);
        EXPECT_FALSE(table.IsContentKey(key));
        EXPECT_EQ(table.Find(key), copy);
        EXPECT_EQ(table.KeyOf(copy), key);                 // stable
        // A material loaded from content keeps the key it was loaded by.
        EXPECT_EQ(table.KeyOf(table.Find("Materials/CarPaintGeneric")), "Materials/CarPaintGeneric");
    }
    EXPECT_EQ(table.Find(key), nullptr);                   // nobody holds it any more
}

TEST(ShaderGlobals, SetAndRead) {
    RenderFixture f;
    Shader::SetGlobalFloat("_WaterLocalUvNX", 0.25f);
    Shader::SetGlobalVector("_Wind", {1, 2, 3, 4});
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_WaterLocalUvNX"), 0.25f);
    // A name that was never set reads as zero instead of failing.
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_Unset"), 0);
    EXPECT_TRUE(Shader::GetGlobalVector("_Wind") == Vec4(1, 2, 3, 4));
}

}  // namespace
}  // namespace engine::test
