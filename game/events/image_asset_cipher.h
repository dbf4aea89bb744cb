#pragma once
// Enciphered image assets: PNG or JPEG bytes enciphered with AES-128 in CBC
// mode with PKCS#7 padding. The game's key and initialisation vector are
// derived at run time from a build setting, so neither is stored whole in the
// program or the source.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace engine {
class Texture2D;
}

struct ImageCipherKey {
    std::array<std::uint8_t, 16> key{};
    std::array<std::uint8_t, 16> iv{};

    // Key and vector derived from a seed text (SHA-1 of two labelled forms of it).
    static ImageCipherKey FromSeed(std::string_view seed);
    // The game's own pair, from the build's seed.
    static ImageCipherKey Game();
};

// An asset that cannot be deciphered or is no image.
class ImageAssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> EncryptImage(std::span<const std::uint8_t> imageBytes, const ImageCipherKey& cipher);

// Deciphers `bytes` and decodes the image into a texture made `imageSize`
// square (the image's own size wins once decoded). Throws ImageAssetError.
std::shared_ptr<engine::Texture2D> DecryptImage(std::span<const std::uint8_t> bytes, int imageSize,
                                                const ImageCipherKey& cipher = ImageCipherKey::Game());
