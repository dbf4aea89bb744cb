// Screen captures without a display: scaling, PNG encoding and the gallery's rules.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/texture.h"
#include "engine/window/screen_capture.h"
#include "tests/support/temp_folder.h"

namespace engine::test {
namespace {

// Red rises from 0 to 255 along x and green along y, so a mirrored or flipped picture shows up in
// its corner pixels. The max keeps the divisor at one or more when an image is a single pixel wide
// or high.
window::CapturedImage Gradient(int w, int h) {
    window::CapturedImage img{w, h, {}};
    // Rows form the outer loop, so pixel (x, y) sits at index y * w + x, which the PNG test relies
    // on.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.pixels.push_back(Color32(static_cast<std::uint8_t>(x * 255 / std::max(1, w - 1)),
                                         static_cast<std::uint8_t>(y * 255 / std::max(1, h - 1)), 0, 255));
    return img;
}

TEST(ScreenCapture, PngDecodesBackToTheSamePixelsTheRightWayUp) {
    window::CapturedImage img = Gradient(16, 8);
    std::vector<std::uint8_t> png = window::EncodePng(img);
    // The texture starts at 1 × 1 and must take its size from the decoded file.
    Texture2D back(1, 1);
    ASSERT_TRUE(back.LoadImage(png));
    ASSERT_EQ(back.width(), 16);
    ASSERT_EQ(back.height(), 8);
    for (int y : {0, 7})
        for (int x : {0, 15}) {
            Color32 a = back.GetPixel32(x, y), b = img.pixels[static_cast<std::size_t>(y * 16 + x)];
            EXPECT_EQ(a.r, b.r) << x << "," << y;
            EXPECT_EQ(a.g, b.g) << x << "," << y;
        }
}

TEST(ScreenCapture, ScalesKeepingTheAspect) {
    // Height follows the width's factor: 1280 to 3840 is three times, so 720 becomes 2160. For 100
    // × 30 at width 1 the height would be 0.3 and is kept at one pixel.
    struct Case {
        int w, h, to, wantW, wantH;
    } cases[] = {{1280, 720, 3840, 3840, 2160}, {1280, 720, 640, 640, 360}, {100, 30, 1, 1, 1}, {7, 7, 7, 7, 7}};
    for (const Case& c : cases) {
        window::CapturedImage out = window::ScaleToWidth(Gradient(c.w, c.h), c.to);
        EXPECT_EQ(out.width, c.wantW) << c.w << "->" << c.to;
        EXPECT_EQ(out.height, c.wantH) << c.w << "->" << c.to;
        EXPECT_EQ(out.pixels.size(), static_cast<std::size_t>(c.wantW * c.wantH));
    }
    // A zero width or an empty picture gives an empty result, and encoding an empty picture gives
    // no bytes.
    EXPECT_TRUE(window::ScaleToWidth(Gradient(4, 4), 0).empty());
    EXPECT_TRUE(window::ScaleToWidth({}, 100).empty());
    EXPECT_TRUE(window::EncodePng({}).empty());
}

TEST(ScreenCapture, GalleryFolderFromSettingEnvironmentOrHome) {
    auto env = [](std::optional<std::string> pictures, std::optional<std::string> home) {
        return [=](std::string_view name) -> std::optional<std::string> {
            return name == "XDG_PICTURES_DIR" ? pictures : name == "HOME" ? home : std::nullopt;
        };
    };
    // The setting comes first, then XDG_PICTURES_DIR, then Pictures under HOME; with none of them
    // the path is empty.
    EXPECT_EQ(window::GalleryFolder(std::filesystem::path("/g"), env("/p", "/h")), "/g");
    EXPECT_EQ(window::GalleryFolder(std::nullopt, env("/p", "/h")), "/p");
    EXPECT_EQ(window::GalleryFolder(std::nullopt, env(std::nullopt, "/h")), "/h/Pictures");
    EXPECT_EQ(window::GalleryFolder(std::nullopt, env(std::nullopt, std::nullopt)), "");
}

TEST(ScreenCapture, GallerySavesPlainNamesOnly) {
    testing_support::TempFolder tmp;
    // The test never creates this folder, so the first successful save has to.
    const auto folder = tmp.path() / "Pictures";
    struct Case {
        const char* name;
        bool ok;
        const char* file;
    } cases[] = {
        {"Burnout_1", true, "Burnout_1.png"}, {"shot.png", true, "shot.png"}, {"", false, ""},
        {"../escape", false, ""},             {"a/b", false, ""},             {"..", false, ""},
    };
    for (const Case& c : cases) {
        window::SaveResult r = window::SaveToGallery(Gradient(4, 2), folder, c.name);
        // The extension is added only where it is lacking, so "shot.png" keeps its name. Refused
        // names must come with an error text.
        EXPECT_EQ(r.ok, c.ok) << c.name << ": " << r.error;
        if (c.ok) EXPECT_TRUE(std::filesystem::exists(folder / c.file)) << c.name;
        else EXPECT_FALSE(r.error.empty()) << c.name;
    }
    // From inside Pictures, "../escape" would land here, one level up.
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "escape.png"));
    EXPECT_FALSE(window::SaveToGallery({}, folder, "empty")) << "an empty capture is not saved";
}

}  // namespace
}  // namespace engine::test
