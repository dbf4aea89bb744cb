/*
 * Turns a list of source images into enciphered assets, one atlas at a time. Atlases pairs the
 * source and asset paths, and EncryptTextures reads, checks, enciphers and writes each pair. Every
 * pair ends in exactly one list of the report, and a failure moves on to the next pair instead of
 * stopping the run.
 */
#include "game/events/texture_utilities.h"

#include <cstdint>
#include <string_view>
#include <system_error>

#include "engine/platform/atomic_file.h"
#include "engine/render/texture.h"

std::vector<TextureAtlasFile> TextureUtilities::Atlases(const std::filesystem::path& sources,
                                                        const std::filesystem::path& assets) {
    return {{sources / "SuburbsAtlas.png", assets / "SuburbsAtlas.bytes"},
            {sources / "RoadsideObjectsAtlas.png", assets / "RoadsideObjectsAtlas.bytes"}};
}

TextureUtilitiesReport TextureUtilities::EncryptTextures(std::span<const TextureAtlasFile> atlases,
                                                         const ImageCipherKey& cipher) {
    TextureUtilitiesReport report;
    for (const TextureAtlasFile& atlas : atlases) {
        const engine::FileRead source = engine::ReadWholeFile(atlas.image);
        // Tested before the error text, so an absent source counts as skipped and not as an error.
        if (!source.exists) {
            report.skipped.push_back(atlas.image);
            continue;
        }
        if (!source.error.empty()) {
            report.errors.push_back(source.error);
            continue;
        }
        // A view into source.bytes, not a copy, so source must outlive it.
        const std::span<const std::uint8_t> plain(reinterpret_cast<const std::uint8_t*>(source.bytes.data()),
                                                  source.bytes.size());
        int width = 0, height = 0;
        // The size itself is not used; the call serves as the test that the bytes are an image.
        if (!engine::Texture2D::ReadImageSize(plain, width, height)) {
            report.errors.push_back(atlas.image.string() + " is not an image");
            continue;
        }
        const std::vector<std::uint8_t> sealed = EncryptImage(plain, cipher);
        std::error_code madeFolder;
        // A bare file name has no parent folder to make. The error code is tested instead of the
        // return value, which is also false when the folder already exists.
        if (atlas.bytes.has_parent_path()) std::filesystem::create_directories(atlas.bytes.parent_path(), madeFolder);
        if (madeFolder) {
            report.errors.push_back("cannot make " + atlas.bytes.parent_path().string() + ": " + madeFolder.message());
            continue;
        }
        const engine::FileResult put = engine::WriteFileAtomically(
            atlas.bytes, std::string_view(reinterpret_cast<const char*>(sealed.data()), sealed.size()));
        if (!put) {
            report.errors.push_back(put.error);
            continue;
        }
        report.written.push_back(atlas.bytes);
    }
    return report;
}
