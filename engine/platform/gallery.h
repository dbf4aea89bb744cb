#pragma once
// The device gallery, where the photos the player takes go. Capturing needs a
// drawn screen, so a windowed backend installs the saver; a headless run has
// none, and a save there fails instead of pretending to succeed.

#include <functional>
#include <string_view>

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

private:
    ScreenshotSaver saver_;
};

}  // namespace engine
