#pragma once
// Screen capture: the drawn frame read back as pixels, scaled to a requested
// width, encoded as PNG, and saved into the device gallery, which on this
// platform is a Pictures folder under the user's home (or the folder given).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/platform/data_folder.h"

namespace engine::window {

struct CapturedImage {
    int width = 0, height = 0;
    std::vector<Color32> pixels;   // bottom row first, as the engine counts rows

    bool empty() const { return pixels.empty(); }
};

// The current OpenGL framebuffer's pixels (width x height from the bottom left).
// Needs a current context; empty for a size below 1.
CapturedImage ReadFramebuffer(int width, int height);

// Resampled (bilinear) to `width` pixels wide, keeping the aspect ratio. A width
// below 1 or an empty image gives an empty image.
CapturedImage ScaleToWidth(const CapturedImage& image, int width);

// PNG bytes, top row first as the format stores them; empty for an empty image.
std::vector<std::uint8_t> EncodePng(const CapturedImage& image);

// The gallery folder: `configured` when given, else $XDG_PICTURES_DIR, else
// $HOME/Pictures; empty when none of them is known.
std::filesystem::path GalleryFolder(const std::optional<std::filesystem::path>& configured, const EnvLookup& env);

struct SaveResult {
    bool ok = false;
    std::filesystem::path path;    // the file written
    std::string error;             // why nothing was written
    explicit operator bool() const { return ok; }
};

// Writes the image as "<fileName>.png" (".png" added when missing) into `folder`,
// made when missing. A name that is empty, or has a path separator or "..", is
// refused: the gallery takes plain file names only.
SaveResult SaveToGallery(const CapturedImage& image, const std::filesystem::path& folder, std::string_view fileName);

}  // namespace engine::window
