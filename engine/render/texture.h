#pragma once
// Textures: Texture2D holds RGBA8 pixels (PNG and the other stb formats decode
// into it), RenderTexture is a target that cameras draw into, Sprite is a
// rectangle of a Texture2D. A backend uploads a texture again when version() moves.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace engine {

enum class TextureWrapMode { Repeat, Clamp };
enum class FilterMode { Point, Bilinear, Trilinear };

class Texture {
public:
    std::string name;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;

    virtual ~Texture() = default;
    int width() const { return width_; }
    int height() const { return height_; }
    std::uint64_t version() const { return version_; }

protected:
    Texture(int w, int h) : width_(w), height_(h) {}
    int width_ = 0, height_ = 0;
    std::uint64_t version_ = 0;
};

class Texture2D final : public Texture {
public:
    Texture2D(int w, int h);                               // opaque white; sizes below 1 become 1

    // Decodes PNG (or JPEG, BMP, TGA) bytes into this texture, resizing it. A damaged
    // image logs, keeps the texture as it was and returns false.
    bool LoadImage(std::span<const std::uint8_t> bytes);
    // The width and height an image's bytes declare, without decoding it; false when they are no image.
    static bool ReadImageSize(std::span<const std::uint8_t> bytes, int& width, int& height);
    // Empty when the file cannot be read or is no image; named by the file stem. The
    // pixels are decoded on first use (headless, most never are); a body that then
    // proves damaged logs and leaves the texture white at the size the file declares.
    static std::shared_ptr<Texture2D> LoadFile(const std::string& path);

    // Rows from the bottom, as the engine counts them. Reads clamp to the edge.
    Color32 GetPixel32(int x, int y) const;
    Color GetPixel(int x, int y) const { return GetPixel32(x, y); }
    void SetPixel(int x, int y, Color c);                  // out of range is ignored
    std::span<const Color32> GetPixels32() const { return Pixels(); }
    bool SetPixels32(std::span<const Color32> pixels);     // false when the size does not match
    void Resize(int w, int h);                             // contents become white
    void Apply() { ++version_; }                           // marks the pixels for upload

private:
    bool Decode(std::span<const std::uint8_t> bytes, std::vector<Color32>& out, int& w, int& h) const;
    std::vector<Color32>& Pixels() const;

    mutable std::vector<Color32> pixels_;                  // bottom row first
    mutable std::vector<std::uint8_t> encoded_;            // a file's image, not decoded yet
};

class RenderTexture final : public Texture {
public:
    int depth = 24;                                        // depth-buffer bits

    RenderTexture(int w, int h, int depthBits = 24);
    bool Create();                                         // allocates the colour buffer; false for a zero size
    void Release();
    bool IsCreated() const { return created_; }
    // The last image drawn into it; written by a backend, black until then.
    std::span<const Color32> pixels() const { return pixels_; }
    std::span<Color32> mutablePixels() { return pixels_; }
    void MarkDrawn() { ++version_; }

private:
    bool created_ = false;
    std::vector<Color32> pixels_;
};

// A rectangle in texture pixels, from the bottom-left corner.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class Sprite {
public:
    std::string name;

    // A rectangle outside the texture logs and falls back to the whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, PixelRect rect,
                                          Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    PixelRect rect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }                  // 0..1 within the rectangle
    float pixelsPerUnit() const { return pixelsPerUnit_; }

private:
    std::shared_ptr<Texture2D> texture_;
    PixelRect rect_;
    Vec2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100;
};

}  // namespace engine
