#include "engine/window/screen_capture.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <GL/glew.h>
#include <stb_image_write.h>

#include "engine/platform/atomic_file.h"

namespace engine::window {

CapturedImage ReadFramebuffer(int width, int height) {
    CapturedImage image;
    if (width < 1 || height < 1) return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // The screen has no use for alpha; a capture is opaque.
    for (Color32& p : image.pixels) p.a = 255;
    return image;
}

CapturedImage ScaleToWidth(const CapturedImage& src, int width) {
    CapturedImage out;
    if (width < 1 || src.empty() || src.width < 1 || src.height < 1) return out;
    if (width == src.width) return src;
    out.width = width;
    out.height = std::max(1, static_cast<int>(std::lround(static_cast<double>(src.height) * width / src.width)));
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    auto at = [&](int x, int y) -> const Color32& {
        x = std::clamp(x, 0, src.width - 1);
        y = std::clamp(y, 0, src.height - 1);
        return src.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(src.width) + static_cast<std::size_t>(x)];
    };
    const float sx = static_cast<float>(src.width) / static_cast<float>(out.width);
    const float sy = static_cast<float>(src.height) / static_cast<float>(out.height);
    for (int y = 0; y < out.height; ++y) {
        const float fy = (static_cast<float>(y) + 0.5f) * sy - 0.5f;
        const int y0 = static_cast<int>(std::floor(fy));
        const float ty = fy - static_cast<float>(y0);
        for (int x = 0; x < out.width; ++x) {
            const float fx = (static_cast<float>(x) + 0.5f) * sx - 0.5f;
            const int x0 = static_cast<int>(std::floor(fx));
            const float tx = fx - static_cast<float>(x0);
            const Color32 &a = at(x0, y0), &b = at(x0 + 1, y0), &c = at(x0, y0 + 1), &d = at(x0 + 1, y0 + 1);
            auto mix = [&](std::uint8_t Color32::*ch) {
                float top = static_cast<float>(a.*ch) * (1 - tx) + static_cast<float>(b.*ch) * tx;
                float bottom = static_cast<float>(c.*ch) * (1 - tx) + static_cast<float>(d.*ch) * tx;
                return static_cast<std::uint8_t>(std::lround(top * (1 - ty) + bottom * ty));
            };
            out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)] =
                Color32(mix(&Color32::r), mix(&Color32::g), mix(&Color32::b), mix(&Color32::a));
        }
    }
    return out;
}

std::vector<std::uint8_t> EncodePng(const CapturedImage& image) {
    std::vector<std::uint8_t> bytes;
    if (image.empty() || image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return bytes;
    const int stride = image.width * 4;
    // Start at the top row and step back through memory.
    const auto* top = reinterpret_cast<const std::uint8_t*>(image.pixels.data()) +
                      static_cast<std::size_t>(image.height - 1) * static_cast<std::size_t>(stride);
    auto sink = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        auto* p = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), p, p + size);
    };
    if (!stbi_write_png_to_func(sink, &bytes, image.width, image.height, 4, top, -stride)) bytes.clear();
    return bytes;
}

std::filesystem::path GalleryFolder(const std::optional<std::filesystem::path>& configured, const EnvLookup& env) {
    if (configured && !configured->empty()) return *configured;
    if (auto pictures = env("XDG_PICTURES_DIR"); pictures && !pictures->empty()) return *pictures;
    if (auto home = env("HOME"); home && !home->empty()) return std::filesystem::path(*home) / "Pictures";
    return {};
}

SaveResult SaveToGallery(const CapturedImage& image, const std::filesystem::path& folder, std::string_view fileName) {
    SaveResult result;
    if (fileName.empty() || fileName.find('/') != std::string_view::npos ||
        fileName.find('\\') != std::string_view::npos || fileName.find("..") != std::string_view::npos) {
        result.error = "gallery file name \"" + std::string(fileName) + "\" is not a plain file name";
        return result;
    }
    if (folder.empty()) {
        result.error = "no gallery folder: set HOME or XDG_PICTURES_DIR";
        return result;
    }
    std::vector<std::uint8_t> png = EncodePng(image);
    if (png.empty()) {
        result.error = "nothing to save: the capture is empty";
        return result;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        result.error = "cannot make the gallery folder " + folder.string() + ": " + ec.message();
        return result;
    }
    std::string name(fileName);
    if (!name.ends_with(".png")) name += ".png";
    std::filesystem::path path = folder / name;
    FileResult written = WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    if (!written) {
        result.error = written.error;
        return result;
    }
    result.ok = true;
    result.path = path;
    return result;
}

}  // namespace engine::window
