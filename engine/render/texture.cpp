/*
 * Keeps texture pixels in memory, bottom row first, and cuts sprites out of them. LoadFile reads
 * only an image's size and parks the encoded bytes in encoded_; the first call that goes through
 * Pixels() decodes them into pixels_. Until then pixels_ does not match width_ and height_, so
 * Texture2D code must reach its pixels through Pixels(). RenderTexture has a buffer of its own,
 * which exists between Create and Release.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <stb_image.h>

#include "engine/core/log.h"

namespace engine {

namespace {
void LogError(const std::string& m) { Log::Error(m); }
}  // namespace

Texture2D::Texture2D(int w, int h) : Texture(std::max(w, 1), std::max(h, 1)) {
    // Sized from width_ and height_, not w and h, because the base constructor was given the
    // raised values.
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Color32(255, 255, 255, 255));
}

// Writes to out only once stb has succeeded, which is what lets LoadImage pass pixels_ itself and
// still keep the old image on failure.
bool Texture2D::Decode(std::span<const std::uint8_t> bytes, std::vector<Color32>& out, int& w, int& h) const {
    // stb takes the length as an int, so a larger size must be refused before the cast below.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        LogError("Texture \"" + name + "\": no image data");
        return false;
    }
    int channels = 0;
    // The final 4 makes stb deliver four channels whatever the image holds; channels only receives
    // the image's own count.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        LogError("Texture \"" + name + "\": cannot decode image (" + stbi_failure_reason() + ")");
        return false;
    }
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // stb gives the top row first; the engine's rows start at the bottom.
    for (int y = 0; y < h; ++y) {
        // Row y of the result comes from row h - 1 - y of stb's: with h = 3, row 0 is read from
        // row 2.
        const stbi_uc* row = data + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) * 4;
        for (int x = 0; x < w; ++x)
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                Color32(row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]);
    }
    stbi_image_free(data);
    return true;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes) {
    // This also empties encoded_. Bytes still waiting there would be decoded by a later Pixels()
    // call and replace the image loaded here.
    Pixels();                                              // a failed load keeps what was there
    int w = 0, h = 0;
    if (!Decode(bytes, pixels_, w, h)) return false;
    width_ = w;
    height_ = h;
    ++version_;
    return true;
}

// Const, yet the first call after LoadFile changes the mutable members, so even a plain read can
// write to the texture.
std::vector<Color32>& Texture2D::Pixels() const {
    if (!encoded_.empty()) {
        // The bytes are taken out before decoding, so a damaged image is tried and logged once,
        // not on every access.
        const std::vector<std::uint8_t> bytes = std::move(encoded_);
        encoded_.clear();
        int w = 0, h = 0;
        std::vector<Color32> decoded;
        // The size must equal the one LoadFile announced, since callers may already have relied on
        // width() and height(). A mismatch ends as white pixels, like a failed decode.
        if (Decode(bytes, decoded, w, h) && w == width_ && h == height_)
            pixels_ = std::move(decoded);
        else
            pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Color32(255, 255, 255, 255));
    }
    return pixels_;
}

std::shared_ptr<Texture2D> Texture2D::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LogError("Texture file \"" + path + "\" cannot be opened");
        return nullptr;
    }
    // Read in one call: a stream iterator, a byte at a time, cost more than finding the image's size.
    std::vector<std::uint8_t> bytes;
    std::error_code ec;
    // The error_code overload reports failure without throwing. When the size is unknown or 2 GiB
    // and up, the stream is read to its end instead.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size < (std::uintmax_t(1) << 31)) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Cuts the buffer to what was actually read, in case the file gave fewer bytes than its
        // size promised.
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    } else {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The 1 by 1 size is a placeholder; the real one is set below, without allocating the full
    // pixel buffer.
    auto tex = std::make_shared<Texture2D>(1, 1);
    tex->name = std::filesystem::path(path).stem().string();
    int w = 0, h = 0;
    if (!ReadImageSize(bytes, w, h) || w < 1 || h < 1) {
        LogError("Texture \"" + tex->name + "\": cannot decode image (" +
                 (bytes.empty() ? std::string("no image data") : std::string("not an image")) + ")");
        return nullptr;
    }
    tex->width_ = w;
    tex->height_ = h;
    tex->encoded_ = std::move(bytes);
    ++tex->version_;                                       // as a decoded load would count it
    return tex;
}

bool Texture2D::ReadImageSize(std::span<const std::uint8_t> bytes, int& width, int& height) {
    int channels = 0;
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    return stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels) == 1;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // The index stays in range because x and y were clamped: on a width of 4, x = -3 reads column
    // 0 and x = 9 reads column 3.
    return Pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // version_ stays as it is, so a run of edits needs one Apply() at the end to be uploaded.
    Pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = Color32(c);
}

bool Texture2D::SetPixels32(std::span<const Color32> pixels) {
    // Needed although everything is about to be overwritten: the size check below needs the full
    // buffer, and waiting bytes would later be decoded over the new pixels.
    Pixels();
    if (pixels.size() != pixels_.size()) {
        LogError("Texture \"" + name + "\": SetPixels32 got " + std::to_string(pixels.size()) + " pixels for " +
                 std::to_string(pixels_.size()));
        return false;
    }
    std::copy(pixels.begin(), pixels.end(), pixels_.begin());
    return true;
}

void Texture2D::Resize(int w, int h) {
    // Drops a waiting image undecoded; left here, it could come back over the white pixels on the
    // next access.
    encoded_.clear();
    width_ = std::max(w, 1);
    height_ = std::max(h, 1);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Color32(255, 255, 255, 255));
    ++version_;
}

// Unlike Texture2D, a size of 0 is kept here, and Create then refuses it.
RenderTexture::RenderTexture(int w, int h, int depthBits) : Texture(std::max(w, 0), std::max(h, 0)), depth(depthBits) {}

bool RenderTexture::Create() {
    if (width_ <= 0 || height_ <= 0) {
        LogError("RenderTexture \"" + name + "\": cannot create a target of size 0");
        return false;
    }
    // Calling Create again keeps the drawn image; only a target that is new or was released starts
    // black.
    if (!created_) pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Color32(0, 0, 0, 255));
    created_ = true;
    return true;
}

void RenderTexture::Release() {
    created_ = false;
    pixels_.clear();
    // clear() alone would keep the memory allocated; this asks for it to be given back.
    pixels_.shrink_to_fit();
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, PixelRect rect, Vec2 pivot, float pixelsPerUnit) {
    auto sprite = std::make_shared<Sprite>();
    if (texture) {
        // With a 64 by 64 texture, x = 48 and width = 32 reach 80, so the whole texture is used. A
        // NaN fails these comparisons and falls back too. Without a texture the rectangle is
        // stored unchecked.
        bool inside = rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 &&
                      rect.x + rect.width <= static_cast<float>(texture->width()) &&
                      rect.y + rect.height <= static_cast<float>(texture->height());
        if (!inside) {
            LogError("Sprite on \"" + texture->name + "\": rectangle outside the texture; using the whole texture");
            rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
        }
        sprite->name = texture->name;
    }
    // Moved only now, because the check and the name above still read from texture.
    sprite->texture_ = std::move(texture);
    sprite->rect_ = rect;
    sprite->pivot_ = pivot;
    sprite->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    return sprite;
}

}  // namespace engine
