/*
 * Keeps the requested size and full-screen flag and tells a listener of each accepted request; the
 * native size stays as constructed.
 */
#include "engine/platform/screen.h"

#include <string>

#include "engine/core/log.h"

namespace engine {

Screen::Screen(Resolution native) : native_(native), size_(native) {}

bool Screen::SetResolution(int width, int height, bool fullScreen) {
    if (width <= 0 || height <= 0) {
        Log::Error("refused screen resolution " + std::to_string(width) + " x " +
                                      std::to_string(height) + ": both sides must be positive");
        return false;
    }
    size_ = {width, height};
    fullScreen_ = fullScreen;
    // Called after the fields are set, so a listener that reads the screen sees the new values.
    if (onChange) onChange(width, height, fullScreen);
    return true;
}

}  // namespace engine
