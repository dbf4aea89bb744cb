#pragma once
// TextureUtilities: the development tool that enciphers image atlases into the
// ".bytes" assets TextureExchange reads, with the game's image cipher. No
// code of the game calls it; the texture_utilities program runs it on a folder.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "game/events/image_asset_cipher.h"

struct TextureAtlasFile {
    std::filesystem::path image;    // the source PNG or JPEG
    std::filesystem::path bytes;    // the enciphered asset written beside it
};

struct TextureUtilitiesReport {
    std::vector<std::filesystem::path> written;
    std::vector<std::filesystem::path> skipped;   // no source image
    std::vector<std::string> errors;              // unreadable sources, failed writes
};

class TextureUtilities {
public:
    // The suburbs atlas and the roadside-objects atlas: source images in
    // `sources`, their assets written to `assets` (the plain images need not ship).
    static std::vector<TextureAtlasFile> Atlases(const std::filesystem::path& sources,
                                                 const std::filesystem::path& assets);

    // Enciphers each source into its asset. A missing source is skipped; a
    // source that is no image is refused, so no asset ever holds something
    // TextureExchange cannot show. Each asset is replaced whole or not at all:
    // the plain image never lands in it, even for a moment.
    static TextureUtilitiesReport EncryptTextures(std::span<const TextureAtlasFile> atlases,
                                                  const ImageCipherKey& cipher = ImageCipherKey::Game());
};
