/*
 * Turns image bytes into enciphered assets and back into textures, with a key and vector derived
 * from a seed text. Both directions must use the same pair, and DecryptImage reports each failure
 * it detects as an ImageAssetError.
 */
#include "game/events/image_asset_cipher.h"

#include <algorithm>
#include <string>

#include "engine/crypto/aes_cbc.h"
#include "engine/crypto/crypto_error.h"
#include "engine/crypto/sha1.h"
#include "engine/render/texture.h"
#include "image_cipher_config.h"

ImageCipherKey ImageCipherKey::FromSeed(std::string_view seed) {
    ImageCipherKey out;
    const std::string text(seed);
    // The two labels make the key and vector differ although they share one seed. A SHA-1 digest
    // has 20 bytes, of which the first 16 fill each array. Changing a label or the seed makes
    // existing assets undecipherable.
    const engine::crypto::Sha1Digest key = engine::crypto::Sha1("key:" + text);
    const engine::crypto::Sha1Digest iv = engine::crypto::Sha1("iv:" + text);
    std::copy_n(key.begin(), out.key.size(), out.key.begin());
    std::copy_n(iv.begin(), out.iv.size(), out.iv.begin());
    return out;
}

ImageCipherKey ImageCipherKey::Game() { return FromSeed(kImageCipherSeed); }

std::vector<std::uint8_t> EncryptImage(std::span<const std::uint8_t> imageBytes, const ImageCipherKey& cipher) {
    return engine::crypto::AesCbcEncrypt(cipher.key, cipher.iv, imageBytes);
}

std::shared_ptr<engine::Texture2D> DecryptImage(std::span<const std::uint8_t> bytes, int imageSize,
                                                const ImageCipherKey& cipher) {
    std::vector<std::uint8_t> plain;
    try {
        plain = engine::crypto::AesCbcDecrypt(cipher.key, cipher.iv, bytes);
    } catch (const engine::crypto::CryptoError& e) {
        throw ImageAssetError(std::string("image asset cannot be deciphered: ") + e.what());
    }
    int width = 0, height = 0;
    // A wrong key can by chance still leave valid padding, so the result must also show an image
    // header before a texture is made.
    if (!engine::Texture2D::ReadImageSize(plain, width, height))
        throw ImageAssetError("image asset deciphers to something that is not an image");
    auto texture = std::make_shared<engine::Texture2D>(imageSize, imageSize);
    if (!texture->LoadImage(plain)) throw ImageAssetError("image asset holds a damaged image");
    texture->Apply();
    return texture;
}
