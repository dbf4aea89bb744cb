#pragma once
// The device gallery, where the photos the player takes go. Capturing needs a
// drawn screen, so a windowed backend installs the saver; a headless run has
// none, and a save there fails instead of pretending to succeed.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace engine {

class Gallery {
public:
    // Captures the screen `width` pixels wide and saves it as `fileName`;
    // false when nothing was written (the saver logs why).
    using ScreenshotSaver = std::function<bool(std::string_view fileName, int width)>;

    void SetScreenshotSaver(ScreenshotSaver saver) { saver_ = std::move(saver); }
    bool canSaveScreenshots() const { return static_cast<bool>(saver_); }

    // A width below 1 is refused; without a saver nothing is written.
    // Both give false with a logged warning.
    bool SaveScreenshot(std::string_view fileName, int width);

    // Reads the drawn screen as PNG bytes (a cover image, say); installed by
    // a windowed backend like the saver.
    using ScreenCapturer = std::function<std::vector<std::uint8_t>()>;
    void SetScreenCapturer(ScreenCapturer capturer) { capturer_ = std::move(capturer); }
    bool canCaptureScreen() const { return static_cast<bool>(capturer_); }
    // Empty without a capturer, or when the screen could not be read.
    std::vector<std::uint8_t> CaptureScreenPng() const { return capturer_ ? capturer_() : std::vector<std::uint8_t>(); }

private:
    ScreenshotSaver saver_;
    ScreenCapturer capturer_;
};

}  // namespace engine
