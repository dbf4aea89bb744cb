#pragma once
// The screen's resolution: the native size of the display and the size the
// game asked for. State only; a windowed backend applies changes it is told of.

#include <functional>

namespace engine {

struct Resolution {
    int width = 0;   // pixels
    int height = 0;  // pixels
    bool operator==(const Resolution&) const = default;
};

class Screen {
public:
    // Headless runs have a 1920 x 1080 display unless told otherwise.
    explicit Screen(Resolution native = {1920, 1080});

    Resolution currentResolution() const { return native_; }  // the display's own size
    int width() const { return size_.width; }
    int height() const { return size_.height; }
    bool fullScreen() const { return fullScreen_; }

    // A size that is not positive in both directions is refused with a
    // logged error and leaves the screen as it was. Returns whether it applied.
    bool SetResolution(int width, int height, bool fullScreen);

    std::function<void(int width, int height, bool fullScreen)> onChange;

private:
    Resolution native_;
    Resolution size_;
    bool fullScreen_ = true;
};

}  // namespace engine
