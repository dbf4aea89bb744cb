/*
 * Checks how images become pixels, and how render textures and sprites handle their sizes. PNGs
 * are encoded in memory by EncodePng and then either decoded directly with LoadImage or written to
 * a temporary folder for LoadFile, which reads the size at once but leaves the pixels until first
 * use. Image files list the top row first while the texture counts rows from the bottom, so the
 * expected values are flipped.
 */
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <fstream>
#include <vector>

#include "engine/core/log.h"
#include "tests/support/temp_folder.h"

using namespace engine;

namespace {

std::vector<std::uint8_t> EncodePng(int w, int h, const std::vector<std::uint8_t>& rgbaTopRowFirst) {
    std::vector<std::uint8_t> out;
    // The writer hands over its output through a callback that takes no captures, so the vector
    // travels as the context pointer. Each call appends, which stays correct if the data comes in
    // pieces. The last argument is the row stride: 4 bytes a pixel.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
            v->insert(v->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &out, w, h, 4, rgbaTopRowFirst.data(), w * 4);
    return out;
}

}  // namespace

TEST(Texture2D, DecodesPngWithRowsFromTheBottom) {
    // Top row red, bottom row blue.
    auto png = EncodePng(2, 2, {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 128});
    Texture2D tex(1, 1);
    ASSERT_TRUE(tex.LoadImage(png));
    EXPECT_EQ(tex.width(), 2);
    EXPECT_EQ(tex.height(), 2);
    EXPECT_EQ(tex.GetPixel32(0, 0), Color32(0, 0, 255, 255));
    EXPECT_EQ(tex.GetPixel32(1, 0), Color32(0, 0, 255, 128));
    EXPECT_EQ(tex.GetPixel32(0, 1), Color32(255, 0, 0, 255));
    // On a 2 x 2 texture, (9, -3) clamps to (1, 0), the half transparent blue pixel.
    EXPECT_EQ(tex.GetPixel32(9, -3), Color32(0, 0, 255, 128));   // reads clamp to the edge
}

TEST(Texture2D, DamagedImageKeepsTheTexture) {
    auto png = EncodePng(1, 1, {1, 2, 3, 4});
    png.resize(png.size() / 2);
    struct Case { const char* what; std::vector<std::uint8_t> bytes; } cases[] = {
        {"empty", {}},
        {"truncated", png},
        {"not an image", {'h', 'e', 'l', 'l', 'o'}},
    };
    for (auto& c : cases) {
        Texture2D tex(3, 1);
        // Marks the old contents, so a failed load that cleared or resized the texture would show.
        tex.SetPixel(0, 0, Color::red);
        EXPECT_FALSE(tex.LoadImage(c.bytes)) << c.what;
        EXPECT_EQ(tex.width(), 3) << c.what;
        EXPECT_EQ(tex.GetPixel32(0, 0), Color32(255, 0, 0, 255)) << c.what;
    }
    EXPECT_EQ(Texture2D::LoadFile("/nonexistent/file.png"), nullptr);
}

TEST(Texture2D, AFileDecodesWhenItsPixelsAreFirstRead) {
    testing_support::TempFolder folder;
    auto write = [&](const char* file, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (folder.path() / file).string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    };
    // Top row red, bottom row blue, as the decoding test above.
    auto png = EncodePng(2, 2, {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 128});
    auto tex = Texture2D::LoadFile(write("plate.png", png));
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->name, "plate");
    EXPECT_EQ(tex->width(), 2);
    EXPECT_EQ(tex->height(), 2);
    // Checked before the first pixel read, while only the size has been needed.
    EXPECT_EQ(tex->version(), 1u);
    EXPECT_EQ(tex->GetPixel32(1, 0), Color32(0, 0, 255, 128));
    ASSERT_EQ(tex->GetPixels32().size(), 4u);
    // Pixels are stored row by row from the bottom: index 2 at width 2 is x = 0, y = 1, the red
    // top row.
    EXPECT_EQ(tex->GetPixels32()[2], Color32(255, 0, 0, 255));
    // Written before any read, a pixel lands on the decoded image.
    auto painted = Texture2D::LoadFile(write("painted.png", png));
    painted->SetPixel(0, 0, Color::green);
    EXPECT_EQ(painted->GetPixel32(0, 0), Color32(0, 255, 0, 255));
    EXPECT_EQ(painted->GetPixel32(0, 1), Color32(255, 0, 0, 255));
    // A body damaged past its header: the declared size, white, and one error on first use.
    auto damaged = png;
    // A PNG ends with a 12 byte closing chunk, so cutting 20 bytes also reaches into the chunk of
    // pixel data while the header with the size stays whole.
    damaged.resize(damaged.size() - 20);
    LogCapture log;
    auto broken = Texture2D::LoadFile(write("broken.png", damaged));
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->width(), 2);
    EXPECT_EQ(broken->GetPixel32(1, 1), Color32(255, 255, 255, 255));
    EXPECT_EQ(broken->GetPixels32().size(), 4u);
    // Both pixel reads above hit the damaged body, yet only the first one logs.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // No image at all is refused at once.
    EXPECT_EQ(Texture2D::LoadFile(write("notes.png", {'h', 'i', '!', '!'})), nullptr);
    EXPECT_EQ(Texture2D::LoadFile(write("empty.png", {})), nullptr);
}

TEST(RenderTexture, CreateAndRelease) {
    RenderTexture rt(64, 32);
    EXPECT_FALSE(rt.IsCreated());
    // Constructing only records the size; the pixels exist from Create until Release.
    ASSERT_TRUE(rt.Create());
    EXPECT_EQ(rt.pixels().size(), 64u * 32u);
    rt.Release();
    EXPECT_FALSE(rt.IsCreated());
    RenderTexture empty(0, 0);
    EXPECT_FALSE(empty.Create());
}

TEST(Sprite, RectangleOutsideTheTextureFallsBackToAll) {
    auto tex = std::make_shared<Texture2D>(16, 8);
    tex->name = "Badge";
    auto inside = Sprite::Create(tex, {0, 0, 8, 8});
    EXPECT_FLOAT_EQ(inside->rect().width, 8);
    EXPECT_EQ(inside->name, "Badge");
    // 10 + 8 = 18 goes past the width of 16. The rectangle is not trimmed to the 6 columns that
    // fit; the whole texture is used instead.
    auto outside = Sprite::Create(tex, {10, 0, 8, 8});
    EXPECT_FLOAT_EQ(outside->rect().width, 16);
    EXPECT_FLOAT_EQ(outside->rect().x, 0);
}
