// The atlas enciphering tool: assets that decipher to the source pixels, a
// missing source skipped, a source that is no image refused with the old
// asset left as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/texture.h"
#include "game/events/image_asset_cipher.h"
#include "game/events/texture_utilities.h"
#include "tests/game/events/image_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using test_images::Bmp;
using test_images::Write;

// Returns the whole file as bytes. A file that cannot be opened gives an empty vector and no
// error, so a caller that needs the file has to check for that.
std::vector<std::uint8_t> Read(const std::filesystem::path& path) {
    // Binary mode keeps bytes that look like line ends from being translated on some platforms.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TextureUtilities, EnciphersTheAtlasesSkipsWhatIsMissingAndRefusesWhatIsNoImage) {
    engine::Engine engine;
    testing_support::TempFolder folder;
    const ImageCipherKey key = ImageCipherKey::FromSeed("test-seed");
    // Two atlases come back, and a third entry is added below, so each outcome happens once:
    // written, skipped, refused.
    std::vector<TextureAtlasFile> atlases = TextureUtilities::Atlases(folder.path(), folder / "assets");
    ASSERT_EQ(atlases.size(), 2u);
    Write(atlases[0].image, Bmp());                              // the suburbs atlas; the roadside one is missing
    const TextureAtlasFile notImage{folder / "Notes.png", folder / "Notes.bytes"};
    Write(notImage.image, {'h', 'e', 'l', 'l', 'o'});
    // An older asset is put in place first; without it the test could not tell whether a refused
    // source leaves the target alone.
    Write(notImage.bytes, {1, 2, 3});
    atlases.push_back(notImage);

    const TextureUtilitiesReport report = TextureUtilities::EncryptTextures(atlases, key);
    ASSERT_EQ(report.written.size(), 1u);
    EXPECT_EQ(report.written[0], atlases[0].bytes);
    // A missing source counts as skipped and not as an error, and the list names the source image
    // where the written list names the asset.
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0], atlases[1].image);
    // Skipping must not leave an empty or half-made asset behind.
    EXPECT_FALSE(std::filesystem::exists(atlases[1].bytes));
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find("not an image"), std::string::npos) << report.errors[0];
    EXPECT_EQ(Read(notImage.bytes), (std::vector<std::uint8_t>{1, 2, 3})) << "the old asset is left as it was";

    const std::vector<std::uint8_t> sealed = Read(atlases[0].bytes);
    EXPECT_NE(sealed, Bmp()) << "enciphered, not the plain image";
    const auto texture = DecryptImage(sealed, 64, key);
    ASSERT_TRUE(texture);
    // 64 is passed as the size, yet the texture takes the image's own width of 2.
    EXPECT_EQ(texture->width(), 2);
    // The three channels have different values, so a swap of red and blue would show.
    const engine::Color32 pixel = texture->GetPixel32(1, 1);
    EXPECT_EQ(pixel.r, 30);
    EXPECT_EQ(pixel.g, 200);
    EXPECT_EQ(pixel.b, 10);
    // A wrong key has to end in an exception, not in a texture full of noise.
    EXPECT_THROW(DecryptImage(sealed, 64, ImageCipherKey::FromSeed("other-seed")), ImageAssetError)
        << "only the same seed reads it back";
}

TEST(TextureUtilities, TheShippedRoadsideAtlasIsInStepWithItsSourceImage) {
    // Assets are enciphered under the development seed; a build with a seed of
    // its own enciphers them again with texture_utilities.
    const ImageCipherKey game = ImageCipherKey::Game(), development = ImageCipherKey::FromSeed("dev-image-seed-0001");
    // Key and iv both have to match. Under another seed the same source enciphers to other bytes,
    // and the comparison below would fail although nothing is out of date.
    if (game.key != development.key || game.iv != development.iv) GTEST_SKIP() << "a build seed of its own";
    engine::Engine engine;
    const std::vector<std::uint8_t> source = Read(GAME_SOURCE_DIR "/tools/content/atlases/RoadsideObjectsAtlas.png");
    const std::vector<std::uint8_t> sealed = Read(GAME_CONTENT_DIR "/resources/Textures/RoadsideObjectsAtlas.bytes");
    // Read gives an empty vector for a missing file, so these two checks tell a wrong path from an
    // asset that is out of step.
    ASSERT_FALSE(source.empty());
    ASSERT_FALSE(sealed.empty());
    // Comparing bytes works because the same image and key must give the same output each time; a
    // random part in the cipher would break this test.
    EXPECT_EQ(sealed, EncryptImage(source, game)) << "run build/app/texture_utilities after changing the atlas";
}

}  // namespace
