// Enciphered image assets: an image enciphered under a test key decodes to its
// own pixels; damaged or foreign assets are refused with the reason.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "engine/math/color.h"
#include "game/events/image_asset_cipher.h"

namespace {

// Pixels lie row by row, so pixel (x, y) is at y * width + x and the list must hold width * height
// entries.
struct Image {
    int width = 0, height = 0;
    std::vector<engine::Color32> pixels;  // bottom row first
};

// Red grows with x and green with y, so no two pixels are alike and a flipped, mirrored or shifted
// image shows up. Pixel (3, 2) is entry 19 with red 90, green 120, blue 255. The largest values,
// 210 and 180, fit in a byte.
Image Checker() {
    Image image;
    image.width = 8, image.height = 4;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels.push_back({static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(y * 60),
                                    static_cast<std::uint8_t>((x + y) % 2 ? 255 : 0), 255});
    return image;
}

// An uncompressed 24-bit BMP: rows bottom first, as the texture keeps them.
std::vector<std::uint8_t> EncodeBmp(const Image& image) {
    // BMP rows are padded to a multiple of four bytes: width 8 needs 24 and stays 24, while width
    // 2 needs 6 and becomes 8.
    const int row = (image.width * 3 + 3) / 4 * 4;
    const std::uint32_t size = 54 + static_cast<std::uint32_t>(row * image.height);
    std::vector<std::uint8_t> b(size, 0);
    // BMP numbers are stored low byte first, whatever the machine's own order.
    auto u32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    // File size, start of the pixels (14 + 40 header bytes = 54), info header size, then width and
    // height. A positive height means bottom row first. Fields not written stay 0, which includes
    // "no compression".
    u32(2, size), u32(10, 54), u32(14, 40), u32(18, static_cast<std::uint32_t>(image.width));
    u32(22, static_cast<std::uint32_t>(image.height));
    b[26] = 1, b[28] = 24;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const engine::Color32 c = image.pixels[static_cast<std::size_t>(y * image.width + x)];
            // Pixel (3, 2) of the checker starts at 54 + 2 * 24 + 3 * 3 = 111.
            const std::size_t at = 54 + static_cast<std::size_t>(y * row + x * 3);
            // BMP order is blue, green, red. Alpha is dropped, which is why the decoded alpha is
            // not compared.
            b[at] = c.b, b[at + 1] = c.g, b[at + 2] = c.r;
        }
    return b;
}

TEST(ImageAssetCipher, AnEncipheredImageDecodesToTheOriginalPixels) {
    const Image image = Checker();
    // The variable is called png but holds BMP bytes.
    const std::vector<std::uint8_t> png = EncodeBmp(image);
    const ImageCipherKey cipher = ImageCipherKey::FromSeed("test-seed");
    const std::vector<std::uint8_t> asset = EncryptImage(png, cipher);
    EXPECT_NE(asset, png);
    // 16 matches neither side of the 8 x 4 image, so the size checks show that the argument does
    // not set the result's size.
    const auto texture = DecryptImage(asset, 16, cipher);
    ASSERT_TRUE(texture);
    ASSERT_EQ(texture->width(), 8) << "the image's own size wins";
    ASSERT_EQ(texture->height(), 4);
    const auto pixels = texture->GetPixels32();
    ASSERT_EQ(pixels.size(), image.pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_EQ(pixels[i].r, image.pixels[i].r) << "pixel " << i;
        EXPECT_EQ(pixels[i].g, image.pixels[i].g) << "pixel " << i;
        EXPECT_EQ(pixels[i].b, image.pixels[i].b) << "pixel " << i;
    }
}

TEST(ImageAssetCipher, DamagedOrForeignAssetsAreRefusedWithTheReason) {
    const ImageCipherKey cipher = ImageCipherKey::FromSeed("test-seed");
    const std::vector<std::uint8_t> png = EncodeBmp(Checker());
    const std::vector<std::uint8_t> good = EncryptImage(png, cipher);
    std::vector<std::uint8_t> lastBlock = good, cut = good, firstBlock = good;
    // Changing one byte of the last cipher block scrambles that whole block when it is deciphered.
    lastBlock.back() ^= 0x5A;
    // The length is no longer a whole number of 16-byte blocks.
    cut.resize(good.size() - 5);
    firstBlock[16] ^= 0x01;  // CBC: garbles the second deciphered block, the header's image size
    // Deciphers without error, but the result has no image header, so the refusal must come from
    // the image decoder.
    const std::vector<std::uint8_t> notAnImage = EncryptImage(std::vector<std::uint8_t>(100, 7), cipher);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        ImageCipherKey key;
        const char* reason;
    } cases[] = {
        {"empty", {}, cipher, "cannot be deciphered"},
        {"wrong final block", lastBlock, cipher, "cannot be deciphered"},
        {"cut short", cut, cipher, "cannot be deciphered"},
        {"other key", good, ImageCipherKey::FromSeed("other-seed"), "deciphered"},
        {"garbled start", firstBlock, cipher, "not an image"},
        {"not an image", notAnImage, cipher, "not an image"},
    };
    for (const auto& c : cases) {
        try {
            (void)DecryptImage(c.bytes, 16, c.key);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const ImageAssetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

// The same seed must give the same key each time, or an asset enciphered in one run could not be
// read in another.
TEST(ImageAssetCipher, TheGamePairComesFromTheBuildSeedAndDiffersByLabel) {
    const ImageCipherKey game = ImageCipherKey::Game();
    EXPECT_NE(game.key, game.iv) << "key and vector derive from differently labelled seeds";
    EXPECT_NE(game.key, ImageCipherKey::FromSeed("test-seed").key);
    EXPECT_EQ(ImageCipherKey::FromSeed("a").key, ImageCipherKey::FromSeed("a").key);
}

}  // namespace
